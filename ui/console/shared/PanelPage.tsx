// A page of one data panel: the page frame, the panel, and the page's focus strip above what it loads.
import { useCallback, type Key, type ReactNode } from 'react';
import { DataPanel, type DataPanelProps } from '../../app/blocks/DataPanel';
import { MetricStrip, type MetricItem } from '../../app/blocks/MetricStrip';
import { ControlStrip, PageFocus } from '../../app/blocks/ControlStrip';
import { PageFrame } from '../../app/blocks/PageFrame';
import type { PageFocusKind, StripDefinition } from '../../app/blocks/pageFocus';
import { PaintMark } from './PaintMark';

export type PanelPageProps<T> = Omit<DataPanelProps<T>, 'prelude'> & {
  /** The page's own title (the frame's), beside the panel's `title`. */
  page: string;
  view: string;
  /** The strip first in the prelude: the page's focus, or its own strip when that follows its state. */
  focus: PageFocusKind | StripDefinition;
  /** More above the panel's content, under the focus strip. */
  prelude?: ReactNode;
  /** The page's figures from what it loaded: a strip first in the panel's view, above what `render` draws. */
  metrics?: (data: T) => readonly MetricItem[];
  /** After the panel: the page's write status, its dialogs. */
  children?: ReactNode;
  /** A new key starts the panel over (a new query), leaving the frame and `children` mounted. */
  panelKey?: Key;
  /**
   * The benchmarks' name for the page: `orvane:<mark>-data` when the answer is in, `-drawn` once
   * the view drawn from it is in the document.
   */
  mark?: string;
};

export function PanelPage<T>({
  page,
  view,
  focus,
  prelude,
  metrics,
  children,
  panelKey,
  mark,
  load,
  render,
  ...panel
}: PanelPageProps<T>) {
  const marked = useCallback(async () => {
    const data = await load();
    if (mark) performance.mark(`orvane:${mark}-data`);
    return data;
  }, [load, mark]);
  return (
    <PageFrame title={page} eyebrow={view}>
      <DataPanel
        key={panelKey}
        {...panel}
        load={marked}
        render={(data, reload) => (
          <>
            {metrics ? (
              <div className="flex flex-col gap-3">
                <MetricStrip items={metrics(data)} />
                {render(data, reload)}
              </div>
            ) : (
              render(data, reload)
            )}
            {mark ? <PaintMark name={`orvane:${mark}-drawn`} /> : null}
          </>
        )}
        prelude={
          <>
            {typeof focus === 'string' ? <PageFocus kind={focus} /> : <ControlStrip {...focus} />}
            {prelude}
          </>
        }
      />
      {children}
    </PageFrame>
  );
}

// A page that only reads: one load drawn in one panel under the page's focus strip.
import { useCallback, type ReactNode } from 'react';
import type { RoleView } from '../../app/access/access';
import { DataPanel, PageFocus, PageFrame, type PageFocusKind } from '../../app/blocks';
import { PaintMark } from './PaintMark';

export interface ReadPageProps<T> {
  view: RoleView;
  title: string;
  /** The panel's title when it is not the page's. */
  panelTitle?: string;
  summary: string;
  focus: PageFocusKind;
  /** The benchmarks' name for the page: `orvane:<mark>-data` when the answer is in, `-drawn` once shown. */
  mark: string;
  load: () => Promise<T>;
  render: (data: T) => ReactNode;
}

export function ReadPage<T>({
  view,
  title,
  panelTitle,
  summary,
  focus,
  mark,
  load,
  render,
}: ReadPageProps<T>) {
  const marked = useCallback(async () => {
    const data = await load();
    performance.mark(`orvane:${mark}-data`);
    return data;
  }, [load, mark]);
  return (
    <PageFrame title={title} eyebrow={view}>
      <DataPanel
        title={panelTitle ?? title}
        summary={summary}
        prelude={<PageFocus kind={focus} />}
        load={marked}
        render={(data) => (
          <>
            {render(data)}
            <PaintMark name={`orvane:${mark}-drawn`} />
          </>
        )}
      />
    </PageFrame>
  );
}

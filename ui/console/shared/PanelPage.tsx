// A page of one data panel: the page frame, the panel, and the page's focus strip above what it loads.
import type { Key, ReactNode } from 'react';
import { DataPanel, type DataPanelProps } from '../../app/blocks/DataPanel';
import { PageFocus } from '../../app/blocks/ControlStrip';
import { PageFrame } from '../../app/blocks/PageFrame';
import type { PageFocusKind } from '../../app/blocks/pageFocus';

export type PanelPageProps<T> = Omit<DataPanelProps<T>, 'prelude'> & {
  /** The page's own title (the frame's), beside the panel's `title`. */
  page: string;
  view: string;
  focus: PageFocusKind;
  /** More above the panel's content, under the focus strip. */
  prelude?: ReactNode;
  /** After the panel: the page's write status, its dialogs. */
  children?: ReactNode;
  /** A new key starts the panel over (a new query), leaving the frame and `children` mounted. */
  panelKey?: Key;
};

export function PanelPage<T>({
  page,
  view,
  focus,
  prelude,
  children,
  panelKey,
  ...panel
}: PanelPageProps<T>) {
  return (
    <PageFrame title={page} eyebrow={view}>
      <DataPanel
        key={panelKey}
        {...panel}
        prelude={
          <>
            <PageFocus kind={focus} />
            {prelude}
          </>
        }
      />
      {children}
    </PageFrame>
  );
}

// A page of one data panel: the page frame, the panel, and the page's focus strip above what it loads.
import type { ReactNode } from 'react';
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
};

export function PanelPage<T>({ page, view, focus, prelude, children, ...panel }: PanelPageProps<T>) {
  return (
    <PageFrame title={page} eyebrow={view}>
      <DataPanel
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

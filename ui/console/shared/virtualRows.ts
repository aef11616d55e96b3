// Which rows of a long list a scrolled view needs in the document: those in view plus a margin on each
// side, with the height of the rows left out above and below, so the scroll range stays that of the
// whole list.

export interface RowWindow {
  /** First row in the document. */
  start: number;
  /** One past the last row in the document. */
  end: number;
  /** Height of the rows left out above `start`, and below `end`. */
  before: number;
  after: number;
}

export interface RowWindowInput {
  rowCount: number;
  /** Height of one row, in pixels; every row has the same. */
  rowHeight: number;
  /** How far the rows are scrolled, measured from the first row's top. */
  scrollTop: number;
  /** Height of the part of the view that shows rows. */
  viewportHeight: number;
  /** Rows kept on each side beyond those in view, so a fast scroll does not show a blank band. */
  overscan: number;
}

export const EMPTY_WINDOW: RowWindow = { start: 0, end: 0, before: 0, after: 0 };

export function rowWindow({
  rowCount,
  rowHeight,
  scrollTop,
  viewportHeight,
  overscan,
}: RowWindowInput): RowWindow {
  if (rowCount <= 0 || !(rowHeight > 0)) return EMPTY_WINDOW;
  const inView = Math.ceil(Math.max(0, viewportHeight) / rowHeight) + 1;
  // A scroll past the end (the list got shorter) keeps the last rows rather than none.
  const first = Math.min(Math.floor(Math.max(0, scrollTop) / rowHeight), Math.max(0, rowCount - inView));
  const margin = Math.max(0, Math.floor(overscan));
  const start = Math.max(0, first - margin);
  const end = Math.min(rowCount, first + inView + margin);
  return { start, end, before: start * rowHeight, after: (rowCount - end) * rowHeight };
}

export function sameWindow(a: RowWindow, b: RowWindow): boolean {
  return a.start === b.start && a.end === b.end && a.before === b.before && a.after === b.after;
}

// Paging of lists, in the two forms the platform's list endpoints allow: most take only `limit`
// (a longer list is asked for to show more: "load more"), a few take `limit` and `offset` and answer
// with a `total` (pages).

/** The largest `limit` the platform's list endpoints accept. */
export const MAX_LIST_LIMIT = 1000;

export interface GrowingList {
  /** Rows shown now. */
  shown: number;
  pageSize: number;
}

export function growingList(pageSize: number): GrowingList {
  return { shown: pageSize, pageSize };
}

/** The `limit` to ask for: one row more than shown, so the answer tells whether there are more. */
export function requestLimit(list: GrowingList): number {
  return Math.min(list.shown + 1, MAX_LIST_LIMIT);
}

export interface GrowingPage<T> {
  rows: T[];
  /** More rows exist beyond those shown, and the platform can send them. */
  more: boolean;
}

export function growingPage<T>(list: GrowingList, answer: readonly T[]): GrowingPage<T> {
  const cap = Math.min(list.shown, MAX_LIST_LIMIT - 1);
  return { rows: answer.slice(0, cap), more: answer.length > cap && cap < MAX_LIST_LIMIT - 1 };
}

export function showMore(list: GrowingList): GrowingList {
  return { ...list, shown: Math.min(list.shown + list.pageSize, MAX_LIST_LIMIT - 1) };
}

export interface PagedList {
  offset: number;
  pageSize: number;
}

export function pagedList(pageSize: number): PagedList {
  return { offset: 0, pageSize };
}

export interface PageSpan {
  /** 1-based first and last row shown; 0 and 0 for an empty list. */
  from: number;
  to: number;
  total: number;
  canBack: boolean;
  canForward: boolean;
}

/** Where a page sits in the whole list, from the rows it got and the total the server counted. */
export function pageSpan(list: PagedList, rowsOnPage: number, total: unknown): PageSpan {
  const counted =
    typeof total === 'number' && Number.isFinite(total) && total >= 0 ? Math.floor(total) : undefined;
  const all = counted ?? list.offset + rowsOnPage;
  const from = rowsOnPage === 0 ? 0 : list.offset + 1;
  const to = list.offset + rowsOnPage;
  return {
    from,
    to,
    total: all,
    canBack: list.offset > 0,
    canForward: counted !== undefined ? to < counted : rowsOnPage === list.pageSize,
  };
}

export function pageForward(list: PagedList): PagedList {
  return { ...list, offset: list.offset + list.pageSize };
}

export function pageBack(list: PagedList): PagedList {
  return { ...list, offset: Math.max(0, list.offset - list.pageSize) };
}

/** "第 1–20 条，共 57 条" / "1–20 of 57". */
export function pageSpanText(span: PageSpan, language: 'zh-CN' | 'en-US'): string {
  const range = `${span.from}–${span.to}`;
  return language === 'zh-CN' ? `第 ${range} 条，共 ${span.total} 条` : `${range} of ${span.total}`;
}

/** "已显示 20 条" / "Showing 20": what a growing list says under its rows. */
export function shownText(rows: number, more: boolean, language: 'zh-CN' | 'en-US'): string {
  if (language === 'zh-CN') return more ? `已显示 ${rows} 条，还有更多` : `共 ${rows} 条`;
  return more ? `Showing ${rows}, more available` : `All ${rows} shown`;
}

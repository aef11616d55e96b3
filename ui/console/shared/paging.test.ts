import { describe, expect, it } from 'vitest';
import {
  MAX_LIST_LIMIT,
  growingList,
  growingPage,
  pageBack,
  pageForward,
  pageSpan,
  pageSpanText,
  pagedList,
  requestLimit,
  showMore,
  shownText,
} from './paging';

const rows = (n: number) => Array.from({ length: n }, (_, i) => i);

describe('a list that grows ("load more")', () => {
  it.each([
    ['fewer rows than a page', 20, 7, 7, false],
    ['exactly a page', 20, 20, 20, false],
    ['one more than a page', 20, 21, 20, true],
  ])('%s', (_case, pageSize, answered, shown, more) => {
    const list = growingList(pageSize);
    expect(requestLimit(list)).toBe(pageSize + 1);
    expect(growingPage(list, rows(answered))).toEqual({ rows: rows(shown), more });
  });

  it('asks for one page more each time, never beyond what the server accepts', () => {
    let list = growingList(400);
    list = showMore(list);
    expect(requestLimit(list)).toBe(801);
    list = showMore(showMore(list));
    expect(requestLimit(list)).toBe(MAX_LIST_LIMIT);
    expect(growingPage(list, rows(MAX_LIST_LIMIT))).toEqual({ rows: rows(MAX_LIST_LIMIT - 1), more: false });
  });
});

describe('a list in pages (limit, offset and a total)', () => {
  it.each([
    ['the first page of three', 0, 20, 57, { from: 1, to: 20, total: 57, canBack: false, canForward: true }],
    ['the last page', 40, 17, 57, { from: 41, to: 57, total: 57, canBack: true, canForward: false }],
    ['an empty list', 0, 0, 0, { from: 0, to: 0, total: 0, canBack: false, canForward: false }],
    [
      'no total: a full page may have more',
      20,
      20,
      undefined,
      { from: 21, to: 40, total: 40, canBack: true, canForward: true },
    ],
    [
      'a nonsense total is ignored',
      0,
      5,
      -3,
      { from: 1, to: 5, total: 5, canBack: false, canForward: false },
    ],
  ])('%s', (_case, offset, onPage, total, span) => {
    expect(pageSpan({ offset, pageSize: 20 }, onPage, total)).toEqual(span);
  });

  it('moves by pages and never before the first', () => {
    const list = pagedList(20);
    expect(pageForward(pageForward(list)).offset).toBe(40);
    expect(pageBack(pageBack({ offset: 20, pageSize: 20 })).offset).toBe(0);
  });

  it('says where it is in both languages', () => {
    const span = pageSpan({ offset: 0, pageSize: 20 }, 20, 57);
    expect(pageSpanText(span, 'zh-CN')).toBe('第 1–20 条，共 57 条');
    expect(pageSpanText(span, 'en-US')).toBe('1–20 of 57');
    expect(shownText(20, true, 'en-US')).toBe('Showing 20, more available');
    expect(shownText(7, false, 'zh-CN')).toBe('共 7 条');
  });
});

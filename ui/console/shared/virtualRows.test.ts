import { describe, expect, it } from 'vitest';
import { rowWindow } from './virtualRows';

// Rows of 10 px in a view of 50 px: 5 rows show, one more may peek in, and 2 are kept on each side.
const base = { rowHeight: 10, viewportHeight: 50, overscan: 2 };

describe('rowWindow', () => {
  it.each([
    // case, rows, scrollTop, start, end
    ['at the top: the rows in view and the margin below', 100, 0, 0, 8],
    ['part-way into a row', 100, 15, 0, 9],
    ['in the middle: the margin on both sides', 100, 500, 48, 58],
    ['at the end: the last rows', 100, 950, 92, 100],
    ['scrolled past the end (the list got shorter): still the last rows', 100, 5000, 92, 100],
    ['a negative scroll (rubber-banding) counts as the top', 100, -30, 0, 8],
    ['fewer rows than the view: all of them', 3, 0, 0, 3],
    ['fewer rows than the view, scrolled anyway: all of them', 3, 40, 0, 3],
    ['no rows', 0, 0, 0, 0],
  ])('%s', (_case, rowCount, scrollTop, start, end) => {
    const window = rowWindow({ ...base, rowCount, scrollTop });
    expect(window).toEqual({ start, end, before: start * 10, after: (rowCount - end) * 10 });
  });

  it('spacers and drawn rows always add up to the whole list', () => {
    for (const scrollTop of [0, 3, 99, 1234, 9990, 10_000]) {
      const { start, end, before, after } = rowWindow({ ...base, rowCount: 1000, scrollTop });
      expect(before + (end - start) * 10 + after).toBe(1000 * 10);
      // The rows in view are always among those drawn.
      const firstInView = Math.min(Math.floor(scrollTop / 10), 1000 - 6);
      expect(start).toBeLessThanOrEqual(firstInView);
      expect(end).toBeGreaterThanOrEqual(Math.min(1000, firstInView + 5));
    }
  });

  it.each([
    ['a row height not yet measured (zero) draws nothing rather than every row', { rowHeight: 0 }, 0, 0],
    ['a view of no height still draws the row at the top and the margin', { viewportHeight: 0 }, 0, 3],
    ['no margin: only the rows in view', { overscan: 0, scrollTop: 500 }, 50, 56],
  ])('%s', (_case, change, start, end) => {
    expect(rowWindow({ ...base, rowCount: 100, scrollTop: 0, ...change })).toMatchObject({ start, end });
  });
});

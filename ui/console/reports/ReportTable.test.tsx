import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { NormalizedReport } from '../api/normalize';
import { ReportTable } from './ReportTable';

function bigReport(rowCount: number, totalRows = rowCount): NormalizedReport {
  return {
    projection: { view: 'platform', columns: [] },
    rows: Array.from({ length: rowCount }, (_, i) => ({
      date: '2026-12-01',
      network: `net-${i}`,
      fee_received: String(i),
    })),
    query: {
      groupByList: ['date', 'network'],
      metrics: ['fee_received'],
      revenueBasis: 'estimated',
      dateRange: { from: '2026-11-02', to: '2026-12-01' },
      dateCompare: undefined,
    },
    totalRows,
  };
}

const drawnRows = (table: HTMLElement) =>
  [...table.querySelectorAll('tbody > tr[aria-rowindex]')].map((row) =>
    Number(row.getAttribute('aria-rowindex')),
  );

// jsdom lays nothing out: the scroll position is set by hand, and rows keep their estimated height (33 px).
function scrollTo(region: HTMLElement, top: number) {
  Object.defineProperty(region, 'scrollTop', { configurable: true, value: top });
  fireEvent.scroll(region);
}

describe('report table over a long result', () => {
  it('draws a window of 10,000 rows and still tells their number and places', () => {
    render(<ReportTable result={bigReport(10_000)} />);
    const table = screen.getByRole('table');
    expect(table).toHaveAttribute('aria-rowcount', '10001');
    expect(document.querySelector('[data-report-row-count]')).toHaveTextContent(/^10000 行$/);
    expect(
      within(table)
        .getAllByRole('columnheader')
        .map((th) => th.textContent),
    ).toHaveLength(3);
    const top = drawnRows(table);
    expect(top[0]).toBe(2);
    expect(top.length).toBeGreaterThanOrEqual(480 / 33);
    expect(top.length).toBeLessThan(40);
    expect(within(table).getByText('net-0')).toBeInTheDocument();
    expect(within(table).queryByText('net-9999')).toBeNull();
  });

  it.each([
    ['the middle', 5000 * 33, 5000],
    ['the end', 10_000 * 33, 9999],
  ])(
    'scrolled to %s, the rows there are drawn, in order, and the spacers keep the full height',
    (_case, top, row) => {
      render(<ReportTable result={bigReport(10_000)} />);
      const table = screen.getByRole('table');
      scrollTo(screen.getByRole('region', { name: '报表数据' }), top);
      const indexes = drawnRows(table);
      expect(indexes).toContain(row + 2);
      expect(indexes).toEqual(indexes.map((_, i) => indexes[0]! + i));
      expect(indexes.length).toBeLessThan(40);
      expect(within(table).getByText(`net-${row}`)).toBeInTheDocument();
      const spacers = [...table.querySelectorAll<HTMLElement>('[data-report-spacer] td')];
      const spacerHeight = spacers.reduce((sum, cell) => sum + parseFloat(cell.style.height), 0);
      expect(spacerHeight + indexes.length * 33).toBe(10_000 * 33);
      for (const spacer of table.querySelectorAll('[data-report-spacer]'))
        expect(spacer).toHaveAttribute('aria-hidden', 'true');
    },
  );

  it('a result the server cut says how many of how many rows it holds', () => {
    render(<ReportTable result={bigReport(10_000, 39_150)} />);
    expect(document.querySelector('[data-report-row-count]')).toHaveTextContent('显示 10000 行，共 39150 行');
  });

  it('a short result draws every row, and the scrolling area takes keyboard focus', () => {
    render(<ReportTable result={bigReport(3)} />);
    expect(drawnRows(screen.getByRole('table'))).toEqual([2, 3, 4]);
    expect(document.querySelector('[data-report-spacer]')).toBeNull();
    const region = screen.getByRole('region', { name: '报表数据' });
    region.focus();
    expect(region).toHaveFocus();
  });
});

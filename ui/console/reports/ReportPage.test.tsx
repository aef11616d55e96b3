import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { MonetizationApiError } from '../../app/api/monetizationCore';
import type { MonetizationApi } from '../api/monetizationApi';
import type { ReportQuery } from '../api/types';
import { reportNameText } from '../../app/blocks';
import ReportPage from './ReportPage';

// jsdom draws no canvas; the chart's data is the model's and is tested there.
vi.mock('./ReportBarChart', () => ({ ReportBarChart: () => null }));

beforeAll(() => {
  // jsdom has no ResizeObserver; the kit's tabs observe their own size.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
});

function resultFor(query: ReportQuery) {
  return {
    rows: [
      { date: '2026-12-01', network: 'admob', gross_revenue: '12.5', fee_received: '-3', cpm: 1 },
      { date: '2026-12-02', network: '=cmd', gross_revenue: 4, fee_received: 2, cpm: 2 },
    ],
    projection: { view: 'platform', columns: ['date', 'network'] },
    query: { ...query },
  };
}

function fakeApi(overrides: Partial<Record<keyof MonetizationApi, unknown>> = {}) {
  const queries: ReportQuery[] = [];
  const api = {
    queryReport: vi.fn(async (query: ReportQuery) => {
      queries.push(query);
      return resultFor(query);
    }),
    listColumnTemplates: vi.fn(async () => []),
    listReportTemplates: vi.fn(async () => [
      {
        id: 'rt1',
        name: 'Network margin',
        filters: { group_by_list: ['network'], metrics: ['platform_margin'], revenueBasis: 'settled' },
      },
    ]),
    createReportTemplate: vi.fn(async () => ({})),
    createColumnTemplate: vi.fn(async () => ({})),
    deleteReportTemplate: vi.fn(async () => null),
    deleteColumnTemplate: vi.fn(async () => null),
    ...overrides,
  } as unknown as MonetizationApi;
  return { api, queries };
}

describe('report page', () => {
  it('loads the default query and shows server rows as data', async () => {
    const { api, queries } = fakeApi();
    render(<ReportPage view="platform" api={api} />);
    const table = await screen.findByRole('table');
    expect(queries[0]).toMatchObject({
      groupByList: ['date', 'network'],
      metrics: ['gross_revenue', 'fee_received', 'cpm'],
      dateCompare: 'prev_period',
      revenueBasis: 'estimated',
      limit: 10000,
    });
    expect(api.listColumnTemplates).toHaveBeenCalledWith({ pageCode: 'revenue_detail' });
    expect(api.listReportTemplates).toHaveBeenCalledWith({ pageCode: 'revenue_detail' });
    expect(within(table).getAllByRole('columnheader')).toHaveLength(11);
    expect(document.querySelector('[data-report-row-count]')?.parentElement).toHaveTextContent(
      '2 行 · 11 列',
    );
    const cell = within(table).getByText('=cmd');
    expect(cell).toHaveAttribute('translate', 'no');
    expect(within(table).getByText('-3.00')).toBeInTheDocument();
    expect(document.querySelector('[data-tile="主指标合计"]')).toHaveTextContent('16.50');
  });

  it('the basis switch re-runs the query with the page state', async () => {
    const { api, queries } = fakeApi();
    render(<ReportPage view="merchant" api={api} />);
    await screen.findByRole('table');
    fireEvent.click(document.querySelector('[data-basis="settled"]')!);
    await waitFor(() => expect(queries).toHaveLength(2));
    expect(queries[1]).toMatchObject({ revenueBasis: 'settled', metrics: ['fee_received', 'cpm'] });
    await screen.findByRole('table');
    expect(document.querySelector('[data-report-header-line]')).toHaveTextContent('已结算');
  });

  it('a failed load shows the server message, and refresh recovers', async () => {
    let fail = true;
    const { api } = fakeApi({
      queryReport: vi.fn(async (query: ReportQuery) => {
        if (fail) throw new MonetizationApiError('report store offline', 500, null);
        return resultFor(query);
      }),
    });
    render(<ReportPage view="agent" api={api} />);
    expect(await screen.findByRole('alert')).toHaveTextContent('report store offline');
    fail = false;
    fireEvent.click(screen.getByRole('button', { name: '刷新收益报表' }));
    expect(await screen.findByRole('table')).toBeInTheDocument();
  });

  it('a failed re-query keeps the settings, basis and export controls; switching back recovers', async () => {
    const { api, queries } = fakeApi({
      queryReport: vi.fn(async (query: ReportQuery) => {
        queries.push(query);
        if (query.revenueBasis === 'settled')
          throw new MonetizationApiError('settled figures offline', 503, null);
        return resultFor(query);
      }),
    });
    render(<ReportPage view="platform" api={api} />);
    await screen.findByRole('table');
    fireEvent.click(document.querySelector('[data-basis="settled"]')!);
    expect(await screen.findByRole('alert')).toHaveTextContent('settled figures offline');
    for (const name of ['设置报表', '导出', '报表操作'])
      expect(screen.getByRole('button', { name })).toBeEnabled();
    expect(document.querySelector('[data-basis="estimated"]')).toBeEnabled();
    expect(screen.getByText('暂无报表数据')).toBeInTheDocument();
    // The saved views loaded beside the failed query are still offered.
    fireEvent.click(screen.getByRole('button', { name: '设置报表' }));
    await waitFor(() => expect(document.querySelector('[data-saved-view="Network margin"]')).not.toBeNull());
    fireEvent.click(document.querySelector('[data-basis="estimated"]')!);
    expect(await screen.findByRole('table')).toBeInTheDocument();
    expect(screen.queryByText('settled figures offline')).toBeNull();
  });

  it('the total tile and the row count are the server totals over a cut result', async () => {
    const { api } = fakeApi({
      queryReport: vi.fn(async (query: ReportQuery) => ({
        ...resultFor(query),
        totals: { gross_revenue: '118366.06' },
        totalRows: 180,
      })),
    });
    render(<ReportPage view="platform" api={api} />);
    await screen.findByRole('table');
    expect(document.querySelector('[data-tile="主指标合计"]')).toHaveTextContent('118,366.06');
    expect(document.querySelector('[data-report-row-count]')).toHaveTextContent('显示 2 行，共 180 行');
  });

  it('report settings open in a medium drawer from the right: the name first, then the pickers', async () => {
    const { api } = fakeApi();
    render(<ReportPage view="platform" api={api} />);
    await screen.findByRole('table');
    fireEvent.click(screen.getByRole('button', { name: '设置报表' }));
    const drawer = await screen.findByRole('dialog');
    expect(drawer.className.split(/\s+/)).toEqual(expect.arrayContaining(['right-0', 'max-w-md']));
    expect(drawer.querySelector('header')).toHaveTextContent(/^报表设置/);
    const name = within(drawer).getByLabelText('报表名称');
    const grouping = drawer.querySelector('[data-picker="汇总方式"]')!;
    expect(name.compareDocumentPosition(grouping) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    const footer = drawer.querySelector('footer')!;
    expect(
      within(footer)
        .getAllByRole('button')
        .map((button) => button.textContent),
    ).toEqual(['关闭', '保存为常用视图']);
  });

  it('deleting a saved view asks first, naming it, and sends nothing until confirmed', async () => {
    const { api } = fakeApi();
    render(<ReportPage view="platform" api={api} />);
    await screen.findByRole('table');
    fireEvent.click(screen.getByRole('button', { name: '设置报表' }));
    await waitFor(() => expect(document.querySelector('[data-saved-view="Network margin"]')).not.toBeNull());
    const saved = document.querySelector('[data-saved-view="Network margin"]') as HTMLElement;
    fireEvent.click(within(saved).getByRole('button', { name: '删除' }));
    const dialog = await screen.findByRole('alertdialog');
    expect(dialog).toHaveTextContent(reportNameText('Network margin'));
    expect(api.deleteReportTemplate).not.toHaveBeenCalled();
    fireEvent.click(within(dialog).getByRole('button', { name: '删除' }));
    await waitFor(() => expect(api.deleteReportTemplate).toHaveBeenCalledWith('rt1'));
  });

  it.each([
    ['succeeds', async () => ({}), '已保存', null],
    ['fails with a plain string', async () => Promise.reject('nope'), null, 'Saved view operation failed'],
  ])('saving the current view %s', async (_case, create, status, error) => {
    const { api, queries } = fakeApi({ createReportTemplate: vi.fn(create) });
    render(<ReportPage view="platform" api={api} />);
    await screen.findByRole('table');
    fireEvent.click(screen.getByRole('button', { name: '报表操作' }));
    fireEvent.click(await screen.findByText('保存当前视图'));
    await waitFor(() => expect(api.createReportTemplate).toHaveBeenCalledTimes(1));
    expect(api.createReportTemplate).toHaveBeenCalledWith({
      name: 'Daily revenue',
      pageCode: 'revenue_detail',
      filters: {
        groupByList: ['date', 'network'],
        metrics: ['gross_revenue', 'fee_received', 'cpm'],
        revenueBasis: 'estimated',
      },
    });
    if (status) {
      expect(await screen.findByRole('status')).toHaveTextContent(status);
      await waitFor(() => expect(queries).toHaveLength(2));
    } else {
      await waitFor(() =>
        expect(screen.getAllByRole('alert').some((box) => box.textContent === error)).toBe(true),
      );
      expect(queries).toHaveLength(1);
    }
  });
});

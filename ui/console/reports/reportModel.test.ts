import { describe, expect, it } from 'vitest';
import { fieldListText } from '../../app/blocks';
import { normalizeReportResult, type NormalizedReport } from '../api/normalize';
import {
  applySavedView,
  chartData,
  defaultReportState,
  exportCandidates,
  exportFields,
  exportReadiness,
  fieldSetErrors,
  fieldSetTemplateInput,
  groupingCandidates,
  headerLine,
  metricCandidates,
  reportColumns,
  reportCsv,
  reportCsvFileName,
  reportQueryOf,
  summaryTiles,
  tableMinWidth,
  toggleKey,
  viewErrors,
  viewTemplateInput,
  REPORT_ROW_LIMIT,
  primaryTotal,
  rowCountOf,
  reportCellText,
} from './reportModel';

function report(partial: Record<string, unknown>): NormalizedReport {
  return normalizeReportResult(partial);
}

const COMPARED = report({
  projection: {
    view: 'platform',
    columns: ['date', 'network', 'ad_unit_id', 'gross_revenue', 'quantity_show'],
  },
  rows: [
    {
      date: '2026-12-01',
      network: 'admob',
      gross_revenue: '1234',
      gross_revenue_prev: 1000,
      gross_revenue_delta_rate: 0.234,
      site: 'a.test',
    },
    { date: '2026-12-01', network: 'meta', gross_revenue: 10 },
  ],
  query: {
    groupByList: ['date', 'network'],
    metrics: ['gross_revenue', 'fee_received', 'cpm'],
    revenueBasis: 'estimated',
    dateRange: { from: '2026-11-12', to: '2026-12-12' },
    dateCompare: 'prev_period',
  },
});

describe('page state and query', () => {
  it.each([
    ['platform', 'gross_revenue, fee_received, cpm', 'date, network, gross_revenue, fee_received, cpm'],
    ['merchant', 'fee_received, cpm', 'date, network, fee_received, cpm'],
    ['agent', 'fee_received, cpm', 'date, network, fee_received, cpm'],
  ] as const)('defaults for %s', (view, metrics, exportText) => {
    expect(defaultReportState(view)).toEqual({
      name: 'Daily revenue',
      groupingText: 'date, network',
      metricsText: metrics,
      exportText,
      basis: 'estimated',
      range: 'last30',
      compare: true,
    });
  });

  it('the default query is every row of the last 30 UTC days, compared with the previous period', () => {
    const now = new Date('2026-12-12T00:30:00Z');
    expect(reportQueryOf(defaultReportState('platform'), now)).toEqual({
      groupByList: ['date', 'network'],
      metrics: ['gross_revenue', 'fee_received', 'cpm'],
      dateRange: { from: '2026-11-13', to: '2026-12-12' },
      dateCompare: 'prev_period',
      revenueBasis: 'estimated',
      limit: REPORT_ROW_LIMIT,
    });
  });

  it('the query follows the page: basis, month to date, no comparison, repeats dropped', () => {
    const state = {
      ...defaultReportState('merchant'),
      groupingText: 'date date, country',
      basis: 'settled' as const,
      range: 'monthToDate' as const,
      compare: false,
    };
    expect(reportQueryOf(state, new Date('2026-12-12T10:00:00Z'))).toEqual({
      groupByList: ['date', 'country'],
      metrics: ['fee_received', 'cpm'],
      dateRange: { from: '2026-12-01', to: '2026-12-12' },
      revenueBasis: 'settled',
      limit: REPORT_ROW_LIMIT,
    });
  });
});

describe('table', () => {
  it('takes its columns from the executed query: 2 grouping + 3 metrics with comparison = 11', () => {
    const columns = reportColumns(COMPARED);
    expect(columns.map((column) => column.key)).toEqual([
      'date',
      'network',
      'gross_revenue',
      'gross_revenue_prev',
      'gross_revenue_delta_rate',
      'fee_received',
      'fee_received_prev',
      'fee_received_delta_rate',
      'cpm',
      'cpm_prev',
      'cpm_delta_rate',
    ]);
    expect(columns[6]).toEqual({
      key: 'fee_received_prev',
      label: '净收入 上期',
      grouping: false,
      numeric: true,
      width: 156,
    });
    expect(columns[0]).toEqual({ key: 'date', label: '日期', grouping: true, numeric: false, width: 180 });
    expect(tableMinWidth(columns.length)).toBe(1716);
    expect(tableMinWidth(3)).toBe(1120);
  });

  it('without a comparison each metric is one column', () => {
    expect(
      reportColumns(report({ query: { groupByList: ['ad_unit_id'], metrics: ['rate_fill'] } })).map((c) => [
        c.key,
        c.label,
      ]),
    ).toEqual([
      ['ad_unit_id', 'ad unit id'],
      ['rate_fill', '填充率'],
    ]);
  });
});

describe('header, summary and chart', () => {
  it('header line, tiles and chart of a result', () => {
    expect(headerLine(COMPARED, 'settled', 'zh-CN')).toBe(
      '2026年11月12日 – 2026年12月12日 · 已结算 · 总收入',
    );
    expect(headerLine(COMPARED, 'settled', 'en-US')).toBe('Nov 12, 2026 – Dec 12, 2026 · 已结算 · 总收入');
    expect(summaryTiles(COMPARED, 2, 1)).toEqual([
      { label: '主指标合计', value: '1,244.00' },
      { label: '汇总方式', value: '日期、广告源' },
      { label: '指标', value: '总收入、净收入、千次展示收益' },
      { label: '常用配置', value: '2 个视图 · 1 组导出字段' },
    ]);
    expect(chartData(COMPARED, 'zh-CN')).toEqual({
      categories: ['admob', 'meta'],
      values: [1234, 10],
      seriesName: 'gross_revenue',
    });
  });

  // The seeded server's answer cut by the limit: the total is the server's, never the rows' sum.
  it.each([
    [
      'the server total over a cut result',
      { totals: { gross_revenue: '118366.06' }, totalRows: 180 },
      118366.06,
      180,
    ],
    ['the server total when every row came', { totals: { gross_revenue: '1244' }, totalRows: 2 }, 1244, 2],
    ['no total from a server that cut the rows and sent none', { totalRows: 180 }, undefined, 180],
    ['the rows when the server sends neither', {}, 1244, 2],
  ])('%s', (_case, extra, total, count) => {
    const result = report({ ...COMPARED, ...extra });
    expect(primaryTotal(result)).toBe(total);
    expect(rowCountOf(result)).toBe(count);
    expect(summaryTiles(result, 0, 0)[0]?.value).toBe(
      total === undefined ? '--' : total.toLocaleString('zh-CN', { minimumFractionDigits: 2 }),
    );
  });

  it('the chart has one bar per ad source over every row; ratios are averaged, sums added', () => {
    const daily = report({
      rows: [
        { date: '2026-12-02', network: 'admob', gross_revenue: '10', cpm: '2' },
        { date: '2026-12-02', network: 'meta', gross_revenue: '5', cpm: '1' },
        { date: '2026-12-01', network: 'admob', gross_revenue: '7', cpm: '4' },
      ],
      query: { groupByList: ['date', 'network'], metrics: ['gross_revenue'] },
    });
    expect(chartData(daily, 'zh-CN')).toEqual({
      categories: ['admob', 'meta'],
      values: [17, 5],
      seriesName: 'gross_revenue',
    });
    const byCpm = report({ ...daily, query: { groupByList: ['date', 'network'], metrics: ['cpm'] } });
    expect(chartData(byCpm, 'zh-CN').values).toEqual([3, 1]);
  });

  it('an empty result: dashes, zero total, fee_received as the chart metric, categories by date or position', () => {
    const empty = report({});
    expect(headerLine(empty, 'estimated', 'en-US')).toBe('-- – -- · 预估 · 净收入');
    expect(summaryTiles(empty, 0, 0).map((tile) => tile.value)).toEqual([
      '0.00',
      'none',
      'none',
      '0 个视图 · 0 组导出字段',
    ]);
    const byDate = report({ rows: [{ date: '2026-12-01', fee_received: '2.5' }, { fee_received: 'x' }] });
    expect(chartData(byDate, 'zh-CN')).toEqual({
      categories: ['2026年12月1日', '2'],
      values: [2.5, 0],
      seriesName: 'fee_received',
    });
    expect(chartData(byDate, 'en-US').categories).toEqual(['Dec 1, 2026', '2']);
  });
});

describe('pickers', () => {
  it.each([
    [
      'grouping: the base list, then non-numeric keys found, no comparison keys',
      groupingCandidates,
      'date, placement',
      ['date', 'network', 'ad_unit', 'country', 'site', 'downstream_merchant', 'placement', 'ad_unit_id'],
    ],
    [
      'metric: the base list, then numeric keys found',
      metricCandidates,
      'quantity_click',
      [
        'gross_revenue',
        'fee_received',
        'platform_margin',
        'cpm',
        'rate_fill',
        'fee_rate',
        'quantity_click',
        'quantity_show',
      ],
    ],
    [
      'export: projection, text, query, row keys',
      exportCandidates,
      'country',
      [
        'date',
        'network',
        'ad_unit_id',
        'gross_revenue',
        'quantity_show',
        'country',
        'fee_received',
        'cpm',
        'site',
      ],
    ],
  ])('%s candidates', (_case, candidates, text, expected) => {
    expect(candidates(COMPARED, text)).toEqual(expected);
  });

  it.each([
    ['date, network', 'network', 'date'],
    ['date, network', 'country', 'date, network, country'],
    ['date date network', 'date', 'network'],
    ['', 'date', 'date'],
  ])('toggling %j with %s gives %j', (text, key, result) => {
    expect(toggleKey(text, key)).toBe(result);
  });

  it('the field list text keeps repeats for display', () => {
    expect(fieldListText('date, date')).toBe('日期、日期');
  });
});

describe('export', () => {
  it.each([
    [
      'no rows',
      report({ query: { metrics: ['cpm'] } }),
      1,
      1,
      { level: 'blocking', label: '需要补充', color: 'danger', value: 38 },
    ],
    [
      'no metrics',
      report({ rows: [{}], query: { metrics: [] } }),
      1,
      1,
      { level: 'blocking', label: '需要补充', color: 'danger', value: 38 },
    ],
    ['no saved view', COMPARED, 0, 1, { level: 'gaps', label: '基本可导出', color: 'warning', value: 76 }],
    [
      'no saved field set',
      COMPARED,
      1,
      0,
      { level: 'gaps', label: '基本可导出', color: 'warning', value: 76 },
    ],
    ['everything', COMPARED, 1, 1, { level: 'ready', label: '可以导出', color: 'success', value: 100 }],
  ])('readiness with %s', (_case, result, views, sets, readiness) => {
    expect(exportReadiness(result, views, sets)).toEqual(readiness);
  });

  it('writes a header of labels, cell texts, quoting, and neutralises formula-like names', () => {
    const result = report({
      rows: [
        {
          date: '2026-12-01',
          network: '=HYPERLINK("http://x.test","go")',
          fee_received: -1234.5,
          quantity_show: 1500,
        },
        { date: '2026-12-02', network: '@sum', fee_received: '-2', quantity_show: '3' },
        { date: '2026-12-03', network: 'a,b', fee_received: null, quantity_show: 'n/a' },
      ],
      query: { groupByList: ['date', 'network'], metrics: ['fee_received'] },
    });
    expect(reportCsv(result, ['date', 'network', 'fee_received', 'quantity_show'])).toBe(
      [
        '日期,广告源,净收入,展示',
        '2026-12-01,"\'=HYPERLINK(""http://x.test"",""go"")","-1,234.50","1,500"',
        "2026-12-02,'@sum,-2.00,3",
        '2026-12-03,"a,b",--,n/a',
      ].join('\n'),
    );
  });

  it('an empty result still writes the header line', () => {
    expect(reportCsv(report({}), ['date', 'cpm'])).toBe('日期,千次展示收益');
  });

  it('fields: the export text (repeats kept), else every candidate', () => {
    expect(exportFields(COMPARED, 'date, date cpm')).toEqual(['date', 'date', 'cpm']);
    expect(exportFields(COMPARED, ' ')).toEqual(exportCandidates(COMPARED, ''));
  });

  it("the file name carries today's UTC date", () => {
    expect(reportCsvFileName(new Date('2026-12-12T23:59:00-05:00'))).toBe(
      'orvane-monetization-report-2026-12-13.csv',
    );
  });
});

describe('saving and applying', () => {
  it.each([
    [
      { name: ' ', groupingText: '', metricsText: '' },
      ['Name is required', 'At least one group dimension is required', 'At least one metric is required'],
    ],
    [{ name: 'x', groupingText: ', ,', metricsText: 'cpm' }, ['At least one group dimension is required']],
    [{ name: 'x', groupingText: 'date', metricsText: '' }, ['At least one metric is required']],
    [{ name: 'x', groupingText: 'date', metricsText: 'cpm' }, []],
  ])('view errors of %j', (state, errors) => {
    expect(viewErrors(state)).toEqual(errors);
    expect(viewErrors(state, '')).toContain('Page code is required');
  });

  it('a saved view drops repeated keys', () => {
    const state = {
      ...defaultReportState('platform'),
      groupingText: 'date, date network',
      metricsText: 'cpm cpm',
    };
    expect(viewTemplateInput(state)).toEqual({
      name: 'Daily revenue',
      pageCode: 'revenue_detail',
      filters: { groupByList: ['date', 'network'], metrics: ['cpm'], revenueBasis: 'estimated' },
    });
  });

  it('field sets: errors, then columns numbered from 1 in text order', () => {
    expect(fieldSetErrors(' , ')).toEqual(['At least one column is required']);
    expect(fieldSetErrors('date', '')).toEqual(['Page code is required']);
    expect(fieldSetTemplateInput('network, date, network')).toEqual({
      pageCode: 'revenue_detail',
      columns: [
        { key: 'network', order: 1 },
        { key: 'date', order: 2 },
      ],
    });
  });

  it('using a saved view replaces name, grouping, metrics (and basis when it names one)', () => {
    const state = defaultReportState('merchant');
    const applied = applySavedView(state, {
      id: 'rt1',
      name: 'Network margin',
      pageCode: 'revenue_detail',
      groupByList: ['network', 'country'],
      metrics: ['platform_margin'],
      revenueBasis: 'settled',
      updatedAt: undefined,
    });
    expect(applied).toEqual({
      ...state,
      name: 'Network margin',
      groupingText: 'network, country',
      metricsText: 'platform_margin',
      basis: 'settled',
    });
  });
});

describe('table cells', () => {
  // Days in the screen's language, as every time cell of the kit; the CSV keeps the server's values.
  it.each([
    ['2026-11-15', 'date', 'zh-CN', '2026年11月15日'],
    ['2026-11-15', 'date', 'en-US', 'Nov 15, 2026'],
    ['2026-12-15', 'issued_date', 'en-US', 'Dec 15, 2026'],
    ['2026-12-14', 'report_date', 'zh-CN', '2026年12月14日'],
    ['2026-02-30', 'date', 'en-US', '2026-02-30'],
    ['soon', 'date', 'zh-CN', 'soon'],
    [null, 'date', 'zh-CN', '--'],
    // Only days are written as dates: another key's value stays as it came.
    ['2026-11-15', 'network', 'en-US', '2026-11-15'],
  ] as const)('%j under %s in %s reads %s', (value, key, language, text) => {
    expect(reportCellText(value, key, language)).toBe(text);
  });

  it.each([
    [97.5, 'rate_real', '97.50%'],
    ['97.5', 'rate_real_prev', '97.50%'],
    [-3.25, 'fee_received_delta_rate', '-3.25%'],
    [null, 'fee_received_delta_rate', '--'],
    [40, 'fee_rate', '40.00%'],
    [92, 'rate_fill', '92%'],
    ['12.50', 'fee_received', '12.50'],
    ['n/a', 'rate_real', 'n/a'],
  ])('%j under %s reads %s', (value, key, text) => {
    expect(reportCellText(value, key, 'en-US')).toBe(text);
  });
});

import { describe, expect, it } from 'vitest';
import type { RoleView } from '../../app/access/access';
import { translateText } from '../../app/i18n/translate';
import { normalizeReportResult } from '../api/normalize';
import type { ReportRow } from '../api/types';
import {
  actionPage,
  buildDashboardModel,
  initialsOf,
  kpiFamily,
  lowFillRows,
  payeesPending,
  periodText,
  kpiIcon,
  previewDashboardModel,
  stageHoverText,
  stageProgress,
  urgentCount,
  type DashboardInput,
} from './dashboardModel';

const ROWS: ReportRow[] = [
  {
    network: 'admob',
    ad_unit: 'u1',
    downstream_merchant: 'lumen-games',
    gross_revenue: 100,
    fee_received: 80,
    platform_margin: 20,
    cpm: 2,
    quantity_request: 1000,
    quantity_fill: 950,
    quantity_show: 900,
    quantity_click: 45,
  },
  {
    network: 'meta',
    ad_unit: 'u2',
    gross_revenue: '50.5',
    fee_received: '40.25',
    platform_margin: '10.25',
    cpm: 'n/a',
    quantity_request: '1000',
    quantity_fill: 500,
    quantity_show: 400,
    quantity_click: 4,
  },
];

function input(view: RoleView, overrides: Partial<DashboardInput> = {}): DashboardInput {
  return {
    view,
    report: {
      rows: ROWS,
      query: {
        groupByList: ['network', 'ad_unit'],
        metrics: [],
        revenueBasis: 'estimated',
        dateRange: { from: '2026-11-12', to: '2026-12-12' },
      },
    },
    balances: [],
    withdrawals: [{ status: 'approved' }, { status: 'paid' }, { status: 'approved' }],
    advertiserBalances: [],
    campaigns: [],
    ...overrides,
  };
}

const kpiRows = (model: ReturnType<typeof buildDashboardModel>) =>
  model.kpis.map(({ label, value, delta, tone }) => [label, value, delta, tone]);

describe('dashboard model: platform, agent and merchant', () => {
  it('platform: two approved withdrawals and fills below requests give three open exceptions', () => {
    const model = buildDashboardModel(input('platform'));
    expect(model.command).toEqual({
      roleLabel: 'Platform cockpit',
      basis: 'Estimated',
      currency: 'USD',
      period: { from: '2026-11-12', to: '2026-12-12' },
      freshness: 'Synced just now',
      scope: 'All monetization',
    });
    expect(kpiRows(model)).toEqual([
      ['Gross revenue', '$150.50', 'all supply', 'good'],
      ['Net payable', '$120.25', 'payee share', 'good'],
      ['Platform margin', '$30.25', 'retained', 'good'],
      ['Take rate', '20.1%', 'margin / gross', 'neutral'],
      ['eCPM', '$92.50', 'net / impressions', 'neutral'],
      ['Fill rate', '72.5%', 'fills / requests', 'warning'],
      ['Open exceptions', '3', 'needs review', 'warning'],
    ]);
    expect(model.flow.title).toBe('Revenue flow');
    expect(model.flow.stages).toEqual([
      { label: 'Requests', value: '2,000', rate: '100%', exceptions: 0, tone: 'neutral' },
      { label: 'Fills', value: '1,450', rate: '72.5%', exceptions: 1, tone: 'warning' },
      { label: 'Impressions', value: '1,300', rate: '89.7%', exceptions: 0, tone: 'good' },
      { label: 'Clicks', value: '49', rate: '3.8%', exceptions: 0, tone: 'neutral' },
      { label: 'Revenue', value: '$150.50', rate: '$92.50', exceptions: 0, tone: 'good' },
    ]);
    expect(model.queue).toEqual([
      {
        severity: 'warning',
        label: 'Payout approvals',
        object: '2 approved',
        impact: 'cash movement waiting',
        action: 'Approve payout',
        to: '/withdrawal',
      },
      {
        severity: 'warning',
        label: 'Fill health',
        object: 'Supply funnel',
        impact: '72.5% fill rate',
        action: 'Review',
        to: '/ad-units',
      },
      {
        severity: 'neutral',
        label: 'Revenue sync',
        object: 'All monetization',
        impact: 'Synced just now',
        action: 'Open report',
        to: '/report',
      },
    ]);
    expect(urgentCount(model.queue)).toBe(2);
    expect(model.financial).toEqual([
      { label: 'Net payable', value: '$120.25', hint: 'payee share' },
      { label: 'Pending', value: '$0.00', hint: 'settlement' },
      { label: 'Margin retained', value: '$30.25', hint: 'platform' },
    ]);
    expect(model.mix).toEqual({
      title: 'Network mix',
      columns: ['Network', 'Gross', 'Net', 'Fill'],
      rows: [
        { id: 'u1', cells: ['admob · u1', '$100.00', '$80.00', '95.0%'], tone: 'good' },
        { id: 'u2', cells: ['meta · u2', '$50.50', '$40.25', '50.0%'], tone: 'warning' },
      ],
      total: 2,
    });
    expect(model.opportunities.map((item) => item.action)).toEqual(['Review', 'Open settlement']);
    expect(model.confidence).toEqual([
      { label: 'Revenue sync', value: 'Current', tone: 'good' },
      { label: 'Estimated basis', value: 'Estimated', tone: 'neutral' },
      { label: 'Credential coverage', value: 'Configured', tone: 'good' },
    ]);
  });

  it('merchant: balance figures in a non-USD currency, camel and snake names', () => {
    const model = buildDashboardModel(
      input('merchant', {
        balances: [{ currency: 'EUR', availableAmount: '1234.5', pending_amount: 10, withdrawn_total: '99' }],
      }),
    );
    expect(model.command.currency).toBe('EUR');
    expect(model.command.roleLabel).toBe('Merchant cockpit');
    expect(kpiRows(model)).toEqual([
      ['Net revenue', '€120.25', 'earned', 'good'],
      ['Available balance', '€1,234.50', 'withdrawable', 'good'],
      ['Pending settlement', '€10.00', 'not yet available', 'warning'],
      ['eCPM', '€92.50', 'net / impressions', 'neutral'],
      ['Fill rate', '72.5%', 'fills / requests', 'warning'],
      ['Impressions', '1,300', 'served', 'neutral'],
      ['Low ad units', '1', 'needs review', 'warning'],
    ]);
    expect(model.queue.map((item) => item.label)).toEqual(['Fill health', 'Revenue sync']);
    expect(model.financial).toEqual([
      { label: 'Available', value: '€1,234.50', hint: 'withdrawable' },
      { label: 'Pending', value: '€10.00', hint: 'settlement' },
      { label: 'Withdrawn', value: '€99.00', hint: 'lifetime' },
    ]);
    expect(model.flow.stages[4]).toMatchObject({ label: 'Revenue', value: '€120.25' });
    expect(model.mix.title).toBe('Ad unit mix');
    expect(model.mix.rows.map((row) => row.cells)).toEqual([
      ['u1 · admob', '€80.00', '€2.00', '95.0%'],
      ['u2 · meta', '€40.25', '€0.00', '50.0%'],
    ]);
    expect(model.opportunities[1]!.action).toBe('Open balance');
  });

  it('agent: merchants, commission and the mix come from its merchant rows; the review item is the downline review', () => {
    const report = {
      rows: [
        {
          downstream_merchant: 'lumen-games',
          fee_received: '80',
          agent_override: '6.5',
          quantity_request: 10,
          quantity_fill: 10,
        },
        {
          downstream_merchant: 'pixel-forge',
          fee_received: '20',
          agent_override: '1.5',
          quantity_request: 10,
          quantity_fill: 5,
        },
      ],
      totals: { fee_received: '100', agent_override: '8', quantity_request: 20, quantity_fill: 15 },
      totalRows: 2,
      query: { groupByList: ['downstream_merchant'], metrics: [] },
    };
    const model = buildDashboardModel(input('agent', { report }));
    expect(model.command).toMatchObject({
      roleLabel: 'Agent cockpit',
      scope: 'Subtree',
      period: null,
    });
    expect(kpiRows(model).slice(0, 3)).toEqual([
      ['Downline net', '$100.00', 'subtree revenue', 'good'],
      ['Agent commission', '$8.00', 'commission estimate', 'neutral'],
      ['Active merchants', '2', 'subtree', 'good'],
    ]);
    expect(model.kpis.map((kpi) => kpi.label)).toEqual([
      'Downline net',
      'Agent commission',
      'Active merchants',
      'Average fill',
      'eCPM',
      'Pending exposure',
      'Downline exceptions',
    ]);
    expect(model.queue[1]).toEqual({
      severity: 'neutral',
      label: 'Downline review',
      object: 'Subtree',
      impact: 'Synced just now',
      action: 'Open report',
      to: '/report',
    });
    expect(model.mix.title).toBe('Downline mix');
    expect(model.mix.rows.map((row) => row.cells)).toEqual([
      ['lumen-games', '$80.00', '$6.50', '100.0%'],
      ['pixel-forge', '$20.00', '$1.50', '50.0%'],
    ]);
  });

  // The seeded agent: 2 merchants; grouped by network and ad unit it showed 6 networks as merchants
  // and $0.00 commission (the platform's margin it may not see).
  it.each([
    ['merchant rows cut by the limit', ['downstream_merchant'], 1, 25, '25'],
    ['merchant rows, all sent', ['downstream_merchant'], 2, undefined, '2'],
    ['network rows name no merchants', ['network', 'ad_unit'], 2, 6, '1'],
  ])('agent: active merchants from %s', (_case, groupByList, rowCount, totalRows, value) => {
    const rows = ROWS.slice(0, rowCount).map((row) => ({ ...row }));
    const model = buildDashboardModel(
      input('agent', { report: { rows, totalRows, query: { groupByList, metrics: [] } } }),
    );
    expect(model.kpis.find((kpi) => kpi.label === 'Active merchants')!.value).toBe(value);
  });

  it('period figures are the server totals, never the sums of the top rows', () => {
    const model = buildDashboardModel(
      input('platform', {
        report: {
          rows: ROWS,
          totals: {
            gross_revenue: '118366.06',
            fee_received: '90000',
            platform_margin: '28366.06',
            quantity_request: 4000,
            quantity_fill: 3000,
            quantity_show: 2000,
            quantity_click: 100,
          },
          totalRows: 180,
          query: { groupByList: ['network', 'ad_unit'], metrics: [] },
        },
      }),
    );
    expect(kpiRows(model).slice(0, 3)).toEqual([
      ['Gross revenue', '$118,366.06', 'all supply', 'good'],
      ['Net payable', '$90,000.00', 'payee share', 'good'],
      ['Platform margin', '$28,366.06', 'retained', 'good'],
    ]);
    expect(model.kpis.find((kpi) => kpi.label === 'Fill rate')!.value).toBe('75.0%');
  });

  it.each<RoleView>(['platform', 'agent', 'merchant'])(
    '%s with an empty report: every figure is zero and the fill counts as healthy',
    (view) => {
      const model = buildDashboardModel({
        view,
        report: { rows: [] },
        balances: [],
        withdrawals: [],
        advertiserBalances: [],
        campaigns: [],
      });
      expect(model.flow.stages.map((stage) => [stage.value, stage.rate, stage.exceptions])).toEqual([
        ['0', '100%', 0],
        ['0', '0.0%', 0],
        ['0', '0.0%', 0],
        ['0', '0.0%', 0],
        ['$0.00', '$0.00', 0],
      ]);
      expect(model.queue.find((item) => item.label === 'Fill health')!.severity).toBe('good');
      expect(model.mix.rows).toEqual([]);
      expect(model.command.basis).toBe('Estimated');
      expect(urgentCount(model.queue)).toBe(0);
    },
  );

  it.each([
    ['a report answer that is null', null],
    [
      'rows with missing and non-finite counts',
      { rows: [{ quantity_request: 0, quantity_fill: 'x', fee_received: Infinity }] },
    ],
  ])('reads %s as zeros', (_case, report) => {
    const model = buildDashboardModel({ ...input('platform', { withdrawals: [] }), report });
    expect(model.kpis.map((kpi) => kpi.value)).toEqual([
      '$0.00',
      '$0.00',
      '$0.00',
      '0.0%',
      '$0.00',
      '0.0%',
      '0',
    ]);
  });

  it.each([
    ['platform, payee balance first', 'platform', [{ currency: 'CNY' }], [{ currency: 'EUR' }], 'CNY'],
    ['merchant without balances, advertiser balance next', 'merchant', [], [{ currency: 'EUR' }], 'EUR'],
    ['merchant with nothing', 'merchant', [], [], 'USD'],
    ['advertiser reads only its wallet', 'advertiser', [{ currency: 'CNY' }], [], 'USD'],
  ] as const)('currency: %s', (_case, view, balances, advertiserBalances, currency) => {
    const model = buildDashboardModel(
      input(view, { balances: [...balances], advertiserBalances: [...advertiserBalances] }),
    );
    expect(model.command.currency).toBe(currency);
  });
});

describe('the period of the figures', () => {
  // The days in the screen language's format, as every time cell writes them (they read ISO).
  it.each([
    [{ from: '2026-11-15', to: '2026-12-14' }, 'zh-CN', '2026年11月15日 – 2026年12月14日'],
    [{ from: '2026-11-15', to: '2026-12-14' }, 'en-US', 'Nov 15, 2026 – Dec 14, 2026'],
    [null, 'en-US', undefined],
  ] as const)('%j in %s reads %j', (period, language, text) => {
    expect(periodText(period, language)).toBe(text);
  });
});

describe('the texts a zh-CN user reads', () => {
  // The model speaks English; the page's in-place translator gives every word of it in Chinese. The
  // agent's and merchant's cockpits showed "withdrawable", "not yet 可用" and "下游伙伴 exceptions".
  const ABBREVIATIONS = /\b(eCPM|CTR|USD|EUR)\b/g;
  it.each<RoleView>(['platform', 'agent', 'merchant', 'advertiser'])('%s', (view) => {
    const model = buildDashboardModel(
      input(view, {
        campaigns: [{ id: 'c', name: 'c', status: 'active' }],
        advertiserBalances: [{ currency: 'USD', available_amount: '1' }],
      }),
    );
    const texts = [
      model.command.roleLabel,
      model.command.scope,
      model.command.freshness,
      ...model.kpis.flatMap((kpi) => [kpi.label, kpi.delta]),
      model.flow.title,
      ...model.flow.stages.flatMap((stage) => [stage.label, stage.rate]),
      ...model.queue.flatMap((item) => [item.label, item.object, item.impact, item.action]),
      ...model.financial.flatMap((item) => [item.label, item.hint]),
      model.mix.title,
      ...model.mix.columns,
      ...model.opportunities.flatMap((item) => [item.label, item.detail, item.action]),
      ...model.confidence.flatMap((item) => [item.label, item.value]),
      ...model.menu.map((item) => item.label),
    ];
    const english = texts
      .map((text) => [text, translateText(text, 'zh-CN')] as const)
      .filter(([, zh]) => /[A-Za-z]{2,}/.test(zh.replace(ABBREVIATIONS, '')));
    expect(english).toEqual([]);
    // Translated word by word, a phrase keeps its English space between Chinese words ("下游伙伴 复核").
    const wordByWord = texts
      .map((text) => [text, translateText(text, 'zh-CN')] as const)
      .filter(([, zh]) => /\p{Script=Han} \p{Script=Han}/u.test(zh));
    expect(wordByWord).toEqual([]);
  });
});

describe('rows filled below the target', () => {
  const row = (request: number, fill: number) => ({ quantity_request: request, quantity_fill: fill });
  const report = (rows: ReturnType<typeof row>[], totalRows?: number) => ({
    rows,
    ...(totalRows === undefined ? {} : { totalRows }),
    query: { groupByList: ['network', 'ad_unit'], metrics: [] },
  });

  // The seeded merchant: every unit fills 93-94% while fills stay below requests overall; it showed
  // "Low ad units 1" with none below the target.
  it.each([
    ['every row above the target', [row(1000, 940), row(1000, 936)], undefined, 0, false],
    ['one row below it', [row(1000, 940), row(1000, 500)], undefined, 1, false],
    ['two below, rows cut by the limit', [row(1000, 100), row(1000, 890)], 30, 2, true],
    ['exactly at the target, and a row without requests', [row(1000, 900), row(0, 0)], 2, 0, false],
  ])('%s', (_case, rows, totalRows, count, cut) => {
    expect(lowFillRows(normalizeReportResult(report(rows, totalRows)))).toEqual({ count, cut });
  });

  it.each([
    ['merchant', 'Low ad units', [row(1000, 940), row(1000, 936)], undefined, ['0', 'needs review', 'good']],
    [
      'merchant',
      'Low ad units',
      [row(1000, 100), row(1000, 200), row(1000, 950)],
      40,
      ['2', 'of rows shown', 'warning'],
    ],
    ['agent', 'Downline exceptions', [row(1000, 940)], undefined, ['0', 'needs review', 'good']],
    // Two approved payouts and one low row.
    [
      'platform',
      'Open exceptions',
      [row(1000, 940), row(1000, 100)],
      undefined,
      ['3', 'needs review', 'warning'],
    ],
  ] as const)('%s: %s', (view, label, rows, totalRows, expected) => {
    const model = buildDashboardModel(input(view, { report: report([...rows], totalRows) }));
    const kpi = model.kpis.find((item) => item.label === label)!;
    expect([kpi.value, kpi.delta, kpi.tone]).toEqual(expected);
  });
});

describe('the mix table', () => {
  it.each([
    ['all rows sent', undefined, 2],
    ['rows cut by the limit', 27, 27],
  ])('%s: total %s', (_case, totalRows, total) => {
    const report = {
      rows: ROWS,
      ...(totalRows === undefined ? {} : { totalRows }),
      query: { groupByList: ['network', 'ad_unit'], metrics: [] },
    };
    expect(buildDashboardModel(input('platform', { report })).mix.total).toBe(total);
  });
});

describe('pending settlement', () => {
  const BALANCES = [
    { currency: 'USD', pendingAmount: '320.000000' },
    { currency: 'USD', pendingAmount: '0.000000' },
    { currency: 'USD', pending_amount: '1500.000000' },
    { currency: 'EUR', pendingAmount: '99.000000' },
    { currency: 'USD', pendingAmount: '800.000000' },
  ];

  it.each([
    ['every payee in the currency', 'USD', 2620],
    ['another currency alone', 'EUR', 99],
    ['a currency nobody holds', 'CNY', 0],
  ] as const)('payeesPending: %s', (_case, currency, expected) => {
    expect(payeesPending(BALANCES, currency)).toBe(expected);
  });

  it.each([
    // The platform reads all payees' balances: the first one's pending is not the platform's.
    ['platform', 'Pending', '$2,620.00'],
    // A payee reads its own balance.
    ['merchant', 'Pending', '$320.00'],
    ['agent', 'Pending', '$320.00'],
  ] as const)("%s: the financial card's %s", (view, label, value) => {
    const model = buildDashboardModel(input(view, { balances: BALANCES }));
    expect(model.financial.find((item) => item.label === label)?.value).toBe(value);
  });
});

describe('dashboard model: advertiser', () => {
  // The header names the report's window; what was spent in it is the report's, not the campaigns' own
  // spend since they began.
  const delivery = (totals?: Record<string, unknown>): DashboardInput['report'] => ({
    rows: [{ quantity_show: 2000, quantity_click: 50, spend: '6.000000', cpm: '3.000000' }],
    ...(totals ? { totals } : {}),
    query: {
      groupByList: [],
      metrics: ['spend', 'cpm', 'quantity_show', 'quantity_click'],
      revenueBasis: 'estimated',
      dateRange: { from: '2026-11-15', to: '2026-12-14' },
    },
  });

  it('spend and eCPM over the window; lifetime spend from the campaigns, today from today_spend', () => {
    const model = buildDashboardModel(
      input('advertiser', {
        report: delivery(),
        advertiserBalances: [{ currency: 'USD', availableAmount: '500', spent_total: '999' }],
        campaigns: [
          {
            id: 'cmp_1',
            name: 'Q3 sponsored traffic',
            status: 'active',
            bid: '1.5',
            total_spend: '120',
            totalSpend: '1',
            today_spend: '7.5',
          },
          { id: 'cmp_2', name: 'Holiday', status: 'paused', bid: 2, totalSpend: '30', today_spend: 2.5 },
        ],
      }),
    );
    expect(model.command).toMatchObject({
      roleLabel: 'Advertiser cockpit',
      scope: 'Own campaigns',
      currency: 'USD',
      period: { from: '2026-11-15', to: '2026-12-14' },
    });
    expect(kpiRows(model)).toEqual([
      ['Spend', '$6.00', 'in period', 'good'],
      ['Prepaid balance', '$500.00', 'available', 'good'],
      ['Impressions', '2,000', 'delivery', 'good'],
      ['Clicks', '50', 'traffic', 'good'],
      ['CTR', '2.5%', 'click / impression', 'good'],
      ['Avg eCPM', '$3.00', 'delivery cost', 'neutral'],
      ['Active campaigns', '1', '2 campaigns tracked', 'good'],
    ]);
    expect(model.flow.title).toBe('Delivery flow');
    expect(
      model.flow.stages.map((stage) => [stage.label, stage.value, stage.rate, stage.exceptions, stage.tone]),
    ).toEqual([
      ['Budget', '$500.00', 'funded', 0, 'good'],
      ['Spend', '$6.00', 'active', 0, 'good'],
      ['Impressions', '2,000', 'served', 0, 'good'],
      ['Clicks', '50', '2.5%', 0, 'neutral'],
      ['Conversion', '--', 'not connected', 0, 'neutral'],
    ]);
    expect(model.financial.map((item) => [item.label, item.value])).toEqual([
      ['Available', '$500.00'],
      ['Spent', '$150.00'],
      ['Today', '$10.00'],
    ]);
    expect(model.mix).toEqual({
      title: 'Campaign mix',
      columns: ['Campaign', 'Total spend', 'Bid', 'Status'],
      total: 2,
      statusColumn: 3,
      rows: [
        { id: 'cmp_1', cells: ['Q3 sponsored traffic', '$120.00', '$1.50', 'active'], tone: 'good' },
        { id: 'cmp_2', cells: ['Holiday', '$30.00', '$2.00', 'paused'], tone: 'warning' },
      ],
    });
    expect(model.queue.map((item) => [item.severity, item.object, item.impact])).toEqual([
      ['good', 'Wallet', '$500.00 available'],
      ['good', '1 active', '2 campaigns tracked'],
    ]);
    expect(model.confidence[2]).toEqual({ label: 'Wallet state', value: 'Funded', tone: 'good' });
  });

  it("the server's totals win over the rows it sent", () => {
    const model = buildDashboardModel(
      input('advertiser', {
        report: delivery({ spend: '3255.500000', quantity_show: 217162, quantity_click: 3067 }),
      }),
    );
    expect(kpiRows(model).map(([label, value]) => [label, value])).toEqual([
      ['Spend', '$3,255.50'],
      ['Prepaid balance', '$0.00'],
      ['Impressions', '217,162'],
      ['Clicks', '3,067'],
      ['CTR', '1.4%'],
      ['Avg eCPM', '$14.99'],
      ['Active campaigns', '0'],
    ]);
  });

  it('without campaigns or wallet funds: lifetime spend from the wallet, zero active, needs funds', () => {
    const model = buildDashboardModel(
      input('advertiser', {
        report: { rows: [] },
        advertiserBalances: [{ currency: 'EUR', available_amount: '0', spentTotal: '1234.5' }],
      }),
    );
    expect(model.kpis[0]).toEqual({ label: 'Spend', value: '€0.00', delta: 'in period', tone: 'warning' });
    expect(model.financial[1]).toMatchObject({ label: 'Spent', value: '€1,234.50' });
    expect(model.kpis[1]!.tone).toBe('danger');
    expect(model.kpis[6]).toEqual({
      label: 'Active campaigns',
      value: '0',
      delta: '0 campaigns tracked',
      tone: 'warning',
    });
    expect(model.flow.stages[0]).toMatchObject({ exceptions: 1, tone: 'danger' });
    expect(model.flow.stages[2]).toMatchObject({ exceptions: 1, tone: 'warning' });
    expect(model.queue.map((item) => item.severity)).toEqual(['danger', 'warning']);
    expect(urgentCount(model.queue)).toBe(2);
    expect(model.confidence[2]).toEqual({ label: 'Wallet state', value: 'Needs funds', tone: 'danger' });
    expect(model.mix.rows).toEqual([]);
  });
});

describe('what the view derives', () => {
  it.each([
    ['Open exceptions', 'risk', 'warning'],
    ['Low ad units', 'risk', 'warning'],
    ['Pending settlement', 'risk', 'wallet'],
    ['Fill rate', 'delivery', 'gauge'],
    ['Impressions', 'delivery', 'activity'],
    ['Active campaigns', 'delivery', 'activity'],
    ['eCPM', 'efficiency', 'gauge'],
    ['CTR', 'efficiency', 'gauge'],
    ['Take rate', 'efficiency', 'gauge'],
    ['Gross revenue', 'cash', 'dollar'],
    ['Net payable', 'cash', 'dollar'],
    ['Available balance', 'cash', 'wallet'],
    ['Spend', 'cash', 'dollar'],
    ['Active merchants', 'cash', 'activity'],
  ])('%s is of family %s with the %s icon', (label, family, icon) => {
    expect(kpiFamily(label)).toBe(family);
    expect(kpiIcon(label)).toBe(icon);
  });

  it.each([
    [{ rate: '72.5%', tone: 'warning' as const }, 72.5],
    [{ rate: '$3.20', tone: 'good' as const }, 3.2],
    [{ rate: '150.0%', tone: 'good' as const }, 100],
    [{ rate: '-4%', tone: 'good' as const }, 0],
    [{ rate: 'funded', tone: 'danger' as const }, 18],
    [{ rate: 'not connected', tone: 'neutral' as const }, 64],
  ])('stage bar of %j is %d', (stage, value) => {
    expect(stageProgress(stage)).toBe(value);
  });

  it('the Revenue stage bar of an eCPM of 3.20 dollars is 3.2', () => {
    const model = buildDashboardModel(
      input('merchant', { report: { rows: [{ fee_received: 3.2, quantity_show: 1000 }] } }),
    );
    expect(stageProgress(model.flow.stages[4]!)).toBe(3.2);
  });

  it.each([
    [{ rate: '72.5%', exceptions: 1 as const }, '72.5% at this step, 1 exception detected.'],
    [{ rate: '100%', exceptions: 0 as const }, '100% at this step, 0 exceptions detected.'],
  ])('hover text %j', (stage, text) => {
    expect(stageHoverText(stage)).toBe(text);
  });

  it.each([
    ['admob', 'A'],
    ['lumen-games', 'LG'],
    ['ad_unit banner top', 'AU'],
    ['applovin · Lumen Puzzle Banner', 'AL'],
    ['  ', 'M'],
    ['--', 'M'],
  ])('initials of %j are %s', (text, initials) => {
    expect(initialsOf(text)).toBe(initials);
  });

  it.each<RoleView>(['platform', 'agent', 'merchant', 'advertiser'])(
    'the %s preview is the full layout with zero figures',
    (view) => {
      const model = previewDashboardModel(view, { from: '2026-11-12', to: '2026-12-12' });
      expect(model.kpis).toHaveLength(7);
      expect(model.flow.stages).toHaveLength(5);
      expect(model.command.period).toEqual({ from: '2026-11-12', to: '2026-12-12' });
      for (const kpi of model.kpis) expect(kpi.value).toMatch(/^(\$0\.00|0|0\.0%)$/);
    },
  );
});

describe("where the cockpit's actions lead", () => {
  it.each<[string, RoleView, string | undefined]>([
    ['Approve payout', 'platform', '/withdrawal'],
    ['Review', 'platform', '/ad-units'],
    ['Review', 'merchant', '/ad-units'],
    // Agents have no ad unit page: the fill review opens the report.
    ['Review', 'agent', '/report'],
    ['Open report', 'agent', '/report'],
    ['Open report', 'advertiser', undefined],
    ['Review alerts', 'merchant', '/alerts'],
    ['Review alerts', 'advertiser', undefined],
    ['Recharge', 'advertiser', '/prepay'],
    ['View campaign', 'advertiser', '/campaigns'],
    ['Open settlement', 'platform', '/settlements'],
    ['Open balance', 'merchant', '/withdrawal'],
    ['No such action', 'platform', undefined],
  ])('%s for %s opens %s', (action, view, page) => {
    expect(actionPage(action, view)).toBe(page);
  });

  it.each<RoleView>(['platform', 'agent', 'merchant', 'advertiser'])(
    'every action the %s cockpit offers leads to a page open to it, and the menu offers only those',
    (view) => {
      const model = previewDashboardModel(view, { from: '2026-11-12', to: '2026-12-12' });
      for (const item of [...model.queue, ...model.opportunities])
        expect(item.to).toBe(actionPage(item.action, view));
      expect(model.queue.every((item) => item.to)).toBe(true);
      expect(model.menu[0]).toEqual({ key: 'refresh', label: 'Refresh data' });
      for (const item of model.menu.slice(1)) expect(item.to).toBe(actionPage(item.label, view));
      expect(model.menu.length).toBe(view === 'advertiser' ? 1 : 3);
    },
  );
});

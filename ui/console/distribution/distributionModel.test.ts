import { describe, expect, it } from 'vitest';
import type { ReportRow } from '../api/types';
import { translateText } from '../../app/i18n/translate';
import type { NormalizedReport } from '../api/normalize';
import { columnsWidth } from '../reports/reportModel';
import {
  buildRevenueShare,
  commissionMetrics,
  relationCellText,
  relationColumns,
  relationMetrics,
  RELATIONS_TABLE_ROOM,
  saleRows,
  shareParts,
} from './distributionModel';

// What the platform receives: every row carries gross and margin besides the payee amounts.
const platformRows: ReportRow[] = [
  {
    id: 'dl_1',
    payee_enterprise_id: 'ent_lumen',
    currency: 'EUR',
    network: 'admob',
    gross_revenue: '100',
    platform_margin: '20',
    amount_local: '70',
    fee_received: '70',
  },
  {
    id: 'dl_2',
    payee_enterprise_id: 'ent_northstar',
    network: 'admob',
    gross_revenue: '0',
    platform_margin: '0',
    own_override_amount: '10',
    net: '10',
  },
  { source_enterprise_id: 'ent_pixel', network: 'unity', gross_revenue: 'n/a', amount_local: '5.5' },
];

// The server's answer: a merchant's line per ad source and, above it, the agent's override on the
// same sale, both carrying the sale's gross and margin.
const sale = (merchant: string, network: string, gross: string, margin: string) => ({
  source_enterprise_id: merchant,
  network,
  report_date: '2026-12-12',
  gross_revenue: gross,
  platform_margin: margin,
});
const lumen = { payee_enterprise_id: 'ent_lumen', payee_name: 'Lumen Games', payee_role: 'merchant' };
const northstar = { payee_enterprise_id: 'ent_north', payee_name: 'Northstar', payee_role: 'agent' };
const chain: ReportRow[] = [
  { ...sale('ent_lumen', 'admob', '100', '20'), ...lumen, amount_local: '75' },
  { ...sale('ent_lumen', 'admob', '100', '20'), ...northstar, own_override_amount: '5' },
  { ...sale('ent_lumen', 'unity', '40', '8'), ...lumen, amount_local: '30' },
  { ...sale('ent_lumen', 'unity', '40', '8'), ...northstar, own_override_amount: '2' },
  {
    ...sale('ent_pixel', 'admob', '10', '2'),
    payee_enterprise_id: 'ent_pixel',
    payee_role: 'merchant',
    amount_local: '8',
  },
];

describe('revenue share', () => {
  it('gives the platform gross, commission, tiers and net', () => {
    expect(buildRevenueShare(platformRows, 'platform', { from: '2026-11-15', to: '2026-12-14' })).toEqual({
      // The days the amounts are summed over, as the server names them.
      period: { from: '2026-11-15', to: '2026-12-14' },
      currency: 'EUR',
      gross: 100,
      platformCommission: 20,
      tiers: [
        { id: 'ent_lumen', label: 'ent_lumen', amount: 70, currency: 'EUR' },
        { id: 'ent_northstar', label: 'ent_northstar', amount: 10, currency: 'USD' },
        { id: 'ent_pixel', label: 'ent_pixel', amount: 5.5, currency: 'USD' },
      ],
      partyCount: 3,
      net: 85.5,
    });
  });

  it('never gives an agent gross or commission, even when the rows carry them', () => {
    const share = buildRevenueShare(platformRows, 'agent');
    expect(share.gross).toBeUndefined();
    expect(share.platformCommission).toBeUndefined();
    expect(share.net).toBe(85.5);
  });

  it.each([
    ['platform', { gross: true, platformCommission: true, tiers: true, net: true }],
    ['agent', { gross: false, platformCommission: false, tiers: true, net: true }],
    ['merchant', { gross: false, platformCommission: false, tiers: false, net: true }],
    ['advertiser', { gross: false, platformCommission: false, tiers: false, net: true }],
  ] as const)('%s sees %j', (view, parts) => {
    expect(shareParts(view)).toEqual(parts);
  });

  it('lists eight parties of twelve, says there are twelve, while net sums all twelve', () => {
    const rows = Array.from({ length: 12 }, (_, i) => ({ amount_local: String(i + 1) }));
    const share = buildRevenueShare(rows, 'agent');
    expect(share.tiers.map((t) => t.amount)).toEqual([12, 11, 10, 9, 8, 7, 6, 5]);
    expect(share.partyCount).toBe(12);
    expect(share.net).toBe(78);
  });

  it.each([
    [{ amount_local: '3', own_override_amount: '9' }, 3],
    [{ own_override_amount: '9' }, 9],
    [{}, 0],
    [{ amount_local: 'abc' }, 0],
  ])('a row %j contributes %s', (r, amount) => {
    expect(buildRevenueShare([r], 'agent').net).toBe(amount);
  });

  it('is USD without rows', () => {
    expect(buildRevenueShare([], 'platform')).toEqual({
      period: null,
      currency: 'USD',
      gross: 0,
      platformCommission: 0,
      tiers: [],
      partyCount: 0,
      net: 0,
    });
  });

  it('counts each sale once in gross and commission, and names each party once', () => {
    const share = buildRevenueShare(chain, 'platform');
    expect([share.gross, share.platformCommission, share.net]).toEqual([150, 30, 120]);
    expect(share.tiers).toEqual([
      { id: 'ent_lumen', label: 'Lumen Games', role: 'merchant', amount: 105, currency: 'USD' },
      { id: 'ent_pixel', label: 'ent_pixel', role: 'merchant', amount: 8, currency: 'USD' },
      { id: 'ent_north', label: 'Northstar', role: 'agent', amount: 7, currency: 'USD' },
    ]);
    expect(saleRows(chain)).toHaveLength(3);
  });
});

describe('relation figures', () => {
  it('counts distinct parties and networks; rows without a party still count as records', () => {
    const rows: ReportRow[] = [
      { payee_enterprise_id: 'ent_a', network: 'admob' },
      { source_enterprise_id: 'ent_a', network: 'admob' },
      { enterprise_id: 'ent_b', network: 'unity' },
      { network: 'unity' },
    ];
    // Words are the page's own text (translated); counts are data.
    expect(relationMetrics(rows, 'agent').map((m) => [m.label, m.value, m.hint, m.valueIsText])).toEqual([
      ['可查看下级', '2', '仅下级', undefined],
      ['关系记录', '4', '用于结算复核', undefined],
      ['相关广告源', '2', '下游收益来源', undefined],
      ['审批要求', '需要', '变更上级或分成时', true],
      ['数据边界', '已限制', '同级代理不可见', true],
    ]);
  });

  it('never counts the caller among its own subordinates', () => {
    const rows: ReportRow[] = [
      { payee_enterprise_id: 'ent_lumen', source_enterprise_id: 'ent_lumen' },
      { payee_enterprise_id: 'ent_north', source_enterprise_id: 'ent_lumen' },
      { payee_enterprise_id: 'ent_pixel', source_enterprise_id: 'ent_pixel' },
      { payee_enterprise_id: 'ent_north', source_enterprise_id: 'ent_pixel' },
    ];
    expect(relationMetrics(rows, 'agent', 'ent_north')[0]?.value).toBe('2');
    expect(relationMetrics(rows, 'platform', 'ent_platform')[0]?.value).toBe('3');
  });

  it('gives 0 parties when every party id is missing', () => {
    const metrics = relationMetrics([{}, {}, { payee_enterprise_id: '' }], 'platform');
    expect(metrics[0]).toMatchObject({ value: '0', hint: '全部管理关系' });
    expect(metrics[1]?.value).toBe('3');
  });
});

describe('the relations table', () => {
  // The platform's projection of the downline, as the server answers it (agents get the last three).
  const report: NormalizedReport = {
    enterpriseId: 'ent_orvane',
    projection: { view: 'platform', columns: [] },
    rows: [],
    query: {
      groupByList: ['payee_enterprise_id', 'payee_role', 'network'],
      metrics: ['gross_revenue', 'platform_margin', 'amount_local', 'own_override_amount', 'net'],
      revenueBasis: 'estimated',
      dateRange: { from: '2026-11-15', to: '2026-12-14' },
      dateCompare: undefined,
    },
  };

  it('labels every column in both languages', () => {
    expect(relationColumns(report).map((c) => [c.key, c.label, translateText(c.label, 'en-US')])).toEqual([
      ['payee_enterprise_id', '收款方', 'Payee'],
      ['payee_role', '收款方角色', 'Payee role'],
      ['network', '广告源', 'Network'],
      ['gross_revenue', '总收入', 'Gross revenue'],
      ['platform_margin', '平台毛利', 'Platform margin'],
      ['amount_local', '本币金额', 'Local amount'],
      ['own_override_amount', '调整金额', 'Override amount'],
      ['net', '净额', 'Net'],
    ]);
  });

  it("fits the platform's eight columns in the room a 1280-px screen's window gives the table", () => {
    expect(columnsWidth(relationColumns(report))).toBeLessThanOrEqual(RELATIONS_TABLE_ROOM);
  });

  it.each([
    [
      'payee_enterprise_id',
      { payee_enterprise_id: 'ent_lumen', payee_name: 'Lumen Games' },
      'zh-CN',
      'Lumen Games',
    ],
    ['payee_enterprise_id', { payee_enterprise_id: 'ent_lumen', payee_name: ' ' }, 'zh-CN', 'ent_lumen'],
    ['payee_enterprise_id', {}, 'en-US', '--'],
    ['payee_role', { payee_role: 'merchant' }, 'zh-CN', '商户'],
    ['payee_role', { payee_role: 'agent' }, 'en-US', 'Agent'],
    // A role the vocabulary does not know is shown as it came.
    ['payee_role', { payee_role: 'reseller' }, 'zh-CN', 'reseller'],
    ['network', { network: 'admob' }, 'zh-CN', 'admob'],
    ['net', { net: '1234.5' }, 'en-US', '1,234.50'],
  ] as const)('%s of %j in %s reads %j', (key, row, language, text) => {
    expect(relationCellText(row, key, language)).toBe(text);
  });
});

describe('commission figures', () => {
  // The rows are in euros (the first row says so): the figures carry the currency, as the card does.
  it.each([
    ['platform', ['€100.00', '平台可见', 'good', undefined], ['€20.00', 'good', undefined]],
    ['agent', ['不显示', '当前视角不显示', 'neutral', true], ['不显示', 'warning', true]],
  ] as const)('%s sees gross %j and margin %j', (view, gross, margin) => {
    const metrics = commissionMetrics(platformRows, view);
    expect([metrics[0]?.value, metrics[0]?.hint, metrics[0]?.tone, metrics[0]?.valueIsText]).toEqual(gross);
    expect([metrics[2]?.value, metrics[2]?.tone, metrics[2]?.valueIsText]).toEqual(margin);
    // The share rate is a word too; the payee net a figure.
    expect(metrics[3]).toMatchObject({ value: '多级', valueIsText: true });
    expect(metrics[4]).toMatchObject({ value: 'Approve', valueIsText: true });
    expect(metrics[1]?.valueIsText).toBeUndefined();
    // Payee net reads fee_received, else net: 70 + 10 + 0.
    expect(metrics[1]).toMatchObject({ label: 'Payee net', value: '€80.00' });
  });

  it('counts each sale once in the platform gross and margin', () => {
    const metrics = commissionMetrics(chain, 'platform');
    expect([metrics[0]?.value, metrics[2]?.value]).toEqual(['$150.00', '$30.00']);
  });
});

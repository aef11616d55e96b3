import { describe, expect, it } from 'vitest';
import {
  campaignTotalSpend,
  listOf,
  normalizeAdvertiserBalance,
  normalizeColumnTemplates,
  normalizeMediationRule,
  normalizeNetworkRank,
  normalizePayeeBalance,
  normalizeReportResult,
  normalizeReportTemplates,
  normalizeWebhookDelivery,
  normalizeWebhookSubscription,
} from './normalize';

describe('report result', () => {
  it('reads the executed query, projection and rows', () => {
    // A query that is whole comes back as it was.
    const query = {
      groupByList: ['date'],
      metrics: ['fee_received'],
      revenueBasis: 'settled',
      dateRange: { from: '2026-11-01', to: '2026-12-01' },
      dateCompare: 'prev_period',
    };
    const report = normalizeReportResult({
      enterpriseId: 'e1',
      projection: { view: 'platform', columns: ['date', 'network', 7] },
      rows: [{ date: '2026-12-01', fee_received: '1.5' }, 'junk'],
      query,
    });
    expect(report).toEqual({
      projection: { view: 'platform', columns: ['date', 'network'] },
      rows: [{ date: '2026-12-01', fee_received: '1.5' }],
      enterpriseId: 'e1',
      query,
    });
  });

  it.each([
    [{ totals: { fee_received: '9.5' }, totalRows: 180 }, { fee_received: '9.5' }, 180],
    [{ totals: 'x', totalRows: '180' }, undefined, undefined],
    [{ totalRows: Number.NaN }, undefined, undefined],
  ])('reads the period totals and row count of %j', (payload, totals, totalRows) => {
    const report = normalizeReportResult(payload);
    expect(report.totals).toEqual(totals);
    expect(report.totalRows).toBe(totalRows);
  });

  it.each([null, 'text', [], {}])('gives an empty report for %j', (payload) => {
    const report = normalizeReportResult(payload);
    expect(report.rows).toEqual([]);
    expect(report.query.groupByList).toEqual([]);
    expect(report.query.dateCompare).toBeUndefined();
  });
});

describe('saved report work', () => {
  it('reads column templates with defaults and column objects', () => {
    expect(
      normalizeColumnTemplates([
        {
          id: 'ct1',
          page_code: 'revenue_detail',
          columns: [
            'date',
            { key: 'cpm' },
            { metric: 'fee_received' },
            { field: 'network' },
            { other: 1 },
            '',
          ],
          updated_at: '2026-12-01T10:00:00Z',
        },
        { columns: 'not a list' },
      ]),
    ).toEqual([
      {
        id: 'ct1',
        pageCode: 'revenue_detail',
        columns: ['date', 'cpm', 'fee_received', 'network'],
        updatedAt: '2026-12-01T10:00:00Z',
      },
      { id: 'column-template-2', pageCode: 'revenue_detail', columns: [], updatedAt: undefined },
    ]);
  });

  it.each([
    ['camel case', { groupByList: ['date', ' ', 'network'], metrics: ['cpm', 3], revenueBasis: 'settled' }],
    ['snake case', { group_by_list: ['date', ' ', 'network'], metrics: ['cpm', 3], revenueBasis: 'settled' }],
  ])('reads report templates whose filters use %s', (_case, filters) => {
    expect(normalizeReportTemplates([{ id: 'rt1', name: 'Daily revenue', filters }, { name: '  ' }])).toEqual(
      [
        {
          id: 'rt1',
          name: 'Daily revenue',
          pageCode: 'revenue_detail',
          groupByList: ['date', 'network'],
          metrics: ['cpm'],
          revenueBasis: 'settled',
          updatedAt: undefined,
        },
        {
          id: 'report-template-2',
          name: 'Untitled report',
          pageCode: 'revenue_detail',
          groupByList: [],
          metrics: [],
          revenueBasis: undefined,
          updatedAt: undefined,
        },
      ],
    );
  });
});

describe('two-name fields: the first present wins', () => {
  it.each([
    [
      'camel only',
      { currency: 'EUR', availableAmount: '12.5', pendingAmount: 3, withdrawnTotal: '1' },
      { currency: 'EUR', available: 12.5, pending: 3, withdrawnTotal: 1 },
    ],
    [
      'snake only',
      { available_amount: '7', pending_amount: 'x', withdrawn_total: null },
      { currency: undefined, available: 7, pending: 0, withdrawnTotal: 0 },
    ],
    [
      'both',
      { availableAmount: '1', available_amount: '2' },
      { currency: undefined, available: 1, pending: 0, withdrawnTotal: 0 },
    ],
  ])('payee balance, %s', (_case, balance, expected) => {
    expect(normalizePayeeBalance(balance)).toEqual(expected);
  });

  it('advertiser balance and campaign spend (total_spend read before totalSpend)', () => {
    expect(normalizeAdvertiserBalance({ currency: 'USD', available_amount: '5', spentTotal: '2' })).toEqual({
      currency: 'USD',
      available: 5,
      spentTotal: 2,
    });
    expect(campaignTotalSpend({ total_spend: '4', totalSpend: '9' })).toBe(4);
    expect(campaignTotalSpend({ totalSpend: '9' })).toBe(9);
  });

  it('mediation rule: null stays null, snake names and metadata time are read', () => {
    expect(normalizeMediationRule(null)).toBeNull();
    expect(
      normalizeMediationRule({
        enabled_networks: ['admob'],
        floor_ecpm: null,
        metadata: { updated_at: 't1' },
      }),
    ).toEqual({ enabledNetworks: ['admob'], floorEcpm: null, updatedAt: 't1' });
    expect(
      normalizeMediationRule({
        enabledNetworks: [],
        floorEcpm: '1.2',
        updatedAt: 't0',
        metadata: { updatedAt: 't1' },
      }),
    ).toEqual({ enabledNetworks: [], floorEcpm: '1.2', updatedAt: 't0' });
  });

  it.each([
    [
      { network: 'admob', ecpm: '3.1', fillRate: '0.9', score: 2 },
      { network: 'admob', ecpm: '3.1', fillRate: '0.9', score: 2 },
    ],
    [
      { network: 'meta', cpm: '2.0', rate_fill: '0.5' },
      { network: 'meta', ecpm: '2.0', fillRate: '0.5', score: 0 },
    ],
    [
      { network: 'x', estimatedEcpm: '1.0' },
      { network: 'x', ecpm: '1.0', fillRate: '', score: 0 },
    ],
  ])('network rank %j', (rank, expected) => {
    expect(normalizeNetworkRank(rank)).toEqual(expected);
  });

  it('webhooks are active when the flag is absent; deliveries are final only when success or failed', () => {
    expect(normalizeWebhookSubscription({ id: 'w', is_active: false }).isActive).toBe(false);
    expect(normalizeWebhookSubscription({ id: 'w' }).isActive).toBe(true);
    expect(normalizeWebhookDelivery({ status: 'failed', status_code: 500, attempts: '3' })).toMatchObject({
      final: true,
      statusCode: 500,
      attempts: 3,
    });
    expect(normalizeWebhookDelivery({ status: 'retrying' }).final).toBe(false);
  });

  it('a list answer that is not a list reads as empty', () => {
    expect(listOf('oops')).toEqual([]);
    expect(listOf([{ a: 1 }, null, 2])).toEqual([{ a: 1 }]);
  });
});

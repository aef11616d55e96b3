import { describe, expect, it } from 'vitest';
import type { RoleView } from '../../app/access/access';
import { dashboardReportQuery, loadDashboard, periodRange } from './dashboardLoad';

type Calls = { name: string; args: unknown[] }[];

function fakeApi(fail?: string) {
  const calls: Calls = [];
  const pending: (() => void)[] = [];
  const method =
    (name: string, answer: unknown) =>
    (...args: unknown[]) => {
      calls.push({ name, args });
      // Every answer waits until all five may have been sent, so sequential loading would stall.
      return new Promise((resolve, reject) =>
        pending.push(() => (name === fail ? reject(new Error(`${name} failed`)) : resolve(answer))),
      );
    };
  const api = {
    queryReport: method('queryReport', { rows: [{ fee_received: 1 }] }),
    listBalances: method('listBalances', [{ currency: 'EUR' }]),
    listWithdrawals: method('listWithdrawals', 'not a list'),
    listAdvertiserBalances: method('listAdvertiserBalances', [{ currency: 'USD' }]),
    listCampaigns: method('listCampaigns', [{ id: 'cmp_1' }]),
  } as unknown as Parameters<typeof loadDashboard>[0];
  const settle = async () => {
    await Promise.resolve();
    for (const release of pending.splice(0)) release();
  };
  return { api, calls, settle };
}

describe('dashboard load', () => {
  it.each<[RoleView, string[], string[], string[]]>([
    [
      'platform',
      ['network', 'ad_unit'],
      ['queryReport', 'listBalances', 'listWithdrawals'],
      [
        'gross_revenue',
        'fee_received',
        'platform_margin',
        'cpm',
        'quantity_request',
        'quantity_fill',
        'quantity_show',
        'quantity_click',
      ],
    ],
    [
      'agent',
      ['downstream_merchant'],
      ['queryReport', 'listBalances', 'listWithdrawals'],
      [
        'fee_received',
        'cpm',
        'quantity_request',
        'quantity_fill',
        'quantity_show',
        'quantity_click',
        'agent_override',
      ],
    ],
    [
      'merchant',
      ['network', 'ad_unit'],
      ['queryReport', 'listBalances', 'listWithdrawals'],
      ['fee_received', 'cpm', 'quantity_request', 'quantity_fill', 'quantity_show', 'quantity_click'],
    ],
    [
      'advertiser',
      ['network', 'ad_unit'],
      ['queryReport', 'listAdvertiserBalances', 'listCampaigns'],
      ['spend', 'cpm', 'quantity_show', 'quantity_click'],
    ],
  ])('%s sends its requests at the same time', async (view, grouping, names, metrics) => {
    const { api, calls, settle } = fakeApi();
    const loading = loadDashboard(api, view);
    expect(calls.map((call) => call.name)).toEqual(names);
    await settle();
    const loaded = await loading;
    const query = calls[0]!.args[0] as Record<string, unknown>;
    expect(query).toMatchObject({
      groupByList: grouping,
      metrics,
      revenueBasis: 'estimated',
      limit: 20,
    });
    expect(query).not.toHaveProperty('dateCompare');
    // The platform's pending figure adds up every payee's balance, so it asks for all of them.
    const balances = view === 'platform' ? 1000 : 10;
    expect(calls.slice(1).map((call) => call.args[0])).toEqual([{ limit: balances }, { limit: 20 }]);
    expect(loaded.view).toBe(view);
    expect(loaded.withdrawals).toEqual([]);
    if (view === 'advertiser') {
      expect(loaded.balances).toEqual([]);
      expect(loaded.campaigns).toEqual([{ id: 'cmp_1' }]);
    } else {
      expect(loaded.balances).toEqual([{ currency: 'EUR' }]);
      expect(loaded.advertiserBalances).toEqual([]);
    }
  });

  it('fails as a whole when one request fails', async () => {
    const { api, settle } = fakeApi('listWithdrawals');
    const loading = loadDashboard(api, 'platform');
    await settle();
    await expect(loading).rejects.toThrow('listWithdrawals failed');
  });

  it('the report covers the chosen window', async () => {
    const { api, calls, settle } = fakeApi();
    const loading = loadDashboard(api, 'merchant', 'last7');
    await settle();
    await loading;
    expect((calls[0]!.args[0] as { dateRange: unknown }).dateRange).toEqual(periodRange('last7'));
  });
});

describe('dashboard periods', () => {
  // 00:30 on 1 December at UTC+8 is still 30 November in UTC.
  const NOW = new Date('2026-11-30T16:30:00Z');
  it.each([
    ['last30', { from: '2026-11-01', to: '2026-11-30' }],
    ['today', { from: '2026-11-30', to: '2026-11-30' }],
    ['last7', { from: '2026-11-24', to: '2026-11-30' }],
    ['monthToDate', { from: '2026-11-01', to: '2026-11-30' }],
  ] as const)('%s covers %j (UTC days, both ends counted)', (period, range) => {
    expect(periodRange(period, NOW)).toEqual(range);
    expect(dashboardReportQuery('platform', NOW, period).dateRange).toEqual(range);
  });
});

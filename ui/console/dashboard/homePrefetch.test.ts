import { describe, expect, it } from 'vitest';
import type { RoleView } from '../../app/access/access';
import type { DashboardApi } from './dashboardLoad';
import { PREFETCH_MAX_AGE_MS, prefetchHome, takePrefetchedHome } from './homePrefetch';

function fakeApi(fail = false) {
  const calls: string[] = [];
  const answer = (name: string, value: unknown) => async () => {
    calls.push(name);
    if (fail) throw new Error(`${name} refused`);
    return value;
  };
  const api = {
    queryReport: answer('queryReport', { rows: [{ fee_received: 1 }] }),
    listBalances: answer('listBalances', []),
    listWithdrawals: answer('listWithdrawals', []),
    listAdvertiserBalances: answer('listAdvertiserBalances', []),
    listCampaigns: answer('listCampaigns', []),
  } as unknown as DashboardApi;
  return { api, calls };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('the home page fetched ahead', () => {
  it('is handed over once: the load on its way, then nothing', async () => {
    const { api, calls } = fakeApi();
    prefetchHome(api, 'merchant', () => true, 1000);
    expect(calls).toContain('queryReport');
    const taken = takePrefetchedHome('merchant', 1001);
    expect(taken && 'promise' in taken).toBe(true);
    expect(takePrefetchedHome('merchant', 1002)).toBeNull();
  });

  it('is handed over as figures once they are in', async () => {
    prefetchHome(fakeApi().api, 'platform', () => true, 1000);
    await settle();
    const taken = takePrefetchedHome('platform', 2000);
    expect(taken && 'value' in taken && taken.value.view).toBe('platform');
  });

  it.each<[string, RoleView, () => boolean, number, boolean]>([
    ['another view', 'agent', () => true, 2000, false],
    ['another user signed in since', 'merchant', () => false, 2000, false],
    ['too old', 'merchant', () => true, 1000 + PREFETCH_MAX_AGE_MS + 1, false],
    ['a failed load (the page asks again)', 'merchant', () => true, 2000, true],
  ])('is not handed over for %s', async (_, view, sameUser, at, fail) => {
    prefetchHome(fakeApi(fail).api, 'merchant', sameUser, 1000);
    await settle();
    expect(takePrefetchedHome(view, at)).toBeNull();
  });
});

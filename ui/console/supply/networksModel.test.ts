import { describe, expect, it } from 'vitest';
import type { NetworkDescriptor } from '../api/types';
import { currencyText, networkRow, placementsText, registryMetrics } from './networksModel';

const ADMOB: NetworkDescriptor = {
  network: 'admob',
  authType: 'oauth',
  supportedPlacements: ['banner', 'interstitial', 'rewarded', 'native', 'splash'],
  supportedCurrencies: ['USD', 'EUR'],
  credentialSchema: [
    { fieldCode: 'publisherId', label: 'Publisher ID', type: 'text', required: true },
    { fieldCode: 'oauth', label: 'Google 授权', type: 'oauth', required: false },
  ],
  revenueGranularity: 'app-daily',
};
const UNITY: NetworkDescriptor = {
  network: 'unity',
  authType: 'api_key',
  supportedPlacements: ['rewarded', 'banner'],
  supportedCurrencies: ['USD'],
  credentialSchema: [{ fieldCode: 'apiKey', label: 'API Key', type: 'password', required: true }],
};
const BARE: NetworkDescriptor = { network: 'bare' };

describe('registry rows', () => {
  it.each([
    [ADMOB, 'app-daily', ['banner', 'interstitial', 'rewarded', 'native'], 2, 1, 'USD, EUR'],
    [UNITY, 'account-daily', ['rewarded', 'banner'], 1, 1, 'USD'],
    [BARE, 'account-daily', [], 0, 0, 'USD'],
    [{ ...BARE, revenueGranularity: '  ' }, 'account-daily', [], 0, 0, 'USD'],
  ])('%j', (network, granularity, chips, fields, required, currencies) => {
    const row = networkRow(network);
    expect(row.granularity).toBe(granularity);
    expect(row.placementChips).toEqual(chips);
    expect([row.fieldCount, row.requiredCount]).toEqual([fields, required]);
    expect(currencyText(row)).toBe(currencies);
  });

  it('card placements join with a slash, or say there are none', () => {
    expect(placementsText(networkRow(UNITY))).toBe('rewarded / banner');
    expect(placementsText(networkRow(BARE))).toBe('暂无广告位');
  });

  it('tolerates members of the wrong type', () => {
    const row = networkRow({
      network: 7,
      supportedPlacements: 'banner',
      credentialSchema: [null, 3],
    } as unknown as NetworkDescriptor);
    expect(row).toMatchObject({ network: '--', authType: '--', placements: [], fieldCount: 0 });
  });
});

describe('registry metrics', () => {
  it('counts ad sources, auth kinds and distinct placements and currencies', () => {
    const items = registryMetrics([ADMOB, UNITY, BARE].map(networkRow));
    expect(items.map((item) => [item.label, item.value, item.tone])).toEqual([
      ['广告源', '3', 'good'],
      ['开放授权', '1', undefined],
      ['密钥授权', '1', undefined],
      ['广告位形式', '5', undefined],
      ['结算币种', '2', undefined],
    ]);
  });

  it('warns when there is no ad source', () => {
    expect(registryMetrics([])[0]).toMatchObject({ value: '0', tone: 'warning', hint: '已接入来源' });
  });
});

import { describe, expect, it, vi } from 'vitest';
import {
  checkForUpdate,
  fetchReleaseTrain,
  launcherUpgradeUrl,
  parseVersion,
  productComponent,
  releaseTrainUrl,
  upgradeTier,
  type TrainComponent,
} from './updateModel';

describe('parseVersion', () => {
  it.each([
    ['1.2.3', [1, 2, 3]],
    ['v1.2.3+build.5', [1, 2, 3]],
    ['2.0.0-beta.1', [2, 0, 0]],
    ['release 10.4', [10, 4, 0]],
    ['7', [7, 0, 0]],
    ['1.x.3', [1, 0, 3]],
    ['1.2.3.4', [1, 2, 3]],
    ['no digits', [0, 0, 0]],
    ['', [0, 0, 0]],
    [null, [0, 0, 0]],
    [undefined, [0, 0, 0]],
  ])('%j → %j', (text, version) => expect(parseVersion(text)).toEqual(version));
});

describe('upgradeTier', () => {
  const c = (version: string, extra: Partial<TrainComponent> = {}): TrainComponent => ({
    component: 'monetization',
    version,
    ...extra,
  });
  it.each([
    ['1.2.3', c('v1.2.3+build.5'), 'uptodate'],
    ['1.3.0', c('1.2.9', { enforcement: 'forced' }), 'uptodate'],
    ['2.0.0-beta.1', c('2.0.0'), 'uptodate'],
    ['1.2.0', c('1.3.0', { minVersion: '1.2.1' }), 'forced'],
    ['1.2.1', c('1.3.0', { minVersion: '1.2.1' }), 'optional'],
    ['1.2.0', c('1.3.0', { enforcement: 'forced' }), 'forced'],
    ['1.2.0', c('1.3.0', { enforcement: 'recommended' }), 'recommended'],
    ['1.2.0', c('1.10.0', { enforcement: 'other' }), 'optional'],
    ['1.9.0', c('1.10.0'), 'optional'],
    [null, c('1.0.0', { enforcement: 'forced' }), 'forced'],
    [null, c('1.0.0', { enforcement: 'recommended', minVersion: '9.0.0' }), 'optional'],
    ['', c('1.0.0'), 'optional'],
  ])('installed %j against %j → %s', (installed, component, tier) => {
    expect(upgradeTier(installed, component)).toBe(tier);
  });
});

describe('the train and the link', () => {
  it.each([
    [
      'http://localhost:4200/api/v1',
      'http://localhost:4200/api/v1/platform/release-train/current?channel=stable',
    ],
    [
      'https://api.example/api/v1/',
      'https://api.example/api/v1/platform/release-train/current?channel=stable',
    ],
    ['https://api.example', 'https://api.example/api/v1/platform/release-train/current?channel=stable'],
    [undefined, 'http://localhost:4200/api/v1/platform/release-train/current?channel=stable'],
  ])('%s', (base, url) => expect(releaseTrainUrl(base, 'stable')).toBe(url));

  it('encodes the channel and the product id', () => {
    expect(releaseTrainUrl('https://a', 'beta&x=1')).toBe(
      'https://a/api/v1/platform/release-train/current?channel=beta%26x%3D1',
    );
    expect(launcherUpgradeUrl('monetization')).toBe('orvane-launcher://product/monetization?action=upgrade');
    expect(launcherUpgradeUrl('a/b?c')).toBe('orvane-launcher://product/a%2Fb%3Fc?action=upgrade');
  });

  it('sends only the bearer token, without cookies, and fails with the status', async () => {
    const fetchImpl = vi.fn(async () => new Response('{}', { status: 503 }));
    await expect(fetchReleaseTrain('https://a/api/v1', 'tok', 'stable', fetchImpl)).rejects.toThrow(
      'release-train 503',
    );
    const [, init] = fetchImpl.mock.calls[0] as unknown as [string, RequestInit];
    expect(init.headers).toEqual({ Authorization: 'Bearer tok' });
    expect(init.credentials).toBe('omit');
  });

  it.each([
    [{ components: [{ component: 'monetization', componentType: 'service', version: '9' }] }, null],
    [
      {
        components: [
          { component: 'other', version: '9' },
          { component: 'monetization', version: '2' },
        ],
      },
      '2',
    ],
    [
      {
        components: [
          { component: 'monetization', componentType: 'service', version: '9' },
          { component: 'monetization', componentType: 'desktop', version: '3' },
        ],
      },
      '3',
    ],
    [{ components: 'x' }, null],
    [null, null],
  ])('productComponent of %j', (train, version) => {
    expect(productComponent(train, 'monetization')?.version ?? null).toBe(version);
  });
});

describe('one check', () => {
  const train = (components: unknown[]) => async () =>
    new Response(JSON.stringify({ train: 'stable-7', components }));
  const base = {
    productId: 'monetization',
    apiBase: 'http://api.test/api/v1',
    channel: 'stable',
    getAccessToken: () => 'tok',
    installedVersion: async () => '1.2.0',
  };
  it.each([
    [
      'a newer forced version',
      train([{ component: 'monetization', version: '1.3.0', minVersion: '1.2.1' }]),
      { tier: 'forced', version: '1.3.0', train: 'stable-7' },
    ],
    [
      'a recommended one',
      train([{ component: 'monetization', version: '1.3.0', enforcement: 'recommended' }]),
      { tier: 'recommended', version: '1.3.0', train: 'stable-7' },
    ],
    ['up to date', train([{ component: 'monetization', version: '1.2.0' }]), null],
    [
      'only a service component: keep the badge',
      train([{ component: 'monetization', componentType: 'service', version: '9.0.0' }]),
      undefined,
    ],
    ['a 503', async () => new Response('', { status: 503 }), null],
    ['an unreadable body', async () => new Response('<html>'), null],
  ])('%s', async (_name, fetchImpl, expected) => {
    expect(await checkForUpdate({ ...base, fetchImpl: fetchImpl as typeof fetch })).toEqual(expected);
  });

  it('keeps the badge without a token and hides it when the version query fails', async () => {
    const fetchImpl = vi.fn(train([{ component: 'monetization', version: '9.0.0' }]));
    expect(
      await checkForUpdate({ ...base, getAccessToken: () => null, fetchImpl: fetchImpl as typeof fetch }),
    ).toBeUndefined();
    expect(fetchImpl).not.toHaveBeenCalled();
    const failing = { ...base, installedVersion: async () => Promise.reject(new Error('no host')) };
    expect(await checkForUpdate({ ...failing, fetchImpl: fetchImpl as typeof fetch })).toBeNull();
  });
});

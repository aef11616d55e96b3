import { describe, expect, it } from 'vitest';
import {
  aggregatorBody,
  aggregatorErrors,
  defaultSettingsForm,
  isHttpsUrl,
  ownerLabel,
  ownerTypeOf,
  routeBody,
  routeErrors,
  routeRows,
  settingsMetrics,
  withoutSecrets,
  type SettingsForm,
} from './settingsModel';

function form(changes: Partial<SettingsForm> = {}): SettingsForm {
  return { ...defaultSettingsForm(), ...changes };
}

describe('owner type', () => {
  it.each([
    ['platform', 'platform'],
    ['Platform', 'enterprise'],
    [' platform', 'enterprise'],
    ['enterprise', 'enterprise'],
    ['', 'enterprise'],
  ])('%j selects %s', (text, owner) => expect(ownerTypeOf(text)).toBe(owner));

  it.each([
    ['platform', '平台默认授权'],
    ['enterprise', '商户单独授权'],
    ['agency', 'agency'],
  ])('%s is labelled %s', (owner, label) => expect(ownerLabel(owner)).toBe(label));
});

describe('route validation and body', () => {
  it.each<[string, Partial<SettingsForm>, string[]]>([
    ['defaults (no credential ref)', {}, ['Credential ref is required']],
    [
      'blank network first',
      { routeNetwork: ' ', credentialRef: '' },
      ['Network is required', 'Credential ref is required'],
    ],
    ['complete', { credentialRef: 'vault://v1' }, []],
  ])('%s', (_case, changes, errors) => expect(routeErrors(form(changes))).toEqual(errors));

  it('trims and leaves blank optional members out', () => {
    const body = routeBody(
      form({
        credentialRef: ' vault://v1 ',
        provider: ' ',
        mode: 'oauth ',
        credType: '',
        apiVersion: ' v2 ',
      }),
    );
    expect(body).toEqual({
      ownerType: 'enterprise',
      network: 'adsense',
      credentialRef: 'vault://v1',
      mode: 'oauth',
      apiVersion: 'v2',
      enabled: true,
    });
    expect(Object.keys(body)).not.toContain('provider');
  });
});

describe('aggregator validation and body', () => {
  const ready: Partial<SettingsForm> = { apiKey: 'k', reportEndpoint: 'https://agg.example/report' };

  it.each<[string, Partial<SettingsForm>, string[]]>([
    ['defaults', {}, ['API key is required', 'HTTPS report endpoint is required']],
    [
      'all blank',
      { aggregatorNetwork: '', apiKey: ' ' },
      ['Network is required', 'API key is required', 'HTTPS report endpoint is required'],
    ],
    [
      'http endpoint',
      { apiKey: 'k', reportEndpoint: 'http://agg.example/report' },
      ['HTTPS report endpoint is required'],
    ],
    [
      'not a URL',
      { apiKey: 'k', reportEndpoint: 'agg.example/report' },
      ['HTTPS report endpoint is required'],
    ],
    ['relative path', { apiKey: 'k', reportEndpoint: '/report' }, ['HTTPS report endpoint is required']],
    [
      'javascript scheme',
      { apiKey: 'k', reportEndpoint: 'javascript:alert(1)' },
      ['HTTPS report endpoint is required'],
    ],
    ['complete', ready, []],
  ])('%s', (_case, changes, errors) => expect(aggregatorErrors(form(changes))).toEqual(errors));

  it.each([
    ['https://a.example', true],
    [' HTTPS://A.example/x?y ', true],
    ['http://a.example', false],
    ['ftp://a.example', false],
    ['', false],
  ])('isHttpsUrl(%j) is %s', (text, ok) => expect(isHttpsUrl(text)).toBe(ok));

  it('sends no apiSecret without a secret and no apiVersion when blank', () => {
    const body = aggregatorBody(form({ ...ready, apiSecret: '  ', apiVersion: ' ' }));
    expect(body).toEqual({
      ownerType: 'enterprise',
      network: 'aggregator_x',
      apiKey: 'k',
      enabled: true,
      reportEndpoint: 'https://agg.example/report',
    });
  });

  it('carries the trimmed secret, account and version when given', () => {
    const body = aggregatorBody(
      form({
        ...ready,
        apiKey: ' k ',
        apiSecret: ' s ',
        externalAccountId: ' acc ',
        apiVersion: 'v3',
        ownerText: 'platform',
        enabled: false,
      }),
    );
    expect(body).toEqual({
      ownerType: 'platform',
      network: 'aggregator_x',
      apiKey: 'k',
      apiSecret: 's',
      externalAccountId: 'acc',
      apiVersion: 'v3',
      enabled: false,
      reportEndpoint: 'https://agg.example/report',
    });
  });

  it('forgets the secrets and keeps the rest', () => {
    const cleared = withoutSecrets(form({ ...ready, apiSecret: 's', apiVersion: 'v3' }));
    expect(cleared).toMatchObject({ apiKey: '', apiSecret: '', reportEndpoint: '', apiVersion: 'v3' });
  });
});

describe('route list', () => {
  it('fills missing or blank fields with their defaults', () => {
    const rows = routeRows([
      {
        id: 'ints_1',
        owner_type: 'platform',
        network: 'admob',
        credential_ref: 'vault://v',
        provider: 'google',
        mode: 'oauth',
        cred_type: 'oauth2',
      },
      { id: ' ', network: '', credentialRef: '', enabled: false },
    ]);
    expect(rows).toEqual([
      {
        id: 'ints_1',
        ownerType: 'platform',
        network: 'admob',
        credentialRef: 'vault://v',
        provider: 'google',
        mode: 'oauth',
        credType: 'oauth2',
        enabled: true,
      },
      {
        id: 'setting-2',
        ownerType: 'enterprise',
        network: 'unknown',
        credentialRef: '--',
        provider: '--',
        mode: '--',
        credType: '--',
        enabled: false,
      },
    ]);
    expect(settingsMetrics(rows).map((item) => [item.label, item.value, item.tone ?? ''])).toEqual([
      ['授权连接', '2', ''],
      ['可拉取收益', '1', 'good'],
      ['平台默认', '1', ''],
      ['商户', '1', ''],
      ['广告源', '2', ''],
    ]);
  });

  it('warns when no route may fetch revenue', () => {
    expect(settingsMetrics(routeRows([{ enabled: false }]))[1]).toMatchObject({
      value: '0',
      tone: 'warning',
    });
  });
});

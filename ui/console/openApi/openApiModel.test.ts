import { describe, expect, it } from 'vitest';
import {
  apiKeysOf,
  defaultKeyForm,
  defaultWebhookForm,
  deliveriesOf,
  issuedKeyOf,
  keyBody,
  keyProblems,
  keyStatus,
  keyStatusColor,
  openApiMetrics,
  webhookBody,
  webhookProblems,
  webhookFormOf,
  webhooksOf,
  type KeyForm,
  type WebhookForm,
} from './openApiModel';

const NOW = new Date('2026-12-13T12:00:00Z');

describe('key status', () => {
  it.each<[string, Record<string, unknown>, string]>([
    ['no times', { status: 'active' }, 'active'],
    ['a revoked time', { revokedAt: '2026-12-01T00:00:00Z', status: 'active' }, 'revoked'],
    ['a snake-case revoked time', { revoked_at: '2026-12-01T00:00:00Z' }, 'revoked'],
    ['the server saying revoked', { status: 'revoked', expiresAt: '2099-01-01T00:00:00Z' }, 'revoked'],
    [
      'revoked and past expiry',
      { revokedAt: '2026-01-01T00:00:00Z', expiresAt: '2026-02-01T00:00:00Z' },
      'revoked',
    ],
    [
      'an expiry in the past, server says active',
      { status: 'active', expiresAt: '2026-12-13T11:59:59Z' },
      'expired',
    ],
    ['a snake-case expiry in the past', { expires_at: '2020-01-01' }, 'expired'],
    ['an expiry in the future', { status: 'expired', expiresAt: '2026-12-14T00:00:00Z' }, 'active'],
    ['an expiry that is not a date', { expiresAt: 'next year' }, 'active'],
    ['a blank revoked time', { revokedAt: ' ' }, 'active'],
  ])('%s → %s', (_case, key, status) => {
    expect(keyStatus(key, NOW)).toBe(status);
  });

  it('colours active green, expired amber and revoked red', () => {
    expect(['active', 'expired', 'revoked'].map((s) => keyStatusColor(s as 'active'))).toEqual([
      'success',
      'warning',
      'danger',
    ]);
  });

  it('shows keys with their defaults', () => {
    expect(
      apiKeysOf(
        [{ scopes: ['a', ' ', 3] }, { id: 'k', name: 'BI', key_prefix: 'ovk_12', created_at: 'x' }],
        NOW,
      ),
    ).toEqual([
      {
        id: 'key-1',
        name: 'Unnamed key',
        keyPrefix: '--',
        scopes: ['a'],
        status: 'active',
        expiresAt: undefined,
        createdAt: undefined,
      },
      {
        id: 'k',
        name: 'BI',
        keyPrefix: 'ovk_12',
        scopes: [],
        status: 'active',
        expiresAt: undefined,
        createdAt: 'x',
      },
    ]);
  });
});

describe('webhooks and deliveries', () => {
  it('reads the active flag under either name, active when absent', () => {
    const hooks = webhooksOf([
      { url: 'https://a.example/h' },
      { id: 'w2', is_active: false, events: ['x', ''] },
      { isActive: true, is_active: false },
    ]);
    expect(hooks.map((h) => [h.id, h.url, h.isActive, h.status, h.events])).toEqual([
      ['webhook-1', 'https://a.example/h', true, 'active', []],
      ['w2', '--', false, 'disabled', ['x']],
      ['webhook-3', '--', true, 'active', []],
    ]);
  });

  it('shows deliveries with 0 attempts and no code when the server leaves them out', () => {
    const [bare, full] = deliveriesOf([
      {},
      { id: 'd', event: 'e', status: 'failed', attempts: '3', status_code: 500, created_at: 't' },
    ]);
    expect(bare).toEqual({
      id: 'delivery-1',
      event: '--',
      status: 'unknown',
      attempts: 0,
      statusCode: undefined,
      createdAt: undefined,
    });
    expect(full).toEqual({
      id: 'd',
      event: 'e',
      status: 'failed',
      attempts: 3,
      statusCode: 500,
      createdAt: 't',
    });
  });
});

describe('key form', () => {
  const form = (changes: Partial<KeyForm>): KeyForm => ({ ...defaultKeyForm(), ...changes });

  it.each<[string, Partial<KeyForm>, string[]]>([
    ['defaults', {}, []],
    ['a blank name', { name: '  ' }, ['Name is required']],
    ['only separators as scopes', { scopesText: ' ,, ' }, ['At least one scope is required']],
    ['both', { name: '', scopesText: '' }, ['Name is required', 'At least one scope is required']],
  ])('%s', (_case, changes, errors) => {
    expect(keyProblems(form(changes)).map((p) => p.message)).toEqual(errors);
  });

  it('saves each scope once and sends the expiry only when given', () => {
    expect(keyBody(form({ name: ' BI ', scopesText: 'a:read, b:read a:read,b:read' }))).toEqual({
      name: 'BI',
      scopes: ['a:read', 'b:read'],
    });
    expect(keyBody(form({ expiresText: ' 2026-12-31T00:00:00.000Z ' }))).toEqual({
      name: 'Reporting key',
      scopes: ['monetization:revenue:read'],
      expiresAt: '2026-12-31T00:00:00.000Z',
    });
  });

  it.each<[unknown, string | undefined]>([
    [{ id: 'k', apiKey: 'ovk_abc' }, 'ovk_abc'],
    [{ api_key: 'ovk_def' }, 'ovk_def'],
    [{ id: 'k' }, undefined],
    [{ apiKey: '  ' }, undefined],
    [null, undefined],
    ['ovk_text', undefined],
  ])('the issued key of %j is %j', (answer, key) => {
    expect(issuedKeyOf(answer)).toBe(key);
  });
});

describe('webhook form', () => {
  const form = (changes: Partial<WebhookForm>): WebhookForm => ({ ...defaultWebhookForm(), ...changes });

  it.each<[string, Partial<WebhookForm>, string[]]>([
    ['https', { url: ' https://hooks.example/a ' }, []],
    ['http', { url: 'http://127.0.0.1:9/a' }, []],
    ['empty', { url: '' }, ['Webhook URL must start with http:// or https://']],
    ['ftp', { url: 'ftp://files.example/a' }, ['Webhook URL must start with http:// or https://']],
    [
      'upper case scheme',
      { url: 'HTTPS://hooks.example' },
      ['Webhook URL must start with http:// or https://'],
    ],
    [
      'no events',
      { url: 'javascript:alert(1)', eventsText: ' , ' },
      ['Webhook URL must start with http:// or https://', 'At least one event is required'],
    ],
  ])('%s', (_case, changes, errors) => {
    expect(webhookProblems(form(changes)).map((p) => p.message)).toEqual(errors);
  });

  it('leaves a blank secret out and splits the events once each', () => {
    expect(
      webhookBody(form({ url: ' https://h.example ', eventsText: 'a, b a', secret: '  ', isActive: false })),
    ).toEqual({
      url: 'https://h.example',
      events: ['a', 'b'],
      isActive: false,
    });
    expect(webhookBody(form({ url: 'https://h.example', secret: ' s3cret ' }))).toMatchObject({
      secret: 's3cret',
    });
  });

  it('loads a webhook for editing without its secret', () => {
    const [hook] = webhooksOf([{ id: 'w1', url: 'https://h.example', events: ['a', 'b'], isActive: false }]);
    expect(webhookFormOf(hook!)).toEqual({
      url: 'https://h.example',
      eventsText: 'a, b',
      secret: '',
      isActive: false,
      editingId: 'w1',
    });
  });
});

describe('figures', () => {
  it('counts active webhooks over all and says when a webhook is chosen', () => {
    const keys = apiKeysOf([{}, {}], NOW);
    const hooks = webhooksOf([{}, { isActive: false }]);
    expect(openApiMetrics(keys, hooks, 0, false)).toEqual([
      { label: '访问凭证', value: '2', hint: 'API Key' },
      { label: '通知地址', value: '1/2', hint: '有效地址', tone: 'good' },
      { label: '投递记录', value: '0', hint: '选择通知地址' },
      // A word, marked as one: an en-US screen showed 受限 among the figures.
      { label: '写入权限', value: '受限', valueIsText: true, hint: '仅开放已授权操作', tone: 'warning' },
    ]);
    const none = openApiMetrics([], webhooksOf([{ is_active: false }]), 7, true);
    expect(none[1]).toMatchObject({ value: '0/1', tone: 'warning' });
    expect(none[2]).toMatchObject({ value: '7', hint: '已选择通知地址' });
  });
});

import { describe, expect, it } from 'vitest';
import { translateText } from '../../app/i18n/translate';
import { alertRulesOf } from '../alerts/alertsModel';
import { apiKeysOf, webhooksOf } from '../openApi/openApiModel';
import { IDENTITY_RESET, PAYOUT_RECORD } from './auditSamples';
import {
  NO_AUDIT_FILTER,
  auditActionLabel,
  auditCsvFileName,
  auditExportParams,
  auditFilterError,
  auditFilterOptions,
  auditMetrics,
  auditParams,
  auditRecords,
  auditResourceLabel,
  auditSourceLabel,
  evidenceEntries,
  evidencePacket,
  exportLine,
  timeOf,
  type AuditInput,
} from './auditModel';

const R = '2026-12-01T09:00:00Z';
const A = '2026-12-02T09:00:00Z';
const P = '2026-12-03T09:00:00Z';
const NOW = new Date('2026-12-13T12:00:00Z');

function input(changes: Partial<AuditInput> = {}): AuditInput {
  return { audit: { data: [], total: 0 }, withdrawals: [], keys: [], webhooks: [], rules: [], ...changes };
}

// [what is labelled, its labeller, [value, label] cases]
const LABELS: [string, (value: unknown) => string, [unknown, string][]][] = [
  [
    'source',
    auditSourceLabel,
    [
      ['enterprise', '核心审计'],
      ['openclaw-runtime', 'AI 执行'],
      ['chatwoot', '客服系统'],
      ['logto', '身份系统'],
      ['billing-bridge', 'billing-bridge'],
      ['constructor', 'constructor'],
    ],
  ],
  [
    'action',
    auditActionLabel,
    [
      ['withdrawal.approve', '提现审批'],
      ['withdrawal.pay', '提现付款'],
      ['withdrawal.request', '提现申请'],
      ['mon.placement.optimize', '广告位优化建议'],
      ['open_api_key.revoke', '停用 API Key'],
      ['user.sign_in', '用户登录'],
      // An action the page has no words for: its code, spaced out.
      ['user.sign-in', 'user sign in'],
      ['open_api_key.rotate', 'open api key rotate'],
    ],
  ],
  [
    'resource',
    auditResourceLabel,
    [
      ['mon_withdrawals', '提现记录'],
      ['mon_ad_units', '广告位'],
      ['mon_open_api_keys', '开放 API key'],
      ['mon_webhook_subscriptions', '系统通知地址'],
      [undefined, '审计记录'],
      ['', '审计记录'],
      ['users', 'users'],
    ],
  ],
];

describe.each(LABELS)('%s labels', (_kind, label, cases) => {
  it.each(cases)('%s → %s', (value, text) => {
    expect(label(value)).toBe(text);
  });
});

describe('cells that hold data, in en-US', () => {
  // The record, detail and status cells are kept from the in-place translator (they hold ids, names
  // and URLs): the page's own words in them come in English, the server's data as it came.
  const everything = input({
    audit: {
      data: [
        IDENTITY_RESET,
        PAYOUT_RECORD,
        { id: 'a3', source: 'chatwoot', action: 'conversation.assign', resourceType: 'conversations' },
      ],
      total: 3,
    },
    withdrawals: [{ id: 'w1', amount: '5', currency: 'USD', payeeEnterpriseId: 'ent_lumen', status: 'paid' }],
    keys: apiKeysOf([{ id: 'k1', name: 'CI 冒烟', keyPrefix: 'ovk_1' }], NOW),
    webhooks: webhooksOf([{ id: 'h1', url: 'https://a.example', isActive: false }]),
    rules: alertRulesOf([{ id: 'r1', metric: 'gross_revenue', windowSpec: '7d' }]),
  });
  const HAN = /[\u3400-\u9fff]/;

  it.each([
    ['the timeline', evidenceEntries(everything, 'en-US')],
    ['the record table', auditRecords(everything, 'en-US')],
  ])('%s', (_case, entries) => {
    const cells = entries.flatMap((e) => [e.record, e.detail.replace('CI 冒烟', ''), e.status]);
    expect(cells.filter((cell) => HAN.test(cell))).toEqual([]);
  });

  it("names records and sources in English, and keeps the server's own names", () => {
    const [reset, payout, chat] = auditRecords(everything, 'en-US');
    expect([reset?.record, reset?.status]).toEqual(['Audit rows', 'Identity system']);
    expect([payout?.record, payout?.detail, payout?.status]).toEqual([
      'Withdrawal records',
      'Withdrawal records / wd_1',
      'Core audit',
    ]);
    expect([chat?.record, chat?.status]).toEqual(['conversations', 'Support system']);
    // zh-CN stays as it was.
    expect(auditRecords(everything, 'zh-CN')[1]?.detail).toBe('提现记录 / wd_1');
  });
});

describe('actions the page has no words for', () => {
  // Such an action is the server's code: the in-place translator turned "open api key revoke" into
  // "未处理 api key revoke" and "ad unit create" into "广告位 create".
  it.each([
    ['open_api_key.rotate', true, 'open api key rotate'],
    ['ad_unit.archive', true, 'ad unit archive'],
    ['open_api_key.revoke', false, 'Revoke API key'],
    ['ad_unit.create', false, 'Create ad unit'],
    ['sso.connector_update', false, 'Update SSO connector'],
    ['withdrawal.pay', false, 'Withdrawal payment'],
  ])('%s: data %s, in en-US "%s"', (action, data, english) => {
    const [entry] = auditRecords(input({ audit: { data: [{ id: 'a', source: 'enterprise', action }] } }));
    expect(entry?.actionIsData ?? false).toBe(data);
    expect(data ? entry?.action : translateText(entry?.action ?? '', 'en-US')).toBe(english);
  });
});

describe('evidence entries', () => {
  it('builds an audit row of an unlisted identity action with the warning tone', () => {
    const [entry] = evidenceEntries(
      input({
        audit: {
          data: [IDENTITY_RESET],
        },
      }),
    );
    expect(entry).toMatchObject({
      family: '身份系统',
      action: 'user password reset',
      title: 'user password reset',
      record: '审计记录',
      object: 'x@y.example',
      detail: '身份系统',
      status: '身份系统',
      at: '2026-12-05T10:42:00Z',
      tone: 'warning',
    });
  });

  it('names an enterprise row by its resource, in the success tone', () => {
    const [entry] = evidenceEntries(
      input({
        audit: {
          data: [PAYOUT_RECORD],
        },
      }),
    );
    expect(entry).toMatchObject({
      object: 'wd_1',
      detail: '提现记录 / wd_1',
      title: '提现付款',
      at: undefined, // no time: never the row's id
      tone: 'success',
    });
  });

  it.each<[string, Record<string, unknown>, Record<string, string | undefined>]>([
    [
      'paid',
      {
        id: 'w1',
        amount: '120.5',
        currency: 'USD',
        payeeEnterpriseId: 'ent_lumen',
        status: 'paid',
        requestedAt: R,
        approvedAt: A,
        paidAt: P,
      },
      { action: '付款', title: '提现已付款', at: P, tone: 'success', status: '已付款' },
    ],
    [
      'approved',
      { id: 'w2', status: 'approved', requestedAt: R, approvedAt: A },
      { action: '通过', title: '提现已通过', at: A },
    ],
    [
      'requested',
      { id: 'w3', status: 'requested', requestedAt: R },
      { action: '创建', at: R, tone: 'warning' },
    ],
    [
      'rejected, no times',
      { id: 'w4', status: 'rejected' },
      { action: '更新', title: '提现已拒绝', at: undefined, tone: 'danger' },
    ],
  ])('a %s withdrawal', (_case, row, expected) => {
    const [entry] = evidenceEntries(input({ withdrawals: [row] }));
    expect(entry).toMatchObject({ family: '提现结算', record: '提现申请', ...expected });
  });

  it('writes the amount with two decimals, the currency and the payee', () => {
    const [entry] = evidenceEntries(
      input({ withdrawals: [{ amount: '120.5', currency: 'USD', payeeEnterpriseId: 'ent_lumen' }] }),
    );
    expect(entry?.detail).toBe(
      `${(120.5).toLocaleString(undefined, { minimumFractionDigits: 2 })} USD / ent_lumen`,
    );
    expect(entry?.object).toBe('ent_lumen');
  });

  it('reads keys as the key page does: an expired key reads expired even when the server says active', () => {
    const keys = apiKeysOf(
      [
        {
          id: 'k1',
          name: 'BI',
          keyPrefix: 'ovk_1',
          scopes: ['a', 'b'],
          status: 'active',
          expiresAt: '2020-01-01T00:00:00Z',
        },
        { id: 'k2', name: 'Old', keyPrefix: 'ovk_2', revokedAt: 'x' },
        { id: 'k3', name: 'New', keyPrefix: 'ovk_3' },
      ],
      NOW,
    );
    const entries = evidenceEntries(input({ keys }));
    // No key holds a time of its own here: the expiry and the prefix are not when anything happened.
    expect(entries.map((e) => [e.action, e.title, e.detail, e.at, e.tone])).toEqual([
      ['过期', 'API Key 已过期', 'BI / a, b', undefined, 'warning'],
      ['停用', 'API Key 已停用', 'Old / 未设置权限', undefined, 'danger'],
      ['创建', 'API Key 有效', 'New / 未设置权限', undefined, 'success'],
    ]);
  });

  it('builds webhook and rule entries', () => {
    const webhooks = webhooksOf([
      {
        id: 'h1',
        url: 'https://a.example',
        events: ['x'],
        updatedAt: 'u',
        createdAt: '2026-12-01T00:00:00Z',
      },
      { id: 'h2', url: 'https://b.example', isActive: false, createdAt: '2026-12-03T00:00:00Z' },
    ]);
    const rules = alertRulesOf([
      { id: 'r1', metric: 'gross_revenue', windowSpec: '7d' },
      { id: 'r2', metric: 'odd_metric', enabled: false },
    ]);
    const entries = evidenceEntries(input({ webhooks, rules }));
    expect(
      entries.map((e) => [e.family, e.action, e.object, e.title, e.detail, e.status, e.at, e.tone]),
    ).toEqual([
      // Newest first; an update time that is not a time falls back to the creation time.
      [
        '系统通知',
        '停用',
        'https://b.example',
        '通知地址已停用',
        'https://b.example / 未设置通知事件',
        '已停用',
        '2026-12-03T00:00:00Z',
        'default',
      ],
      [
        '系统通知',
        '更新',
        'https://a.example',
        '通知地址有效',
        'https://a.example / x',
        '有效',
        '2026-12-01T00:00:00Z',
        'success',
      ],
      // A rule's id is never its time.
      ['预警规则', '更新', '总收入', '预警规则已启用', '阈值规则 / 7d', '已启用', undefined, 'warning'],
      ['预警规则', '更新', 'odd metric', '预警规则已停用', '阈值规则 / 1d', '已停用', undefined, 'default'],
    ]);
  });

  it('takes 8 audit rows, 5 withdrawals and 4 of each other list; without times, in that order', () => {
    const many = <T>(n: number, make: (i: number) => T) => Array.from({ length: n }, (_, i) => make(i));
    const entries = evidenceEntries({
      audit: { data: many(30, (i) => ({ id: `a${i}`, source: 'enterprise' })), total: 1200 },
      withdrawals: many(9, (i) => ({ id: `w${i}` })),
      keys: apiKeysOf(
        many(6, (i) => ({ id: `k${i}` })),
        NOW,
      ),
      webhooks: webhooksOf(many(6, (i) => ({ id: `h${i}` }))),
      rules: alertRulesOf(many(6, (i) => ({ id: `r${i}` }))),
    });
    expect(entries.map((e) => e.family)).toEqual([
      ...Array(8).fill('核心审计'),
      ...Array(5).fill('提现结算'),
      ...Array(4).fill('接口与通知'),
      ...Array(4).fill('系统通知'),
      ...Array(4).fill('预警规则'),
    ]);
    expect(entries[7]?.id).toBe('audit-7-a7');
    expect(entries.every((e) => e.at === undefined)).toBe(true);
    expect(new Set(entries.map((e) => e.id)).size).toBe(entries.length);
  });
});

describe('packet, figures and export', () => {
  it('counts the total of the log, not the rows it sent', () => {
    const data = input({
      audit: { data: Array.from({ length: 30 }, (_, i) => ({ id: `a${i}` })), total: 1200 },
    });
    expect(evidencePacket(data)[0]).toEqual({
      title: '统一操作记录',
      value: (1200).toLocaleString(),
      detail: '统一审计表 + 平台审计表',
    });
    expect(auditMetrics(data)[1]).toEqual({
      label: '操作记录',
      value: (1200).toLocaleString(),
      hint: '统一审计日志',
    });
    expect(exportLine(data)).toBe(`${(1200).toLocaleString()} 条记录 · 可导出 CSV`);
  });

  it('falls back to the number of rows without a total and to 0 with nothing', () => {
    expect(exportLine(input({ audit: { data: [{}, {}] } }))).toBe('2 条记录 · 可导出 CSV');
    expect(exportLine(input({ audit: null }))).toBe('0 条记录 · 可导出 CSV');
    expect(evidenceEntries(input())).toEqual([]);
  });

  it('adds keys and webhooks in the packet and counts every list in the strip', () => {
    const data = input({
      withdrawals: [{}, {}, {}],
      keys: apiKeysOf([{}, {}], NOW),
      webhooks: webhooksOf([{}]),
      rules: alertRulesOf([{}]),
    });
    expect(evidencePacket(data).map((c) => c.value)).toEqual(['0', '3', '3', '1']);
    expect(auditMetrics(data).map((m) => m.value)).toEqual(['3', '0', '2', '1', '可导出']);
  });

  it.each([
    ['2026-12-13T12:00:00Z', 'orvane-monetization-audit-2026-12-13.csv'],
    ['2026-12-13T23:59:59-05:00', 'orvane-monetization-audit-2026-12-14.csv'],
  ])('names the file by the UTC date of %s', (at, name) => {
    expect(auditCsvFileName(new Date(at))).toBe(name);
  });
});

describe('timeline order and times', () => {
  it('merges every group newest first; records without a time go last in build order', () => {
    const entries = evidenceEntries({
      audit: {
        data: [
          { id: 'a-old', source: 'enterprise', occurredAt: '2026-11-01T08:00:00Z' },
          { id: 'a-new', source: 'enterprise', occurredAt: '2026-12-10T08:00:00Z' },
          { id: 'a-none', source: 'enterprise' },
        ],
      },
      withdrawals: [{ id: 'w', status: 'paid', paidAt: '2026-12-05T08:00:00+08:00' }],
      keys: apiKeysOf([{ id: 'k', name: 'K', createdAt: '2026-12-07T00:00:00Z' }], NOW),
      webhooks: [],
      rules: alertRulesOf([{ id: 'r-none' }]),
    });
    expect(entries.map((e) => e.id)).toEqual([
      'audit-1-a-new',
      'key-0-k',
      'withdrawal-0-w',
      'audit-0-a-old',
      'audit-2-a-none',
      'rule-0-r-none',
    ]);
  });

  it.each([
    [['2026-12-05T10:42:00Z'], '2026-12-05T10:42:00Z'],
    [['aud_1001', '2026-12-05'], '2026-12-05'],
    [['ovk_1', 'r1', ''], undefined],
    [[undefined, 42], undefined],
  ])('timeOf(%j) is %j', (values, time) => {
    expect(timeOf(...values)).toBe(time);
  });

  it("the record table lists every row of the page in the server's order", () => {
    const rows = Array.from({ length: 30 }, (_, i) => ({ id: `a${i}`, source: 'logto' }));
    expect(auditRecords(input({ audit: { data: rows, total: 1200 } })).map((e) => e.id)).toEqual(
      rows.map((r, i) => `audit-${i}-${r.id}`),
    );
  });
});

describe('filters and paging', () => {
  const filter = (changes: Partial<typeof NO_AUDIT_FILTER>) => ({ ...NO_AUDIT_FILTER, ...changes });

  it.each([
    [{}, undefined],
    [{ startDate: '2026-12-01', endDate: '2026-12-01' }, undefined],
    [{ startDate: '2026-12-02', endDate: '2026-12-01' }, '开始日期不能晚于结束日期'],
    [{ startDate: '2026-02-30' }, '开始日期格式应为 YYYY-MM-DD'],
    [{ endDate: '12/01/2026' }, '结束日期格式应为 YYYY-MM-DD'],
  ])('%j → %s', (changes, error) => {
    expect(auditFilterError(filter(changes))).toBe(error);
  });

  it('sends only the filters chosen, and the offset past the first page', () => {
    expect(auditParams(NO_AUDIT_FILTER)).toEqual({ limit: 50 });
    const chosen = filter({
      source: 'logto',
      resourceType: ' mon_withdrawals ',
      actorUserId: 'usr_ops_admin',
      startDate: '2026-12-01',
      endDate: '2026-12-31',
    });
    expect(auditParams(chosen, 100)).toEqual({
      limit: 50,
      offset: 100,
      source: 'logto',
      resourceType: 'mon_withdrawals',
      actorUserId: 'usr_ops_admin',
      startDate: '2026-12-01',
      endDate: '2026-12-31',
    });
    // The export covers the same selection from its start.
    expect(auditExportParams(chosen)).toEqual({ ...auditParams(chosen), limit: 10000 });
  });

  it('offers the facets with labels, and keeps a chosen value the server no longer lists', () => {
    const options = auditFilterOptions(
      {
        sources: ['logto', '', 7],
        resourceTypes: ['mon_withdrawals'],
        actors: [{ id: 'usr_1', email: 'a@x.example' }, { id: 'usr_2', email: null }, { email: 'x' }],
      },
      filter({ source: 'chatwoot', actorUserId: 'usr_9' }),
    );
    expect(options.sources).toEqual([
      { value: 'logto', label: '身份系统' },
      { value: 'chatwoot', label: '客服系统' },
    ]);
    expect(options.resourceTypes).toEqual([{ value: 'mon_withdrawals', label: '提现记录' }]);
    expect(options.actors.map((a) => a.label)).toEqual(['a@x.example', 'usr_2', 'usr_9']);
    expect(auditFilterOptions(null, NO_AUDIT_FILTER)).toEqual({ sources: [], resourceTypes: [], actors: [] });
  });
});

import { describe, expect, it } from 'vitest';
import {
  badgeText,
  categoryOf,
  extraFields,
  goToTarget,
  kindOf,
  readNotification,
  relativeTime,
  SeenIds,
  severityColor,
  toastColor,
  withArrival,
  withReadMarks,
  type AppNotification,
} from './notificationModel';

const note = (id: string, extra: Partial<AppNotification> = {}): AppNotification => ({
  id,
  title: `t${id}`,
  body: '',
  createdAt: '2026-01-01T00:00:00Z',
  isRead: false,
  severity: 'info',
  type: 'system.message',
  ...extra,
});

describe('category of a notification', () => {
  it.each([
    [{ category: 'finance', type: 'x' }, '财务'],
    [{ category: 'nope', type: 'ads' }, '广告'],
    [{ type: 'finance.withdrawal.pending' }, '财务'],
    [{ type: 'health' }, '健康度'],
    [{ type: 'unknown' }, null],
    [{ type: 'unknown.thing' }, null],
    [{ type: '' }, null],
    [{ category: 'agent', type: 'finance.x' }, 'AI'],
  ])('%j → %s', (n, label) => {
    expect(categoryOf(n as AppNotification)?.label ?? null).toBe(label);
  });
});

describe('kind and colours', () => {
  it.each([
    ['critical', 'alert', '#ef4444', '#dc2626'],
    ['warning', 'alert', '#f59e0b', '#ea580c'],
    ['info', 'message', 'var(--product-action)', 'var(--product-action)'],
    ['', 'message', 'var(--product-action)', 'var(--product-action)'],
  ])('%s', (severity, kind, dot, toast) => {
    expect(kindOf({ severity })).toBe(kind);
    expect(severityColor(severity)).toBe(dot);
    expect(toastColor(severity)).toBe(toast);
  });
});

describe('badge text', () => {
  it.each([
    [1, '1'],
    [99, '99'],
    [100, '99+'],
    [150, '99+'],
  ])('%i → %s', (n, text) => expect(badgeText(n)).toBe(text));
});

describe('relative time', () => {
  const now = Date.parse('2026-03-01T12:00:00Z');
  it.each([
    [new Date(now - 30_000).toISOString(), '刚刚'],
    [new Date(now - 5 * 60_000).toISOString(), '5 分钟前'],
    [new Date(now - 90 * 60_000).toISOString(), '1 小时前'],
    [new Date(now - 23 * 3600_000).toISOString(), '23 小时前'],
    [new Date(now - 50 * 3600_000).toISOString(), '2 天前'],
    ['not a time', ''],
    ['', ''],
  ])('%s → %s', (iso, text) => expect(relativeTime(iso, now)).toBe(text));
});

describe('list arrival and de-duplication', () => {
  it('puts an arrival on top, drops the older entry with its id, keeps the limit', () => {
    const list = [note('a'), note('b'), note('c')];
    expect(withArrival(list, note('b', { title: 'new' }), 50).map((n) => [n.id, n.title])).toEqual([
      ['b', 'new'],
      ['a', 'ta'],
      ['c', 'tc'],
    ]);
    expect(withArrival(list, note('d'), 3).map((n) => n.id)).toEqual(['d', 'a', 'b']);
  });

  it('remembers 500 ids: a repeat is not new, the 501st distinct arrival forgets the first', () => {
    const seen = new SeenIds();
    expect(seen.see('n0')).toBe(true);
    expect(seen.see('n0')).toBe(false);
    for (let i = 1; i < 500; i += 1) expect(seen.see(`n${i}`)).toBe(true);
    expect(seen.see('n0')).toBe(false);
    expect(seen.see('n500')).toBe(true);
    expect(seen.size).toBe(500);
    expect(seen.see('n1')).toBe(false);
    expect(seen.see('n0')).toBe(true);
  });
});

describe('read marks over a list answer', () => {
  it.each([
    ['an item marked read here that the answer still holds unread', ['a'], { a: true, b: false }],
    ['nothing marked here', [], { a: false, b: false }],
    ['an id the answer does not hold', ['z'], { a: false, b: false }],
  ])('%s', (_case, marked, expected) => {
    const answer = [note('a', { isRead: false }), note('b', { isRead: false })];
    const shown = withReadMarks(answer, new Set(marked));
    expect(Object.fromEntries(shown.map((n) => [n.id, n.isRead]))).toEqual(expected);
  });

  it('never shows an item the server has read as unread', () => {
    expect(withReadMarks([note('a', { isRead: true })], new Set())[0]!.isRead).toBe(true);
  });
});

describe('extra fields of the detail pane', () => {
  it.each([
    [{ link: '/withdrawal', amount: '12.50' }, [['amount', '12.50']]],
    [{ url: 'https://x.example', link: '/a' }, []],
    [
      { n: 3, flag: true, nested: { a: 1 } },
      [
        ['n', '3'],
        ['flag', 'true'],
        ['nested', '{"a":1}'],
      ],
    ],
    [{ html: '<img src=x onerror=alert(1)>' }, [['html', '<img src=x onerror=alert(1)>']]],
    [undefined, []],
  ])('%j', (data, rows) => expect(extraFields(data as Record<string, unknown> | undefined)).toEqual(rows));
});

describe('the go-to target', () => {
  it.each([
    [{ link: 'https://pay.example/x?y=1' }, { kind: 'external', url: 'https://pay.example/x?y=1' }],
    [{ url: 'http://pay.example/' }, { kind: 'external', url: 'http://pay.example/' }],
    [{ link: '/withdrawal?tab=pending' }, { kind: 'route', path: '/withdrawal?tab=pending' }],
    [
      { link: '', url: '/alerts' },
      { kind: 'route', path: '/alerts' },
    ],
    [
      { link: '/a', url: 'https://b.example/' },
      { kind: 'route', path: '/a' },
    ],
    [{ link: 'javascript:alert(1)' }, null],
    [{ link: ' JavaScript:alert(1)' }, null],
    [{ link: '\u0000javascript:alert(1)' }, null],
    [{ link: 'data:text/html,<script>alert(1)</script>' }, null],
    [{ link: 'file:///etc/passwd' }, null],
    [{ link: 'orvane-launcher://product/x' }, null],
    [{ link: '//evil.example/x' }, null],
    [{ link: '/\\evil.example' }, null],
    [{ link: 'withdrawal' }, null],
    [{ link: 42 }, null],
    [{}, null],
    [undefined, null],
  ])('%j', (data, target) => expect(goToTarget(data as Record<string, unknown> | undefined)).toEqual(target));
});

describe('reading a notification', () => {
  it.each([
    [{ id: 'n1', title: 'T', isRead: true, severity: 'warning', type: 'ops', data: { a: 1 } }, true],
    [{ id: 7, is_read: true, created_at: '2026-01-01' }, true],
    [{ title: 'no id' }, false],
    [null, false],
    ['text', false],
  ])('%j', (raw, ok) => {
    const n = readNotification(raw);
    expect(n !== null).toBe(ok);
    if (n) {
      expect(typeof n.id).toBe('string');
      expect(n.isRead).toBe(true);
    }
  });

  it('drops a data member that is not an object', () => {
    expect(readNotification({ id: 'x', data: ['a'] })!.data).toBeUndefined();
    expect(readNotification({ id: 'x', data: 'a' })!.data).toBeUndefined();
  });
});

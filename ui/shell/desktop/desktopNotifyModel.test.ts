import { describe, expect, it } from 'vitest';
import type { AppNotification } from '../notifications/notificationModel';
import {
  DEFAULT_DESKTOP_PREFS,
  DESKTOP_RATE,
  INITIAL_DESKTOP_STATE,
  decideDesktopNotification,
  desktopMessage,
  desktopSummary,
  readDesktopPrefs,
  summaryDueAt,
  takeSummary,
  type DesktopNotifyState,
} from './desktopNotifyModel';

const note = (over: Partial<AppNotification> = {}): AppNotification => ({
  id: 'n-1',
  title: 'Withdrawal failed',
  body: 'Withdrawal wd-1 is now failed.',
  createdAt: '2026-12-13T10:00:00Z',
  isRead: false,
  severity: 'warning',
  type: 'finance.withdrawal_failed',
  data: { link: '/withdrawal', withdrawalId: 'wd-1' },
  ...over,
});

const away = { focused: false, prefs: DEFAULT_DESKTOP_PREFS, now: 1_000_000 };

describe('which arrival becomes a desktop notification', () => {
  it.each([
    ['a failed payout while the window is away', note(), away, 'show'],
    ['an alert that fired', note({ type: 'health.alert_fired', data: { link: '/alerts' } }), away, 'show'],
    ['a payout waiting for approval', note({ type: 'finance.withdrawal_requested' }), away, 'show'],
    ['a dead-lettered webhook', note({ type: 'integrations.webhook_dead_lettered' }), away, 'show'],
    ['a plain message', note({ type: 'system.message' }), away, 'skip:category'],
    ['a paid payout (nothing to do)', note({ type: 'finance.withdrawal_paid' }), away, 'skip:category'],
    ['a type named like an object key', note({ type: 'constructor' }), away, 'skip:category'],
    ['an item already read', note({ isRead: true }), away, 'skip:read'],
    ['any item while the window is focused', note(), { ...away, focused: true }, 'skip:focused'],
    [
      'a category the user turned off',
      note(),
      { ...away, prefs: { ...DEFAULT_DESKTOP_PREFS, payoutFailed: false } },
      'skip:off',
    ],
  ] as const)('%s', (_name, n, ctx, expected) => {
    const { decision } = decideDesktopNotification(INITIAL_DESKTOP_STATE, n, ctx);
    expect(decision.kind === 'skip' ? `skip:${decision.reason}` : decision.kind).toBe(expected);
  });

  it('shows an id once, even when the stream delivers it again', () => {
    const first = decideDesktopNotification(INITIAL_DESKTOP_STATE, note(), away);
    const again = decideDesktopNotification(first.state, note(), { ...away, now: away.now + 5 });
    expect(first.decision.kind).toBe('show');
    expect(again.decision).toEqual({ kind: 'skip', reason: 'duplicate' });
  });

  it('offers an item seen while focused again once the window is away', () => {
    const focused = decideDesktopNotification(INITIAL_DESKTOP_STATE, note(), { ...away, focused: true });
    expect(decideDesktopNotification(focused.state, note(), away).decision.kind).toBe('show');
  });

  it('opens the console path the item names, and its page otherwise; never another site', () => {
    const target = (data: Record<string, unknown> | undefined) => {
      const { decision } = decideDesktopNotification(INITIAL_DESKTOP_STATE, note({ data }), away);
      return decision.kind === 'show' ? decision.target : null;
    };
    expect(target({ link: '/withdrawal?id=wd-1' })).toBe('/withdrawal?id=wd-1');
    expect(target(undefined)).toBe('/withdrawal');
    expect(target({ link: 'https://evil.test/' })).toBe('/withdrawal');
    expect(target({ link: '//evil.test/x' })).toBe('/withdrawal');
  });
});

describe('a burst', () => {
  function burst(count: number, spacingMs: number) {
    let state: DesktopNotifyState = INITIAL_DESKTOP_STATE;
    const kinds: string[] = [];
    for (let i = 0; i < count; i += 1) {
      const r = decideDesktopNotification(state, note({ id: `n-${i}` }), {
        ...away,
        now: away.now + i * spacingMs,
      });
      state = r.state;
      kinds.push(r.decision.kind);
    }
    return { state, kinds };
  }

  it('of 200 pushes makes a handful of notifications, then one summary of the rest', () => {
    const { state, kinds } = burst(200, 10);
    expect(kinds.filter((k) => k === 'show')).toHaveLength(DESKTOP_RATE.max);
    expect(state.held).toBe(200 - DESKTOP_RATE.max);

    const due = summaryDueAt(state);
    expect(due).toBe(away.now + DESKTOP_RATE.windowMs);
    expect(takeSummary(state, due! - 1)).toBeNull(); // the window is still full
    const summary = takeSummary(state, due!);
    expect(summary?.count).toBe(196);
    expect(summary && takeSummary(summary.state, due! + 1)).toBeNull(); // one summary, not two
    expect(summary && summaryDueAt(summary.state)).toBeNull();
  });

  it('spread out wider than the window is never held', () => {
    const { state, kinds } = burst(10, DESKTOP_RATE.windowMs / 2);
    expect(kinds.every((k) => k === 'show')).toBe(true);
    expect(state.held).toBe(0);
  });
});

describe('the words', () => {
  it('name the category in the UI language and carry the server text as it is', () => {
    expect(desktopMessage(note(), 'payoutFailed', '/withdrawal', 'zh-CN')).toEqual({
      id: 'n-1',
      title: '打款失败',
      body: 'Withdrawal failed — Withdrawal wd-1 is now failed.',
      target: '/withdrawal',
      actionLabel: '打开',
    });
    expect(desktopMessage(note({ body: '' }), 'alert', '/alerts', 'en-US')).toMatchObject({
      title: 'Alert fired',
      body: 'Withdrawal failed',
      actionLabel: 'Open',
    });
    expect(desktopSummary(196, 'en-US').title).toBe('196 more notifications need attention');
    expect(desktopSummary(196, 'zh-CN').title).toBe('另有 196 条通知待处理');
  });

  it('stored preferences keep their defaults where unreadable', () => {
    expect(readDesktopPrefs(null)).toEqual(DEFAULT_DESKTOP_PREFS);
    expect(readDesktopPrefs({ alert: false, payoutFailed: 'no', extra: true })).toEqual({
      ...DEFAULT_DESKTOP_PREFS,
      alert: false,
    });
  });
});

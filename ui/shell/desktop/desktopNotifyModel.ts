// Which stream arrivals become desktop notifications, and what they say. Pure: the caller keeps the
// state, supplies the time and the window's focus, and carries the decision out.
import { goToTarget, type AppNotification } from '../notifications/notificationModel';

/** What needs a person: the categories a desktop notification is offered for. */
export type DesktopCategory = 'alert' | 'payoutApproval' | 'payoutFailed' | 'webhookDead';

export const DESKTOP_CATEGORIES: readonly DesktopCategory[] = [
  'alert',
  'payoutApproval',
  'payoutFailed',
  'webhookDead',
];

const CATEGORY_BY_TYPE: Readonly<Record<string, DesktopCategory>> = {
  'health.alert_fired': 'alert',
  'finance.withdrawal_requested': 'payoutApproval',
  'finance.withdrawal_failed': 'payoutFailed',
  'integrations.webhook_dead_lettered': 'webhookDead',
};

/** Where a notification of the category leads when it names no console path of its own. */
const HOME_ROUTE: Readonly<Record<DesktopCategory, string>> = {
  alert: '/alerts',
  payoutApproval: '/withdrawal',
  payoutFailed: '/withdrawal',
  webhookDead: '/open-api',
};

export function desktopCategoryOf(n: Pick<AppNotification, 'type'>): DesktopCategory | null {
  return Object.prototype.hasOwnProperty.call(CATEGORY_BY_TYPE, n.type)
    ? (CATEGORY_BY_TYPE[n.type] ?? null)
    : null;
}

export type DesktopPrefs = Readonly<Record<DesktopCategory, boolean>>;

export const DEFAULT_DESKTOP_PREFS: DesktopPrefs = {
  alert: true,
  payoutApproval: true,
  payoutFailed: true,
  webhookDead: true,
};

/** Stored preferences read tolerantly: a missing or unreadable entry keeps its default (on). */
export function readDesktopPrefs(raw: unknown): DesktopPrefs {
  const stored = raw && typeof raw === 'object' ? (raw as Record<string, unknown>) : {};
  const prefs = { ...DEFAULT_DESKTOP_PREFS };
  for (const c of DESKTOP_CATEGORIES) if (typeof stored[c] === 'boolean') prefs[c] = stored[c] as boolean;
  return prefs;
}

/** At most `max` notifications in any `windowMs`; what comes beyond waits for one summary. */
export const DESKTOP_RATE = { max: 4, windowMs: 30_000 } as const;
const REMEMBERED = 500;

export interface DesktopNotifyState {
  /** Ids already shown or counted, oldest first (a reconnected stream repeats arrivals). */
  readonly seen: readonly string[];
  /** When the notifications of the current window went out. */
  readonly sentAt: readonly number[];
  /** Arrivals held back by the rate limit since the last summary. */
  readonly held: number;
}

export const INITIAL_DESKTOP_STATE: DesktopNotifyState = { seen: [], sentAt: [], held: 0 };

export type SkipReason = 'category' | 'off' | 'read' | 'focused' | 'duplicate';

export type DesktopDecision =
  | { kind: 'show'; category: DesktopCategory; target: string }
  | { kind: 'hold'; category: DesktopCategory }
  | { kind: 'skip'; reason: SkipReason };

export interface DesktopContext {
  focused: boolean;
  prefs: DesktopPrefs;
  now: number;
}

function remember(seen: readonly string[], id: string): string[] {
  const next = [...seen, id];
  return next.length > REMEMBERED ? next.slice(next.length - REMEMBERED) : next;
}

const inWindow = (sentAt: readonly number[], now: number) =>
  sentAt.filter((t) => now - t < DESKTOP_RATE.windowMs);

/** The console path a notification opens: its own console link when it has one, else its category's page. */
export function desktopTarget(n: AppNotification, category: DesktopCategory): string {
  const go = goToTarget(n.data);
  return go?.kind === 'route' ? go.path : HOME_ROUTE[category];
}

export function decideDesktopNotification(
  state: DesktopNotifyState,
  n: AppNotification,
  ctx: DesktopContext,
): { decision: DesktopDecision; state: DesktopNotifyState } {
  const skip = (reason: SkipReason) => ({ decision: { kind: 'skip', reason } as const, state });
  const category = desktopCategoryOf(n);
  if (!category) return skip('category');
  if (!ctx.prefs[category]) return skip('off');
  if (n.isRead) return skip('read');
  if (state.seen.includes(n.id)) return skip('duplicate');
  // The toast covers a window the user is looking at; the item is not remembered, so a later
  // arrival of it while the window is away may still be shown.
  if (ctx.focused) return skip('focused');
  const seen = remember(state.seen, n.id);
  const sentAt = inWindow(state.sentAt, ctx.now);
  if (sentAt.length >= DESKTOP_RATE.max) {
    return { decision: { kind: 'hold', category }, state: { seen, sentAt, held: state.held + 1 } };
  }
  return {
    decision: { kind: 'show', category, target: desktopTarget(n, category) },
    state: { seen, sentAt: [...sentAt, ctx.now], held: state.held },
  };
}

/** When the summary of held arrivals may go out: as soon as the rate window has room again. */
export function summaryDueAt(state: DesktopNotifyState): number | null {
  if (state.held === 0 || state.sentAt.length === 0) return null;
  return Math.min(...state.sentAt) + DESKTOP_RATE.windowMs;
}

/** The summary of everything held, once; answers nothing while the window is still full. */
export function takeSummary(
  state: DesktopNotifyState,
  now: number,
): { count: number; state: DesktopNotifyState } | null {
  if (state.held === 0) return null;
  const sentAt = inWindow(state.sentAt, now);
  if (sentAt.length >= DESKTOP_RATE.max) return null;
  return { count: state.held, state: { seen: state.seen, sentAt: [...sentAt, now], held: 0 } };
}

export type DesktopLanguage = 'zh-CN' | 'en-US';

const CATEGORY_LABELS: Readonly<Record<DesktopCategory, Record<DesktopLanguage, string>>> = {
  alert: { 'zh-CN': '预警触发', 'en-US': 'Alert fired' },
  payoutApproval: { 'zh-CN': '提现待审批', 'en-US': 'Payout awaiting approval' },
  payoutFailed: { 'zh-CN': '打款失败', 'en-US': 'Payout failed' },
  webhookDead: { 'zh-CN': 'Webhook 投递失败', 'en-US': 'Webhook dead-lettered' },
};

export function desktopCategoryLabel(category: DesktopCategory, language: DesktopLanguage): string {
  return CATEGORY_LABELS[category][language];
}

export interface DesktopMessage {
  id: string;
  title: string;
  body: string;
  target: string;
  actionLabel: string;
}

const OPEN: Record<DesktopLanguage, string> = { 'zh-CN': '打开', 'en-US': 'Open' };

/** The notification's words: the category in the UI language, then the server's own title and text. */
export function desktopMessage(
  n: AppNotification,
  category: DesktopCategory,
  target: string,
  language: DesktopLanguage,
): DesktopMessage {
  const label = desktopCategoryLabel(category, language);
  const body = [n.title, n.body].filter((part) => part.trim() !== '').join(' — ');
  return { id: n.id, title: label, body, target, actionLabel: OPEN[language] };
}

/** The one summary of held arrivals; it replaces an earlier summary and opens the home page. */
export function desktopSummary(count: number, language: DesktopLanguage): DesktopMessage {
  return {
    id: 'desktop-summary',
    title: language === 'zh-CN' ? `另有 ${count} 条通知待处理` : `${count} more notifications need attention`,
    body: language === 'zh-CN' ? '在通知中心查看全部。' : 'See them all in the notification centre.',
    target: '/',
    actionLabel: OPEN[language],
  };
}

// Pure decisions of the notification widgets: kinds, categories, colours, times, lists, links.

export interface AppNotification {
  id: string;
  title: string;
  body: string;
  createdAt: string;
  isRead: boolean;
  severity: string;
  category?: string;
  type: string;
  data?: Record<string, unknown>;
}

export interface NotificationCategory {
  key: string;
  label: string;
  color: string;
  background: string;
}

export const NOTIFICATION_CATEGORIES: readonly NotificationCategory[] = [
  { key: 'system', label: '系统', color: '#2563eb', background: '#EFF6FF' },
  { key: 'health', label: '健康度', color: '#dc2626', background: '#FEF2F2' },
  { key: 'ops', label: '运营', color: '#ea580c', background: '#FFF7ED' },
  { key: 'buyer', label: '买家', color: '#0891b2', background: '#ECFEFF' },
  { key: 'seller', label: '店铺', color: '#0f766e', background: '#F0FDFA' },
  { key: 'finance', label: '财务', color: '#7c3aed', background: '#F5F3FF' },
  { key: 'ads', label: '广告', color: '#db2777', background: '#FDF2F8' },
  { key: 'cloud', label: '云主机', color: '#0284c7', background: '#F0F9FF' },
  { key: 'integrations', label: '集成', color: '#4f46e5', background: '#EEF2FF' },
  { key: 'openclaw', label: 'AI', color: '#2563eb', background: '#EFF6FF' },
  { key: 'intel', label: '选品', color: '#16a34a', background: '#F0FDF4' },
  { key: 'supply', label: '供应链', color: '#ca8a04', background: '#FEFCE8' },
  { key: 'sharing', label: '共享', color: '#0d9488', background: '#F0FDFA' },
  { key: 'hris', label: '组织', color: '#9333ea', background: '#FAF5FF' },
  { key: 'shield', label: '安全', color: '#dc2626', background: '#FEF2F2' },
  { key: 'platform', label: '平台', color: '#475569', background: '#F8FAFC' },
  { key: 'products', label: '商品', color: '#65a30d', background: '#F7FEE7' },
  { key: 'order', label: '订单', color: '#0f766e', background: '#F0FDFA' },
  { key: 'agent', label: 'AI', color: '#2563eb', background: '#EFF6FF' },
];

const BY_KEY = new Map(NOTIFICATION_CATEGORIES.map((c) => [c.key, c]));

/** The category's own key, else the type, else the type's part before its first ".". */
export function categoryOf(n: Pick<AppNotification, 'category' | 'type'>): NotificationCategory | null {
  if (n.category && BY_KEY.has(n.category)) return BY_KEY.get(n.category)!;
  const type = typeof n.type === 'string' ? n.type : '';
  if (BY_KEY.has(type)) return BY_KEY.get(type)!;
  const dot = type.indexOf('.');
  if (dot >= 0) return BY_KEY.get(type.slice(0, dot)) ?? null;
  return null;
}

export type NotificationKind = 'alert' | 'message';

export function kindOf(n: Pick<AppNotification, 'severity'>): NotificationKind {
  return n.severity === 'warning' || n.severity === 'critical' ? 'alert' : 'message';
}

export const ACCENT = 'var(--product-action)';

export function severityColor(severity: string): string {
  if (severity === 'critical') return '#ef4444';
  if (severity === 'warning') return '#f59e0b';
  return ACCENT;
}

export function toastColor(severity: string): string {
  if (severity === 'critical') return '#dc2626';
  if (severity === 'warning') return '#ea580c';
  return ACCENT;
}

/** "99+" above 99. */
export function badgeText(count: number): string {
  return count > 99 ? '99+' : String(count);
}

/** Relative time of a row; nothing for an empty or invalid time. */
export function relativeTime(iso: string | undefined, now: number): string {
  if (!iso) return '';
  const at = Date.parse(iso);
  if (Number.isNaN(at)) return '';
  const minutes = Math.floor((now - at) / 60000);
  if (minutes < 1) return '刚刚';
  if (minutes < 60) return `${minutes} 分钟前`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours} 小时前`;
  return `${Math.floor(hours / 24)} 天前`;
}

/** Puts a notification at the top, dropping an older entry with the same id; keeps at most `max`. */
export function withArrival(
  list: readonly AppNotification[],
  n: AppNotification,
  max: number,
): AppNotification[] {
  return [n, ...list.filter((x) => x.id !== n.id)].slice(0, max);
}

/**
 * A list answer with the items this window has marked read shown read. The answer to a GET can
 * overtake the PATCH that marked an item read (the centre opened from a toast asks for both at
 * once), and must not show that item unread again.
 */
export function withReadMarks(
  list: readonly AppNotification[],
  readIds: ReadonlySet<string>,
): AppNotification[] {
  return list.map((n) => (!n.isRead && readIds.has(n.id) ? { ...n, isRead: true } : n));
}

export const POPOVER_LIST_MAX = 50;
export const REMEMBERED_IDS = 500;

/**
 * The ids a bell has already toasted, oldest forgotten beyond the limit. `see` answers whether the id
 * is new (and remembers it); a second arrival of the same id, from a reconnected stream for example,
 * is not new.
 */
export class SeenIds {
  private readonly ids = new Set<string>();

  constructor(private readonly limit = REMEMBERED_IDS) {}

  see(id: string): boolean {
    if (this.ids.has(id)) return false;
    this.ids.add(id);
    if (this.ids.size > this.limit) {
      const oldest = this.ids.values().next().value as string;
      this.ids.delete(oldest);
    }
    return true;
  }

  get size(): number {
    return this.ids.size;
  }
}

/** The entries of `data` shown in the detail table: everything but the go-to targets, as text. */
export function extraFields(data: Record<string, unknown> | undefined): [string, string][] {
  if (!data || typeof data !== 'object') return [];
  return Object.entries(data)
    .filter(([key]) => key !== 'link' && key !== 'url')
    .map(([key, value]) => [
      key,
      typeof value === 'string' ? value : (JSON.stringify(value) ?? String(value)),
    ]);
}

export type GoTo = { kind: 'external'; url: string } | { kind: 'route'; path: string };

/**
 * Where "前往处理" leads: an http(s) address (opened in the system browser) or a path of the console
 * itself (followed in the router). Every other scheme (javascript:, data:, file:, ...) and
 * protocol-relative addresses lead nowhere.
 */
export function goToTarget(data: Record<string, unknown> | undefined): GoTo | null {
  if (!data) return null;
  const raw =
    typeof data.link === 'string' && data.link ? data.link : typeof data.url === 'string' ? data.url : '';
  // Browsers ignore surrounding blanks and control characters in addresses: so must the check.
  // eslint-disable-next-line no-control-regex
  const text = raw.replace(/^[\u0000-\u0020]+|[\u0000-\u0020]+$/g, '');
  if (!text) return null;
  if (text.startsWith('/') && !text.startsWith('//') && !text.startsWith('/\\')) {
    try {
      const parsed = new URL(text, 'http://console.invalid');
      if (parsed.origin !== 'http://console.invalid') return null;
      return { kind: 'route', path: parsed.pathname + parsed.search + parsed.hash };
    } catch {
      return null;
    }
  }
  try {
    const parsed = new URL(text);
    if (parsed.protocol === 'http:' || parsed.protocol === 'https:')
      return { kind: 'external', url: parsed.href };
  } catch {
    return null;
  }
  return null;
}

/** A notification as the widgets read it from a tolerant reading of the server's answer. */
export function readNotification(raw: unknown): AppNotification | null {
  if (!raw || typeof raw !== 'object') return null;
  const r = raw as Record<string, unknown>;
  const id = typeof r.id === 'string' ? r.id : typeof r.id === 'number' ? String(r.id) : '';
  if (!id) return null;
  const text = (v: unknown) => (typeof v === 'string' ? v : '');
  const n: AppNotification = {
    id,
    title: text(r.title),
    body: text(r.body),
    createdAt: text(r.createdAt ?? r.created_at),
    isRead: (r.isRead ?? r.is_read) === true,
    severity: text(r.severity),
    type: text(r.type),
  };
  if (typeof r.category === 'string') n.category = r.category;
  if (r.data && typeof r.data === 'object' && !Array.isArray(r.data))
    n.data = r.data as Record<string, unknown>;
  return n;
}

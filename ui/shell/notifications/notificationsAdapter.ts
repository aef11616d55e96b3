// The notification operations over the platform's request function, and the live event stream.
import { readNotification, type AppNotification } from './notificationModel';

export type RequestFn = (path: string, init?: RequestInit) => Promise<unknown>;

export interface NotificationPage {
  data: AppNotification[];
  total: number;
  unread: number;
}

export interface StreamHandlers {
  onNotification?: (n: AppNotification) => void;
  onUnread?: (count: number) => void;
}

export interface NotificationsAdapter {
  list(options?: { category?: string; unread?: boolean; limit?: number }): Promise<NotificationPage>;
  unreadCount(): Promise<number>;
  markRead(id: string): Promise<void>;
  markAllRead(): Promise<void>;
  remove(id: string): Promise<void>;
  clear(onlyRead: boolean): Promise<void>;
  subscribe?: (handlers: StreamHandlers) => () => void;
}

type Maybe<T> = T | null | undefined;

export interface StreamConfig {
  /** The API origin (no /api/v1). */
  base: string;
  getToken: () => Maybe<string> | Promise<Maybe<string>>;
  /** First wait before reconnecting a dropped stream; doubled per failure up to `maxRetryMs`. */
  retryMs?: number;
  maxRetryMs?: number;
  /** The event source constructor (tests give their own). */
  EventSource?: typeof EventSource;
}

const count = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

/**
 * A server id as one path segment: an id such as "../../users/me" must never address another
 * endpoint with the user's token.
 */
export function idSegment(id: string): string {
  const encoded = encodeURIComponent(id);
  // "." and ".." survive encodeURIComponent and still mean "this" and "parent" in a path.
  return encoded === '.' || encoded === '..' ? encoded.replace(/\./g, '%2E') : encoded;
}

export function listQuery(options: { category?: string; unread?: boolean; limit?: number } = {}): string {
  const q = new URLSearchParams();
  if (options.category) q.set('category', options.category);
  if (options.unread) q.set('unread', 'true');
  q.set('limit', String(options.limit ?? 20));
  return q.toString();
}

export function createNotificationsAdapter(request: RequestFn, stream?: StreamConfig): NotificationsAdapter {
  const adapter: NotificationsAdapter = {
    async list(options = {}) {
      const answer = (await request(`/notifications?${listQuery(options)}`)) as
        Record<string, unknown> | undefined;
      const data = Array.isArray(answer?.data) ? answer.data : [];
      return {
        data: data.map(readNotification).filter((n): n is AppNotification => n !== null),
        total: count(answer?.total),
        unread: count(answer?.unread),
      };
    },
    async unreadCount() {
      const answer = await request('/notifications/unread-count');
      if (typeof answer === 'number') return count(answer);
      return count((answer as Record<string, unknown> | undefined)?.count);
    },
    async markRead(id) {
      await request(`/notifications/${idSegment(id)}/read`, { method: 'PATCH' });
    },
    async markAllRead() {
      await request('/notifications/read-all', { method: 'POST' });
    },
    async remove(id) {
      await request(`/notifications/${idSegment(id)}`, { method: 'DELETE' });
    },
    async clear(onlyRead) {
      await request(`/notifications/clear${onlyRead ? '?onlyRead=true' : ''}`, { method: 'DELETE' });
    },
  };
  if (stream) adapter.subscribe = (handlers) => openNotificationStream(stream, handlers);
  return adapter;
}

/** Handles one stream message; anything but the two known kinds, or unreadable data, is ignored. */
export function dispatchStreamMessage(data: string, handlers: StreamHandlers): void {
  let message: unknown;
  try {
    message = JSON.parse(data);
  } catch {
    return;
  }
  if (!message || typeof message !== 'object') return;
  const { kind, payload } = message as { kind?: unknown; payload?: unknown };
  if (kind === 'notification') {
    const n = readNotification(payload);
    if (n) handlers.onNotification?.(n);
  } else if (kind === 'unread') {
    handlers.onUnread?.(count((payload as Record<string, unknown> | undefined)?.count));
  }
}

/**
 * Opens the stream and keeps it open: when the connection drops it is closed and opened again after
 * a growing wait (with a fresh token, the old one may have been renewed meanwhile). Returns the
 * function that closes it for good.
 */
export function openNotificationStream(config: StreamConfig, handlers: StreamHandlers): () => void {
  const Source = config.EventSource ?? (typeof EventSource === 'undefined' ? undefined : EventSource);
  const first = config.retryMs ?? 1000;
  const max = config.maxRetryMs ?? 30000;
  let closed = false;
  let source: EventSource | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let wait = first;

  const connect = async () => {
    let token: Maybe<string>;
    try {
      token = await config.getToken();
    } catch {
      token = null;
    }
    if (closed || !Source) return;
    const url = `${config.base.replace(/\/$/, '')}/api/v1/notifications/stream${
      token ? `?access_token=${encodeURIComponent(token)}` : ''
    }`;
    const es = new Source(url, { withCredentials: true });
    source = es;
    es.onopen = () => {
      wait = first;
    };
    es.onmessage = (event: MessageEvent) => {
      wait = first;
      dispatchStreamMessage(String(event.data), handlers);
    };
    es.onerror = () => {
      // Our own reconnection replaces the facility's: it takes a fresh token and backs off.
      es.close();
      if (source !== es || closed) return;
      source = null;
      timer = setTimeout(() => void connect(), wait);
      wait = Math.min(wait * 2, max);
    };
  };
  void connect();

  return () => {
    closed = true;
    clearTimeout(timer);
    source?.close();
    source = null;
  };
}

// The top bar's bell: unread badge (30 s poll and the live stream), popover with the latest 20, the
// toast of a new arrival, and the way into the notification centre.
import { Bell } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { FRAME_COLORS } from '../frame/frameColors';
import { useTheme } from '../theme/ThemeProvider';
import { NotificationCenter } from './NotificationCenter';
import {
  badgeText,
  kindOf,
  POPOVER_LIST_MAX,
  SeenIds,
  withArrival,
  type AppNotification,
  type GoTo,
  type NotificationKind,
} from './notificationModel';
import { NotificationRow } from './NotificationRow';
import type { NotificationsAdapter } from './notificationsAdapter';
import { NotificationToast } from './NotificationToast';

export const UNREAD_POLL_MS = 30_000;
export const TOAST_MS = 4500;

export interface NotificationBellProps {
  adapter: NotificationsAdapter;
  /** Follows a go-to target of the detail pane. */
  onGoTo: (target: GoTo) => void;
  /** The current time, for relative times (tests fix it). */
  now?: () => number;
  /** Sees every arrival of the stream (the desktop notifications). */
  onArrival?: (n: AppNotification) => void;
}

const ignore = () => undefined;

export function NotificationBell({ adapter, onGoTo, now = Date.now, onArrival }: NotificationBellProps) {
  const { t } = useTranslation('common');
  const { resolved } = useTheme();
  const colors = FRAME_COLORS[resolved];
  const [count, setCount] = useState(0);
  const [list, setList] = useState<AppNotification[]>([]);
  const [open, setOpen] = useState(false);
  const [tab, setTab] = useState<NotificationKind>('message');
  const [toast, setToast] = useState<AppNotification | null>(null);
  const [centre, setCentre] = useState<{ open: boolean; selected: AppNotification | null }>({
    open: false,
    selected: null,
  });
  const seen = useRef(new SeenIds());
  const arrival = useRef(onArrival);
  useEffect(() => {
    arrival.current = onArrival;
  }, [onArrival]);
  const toastTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const live = useRef(true);
  const rootRef = useRef<HTMLDivElement>(null);
  const bellRef = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
      clearTimeout(toastTimer.current);
    };
  }, []);

  // The count: now and every 30 seconds; failures keep the last count.
  useEffect(() => {
    const poll = () =>
      adapter.unreadCount().then((n) => {
        if (live.current) setCount(n);
      }, ignore);
    poll();
    const timer = setInterval(poll, UNREAD_POLL_MS);
    return () => clearInterval(timer);
  }, [adapter]);

  // One stream per adapter: a re-render keeps it, unmounting (sign-out) closes it.
  useEffect(() => {
    if (!adapter.subscribe) return undefined;
    return adapter.subscribe({
      onUnread: (n) => setCount(n),
      onNotification: (n) => {
        arrival.current?.(n);
        setList((current) => withArrival(current, n, POPOVER_LIST_MAX));
        if (!seen.current.see(n.id)) return;
        setToast(n);
        clearTimeout(toastTimer.current);
        toastTimer.current = setTimeout(() => setToast(null), TOAST_MS);
      },
    });
  }, [adapter]);

  const openPopover = useCallback(() => {
    setOpen(true);
    setTab('message');
    adapter.list({ limit: 20 }).then((page) => {
      if (!live.current) return;
      setList(page.data);
      setCount(page.unread);
    }, ignore);
  }, [adapter]);

  useEffect(() => {
    if (!open) return undefined;
    const onDown = (event: MouseEvent) => {
      if (!rootRef.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpen(false);
    };
    document.addEventListener('mousedown', onDown);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onDown);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  const markAllRead = () => {
    adapter.markAllRead().then(() => {
      if (!live.current) return;
      setList((current) => current.map((n) => ({ ...n, isRead: true })));
      setCount(0);
    }, ignore);
  };

  // A popover row or the toast: mark it read, then show it in the centre.
  const activate = (n: AppNotification) => {
    if (!n.isRead) {
      // The count is the server's afterwards: the stream may already have carried the new one, so a
      // local decrement would count this item twice.
      adapter
        .markRead(n.id)
        .then(() => {
          if (live.current)
            setList((current) => current.map((x) => (x.id === n.id ? { ...x, isRead: true } : x)));
          return adapter.unreadCount();
        })
        .then((c) => {
          if (live.current) setCount(c);
        }, ignore);
    }
    setOpen(false);
    setToast((current) => (current?.id === n.id ? null : current));
    clearTimeout(toastTimer.current);
    setCentre({ open: true, selected: { ...n, isRead: true } });
  };

  const hasAlerts = list.some((n) => kindOf(n) === 'alert');
  const shown = hasAlerts ? list.filter((n) => kindOf(n) === tab) : list;
  const label = t('notifications', { defaultValue: '消息' });
  // The badge's number is the button's visible text, so its name says it too.
  const bellName =
    count > 0
      ? t('bellLabel', { defaultValue: '{{label}}，{{n}} 条未读', label, n: badgeText(count) })
      : label;
  const at = now();

  return (
    <div className="relative" ref={rootRef}>
      <button
        type="button"
        aria-label={bellName}
        title={bellName}
        aria-haspopup="dialog"
        aria-expanded={open}
        data-testid="notification-bell"
        ref={bellRef}
        onClick={() => (open ? setOpen(false) : openPopover())}
        className="relative inline-flex h-8 w-8 items-center justify-center rounded-md transition-colors hover:[color:var(--product-action)]"
        style={{ color: colors.muted }}
      >
        <Bell size={18} aria-hidden />
        <UnreadCount
          count={count}
          testId="notification-badge"
          className="absolute -right-1 -top-1 flex h-4 min-w-4 items-center justify-center px-1 text-[10px] leading-none"
        />
      </button>
      {open ? (
        <div
          role="dialog"
          aria-label={label}
          data-testid="notification-popover"
          className="absolute right-0 top-full z-50 mt-2 w-[392px] overflow-hidden rounded-xl shadow-2xl"
          style={{ background: colors.popover, border: `1px solid ${colors.border}` }}
        >
          <div
            className="flex items-center gap-2 px-3 py-2.5"
            style={{ borderBottom: `1px solid ${colors.hairline}` }}
          >
            <Bell size={16} aria-hidden style={{ color: 'var(--product-action)' }} />
            <span className="text-sm font-semibold" style={{ color: colors.heading }}>
              {label}
            </span>
            <UnreadCount count={count} testId="notification-pill" className="px-1.5 text-[11px]" />
            <button
              type="button"
              onClick={markAllRead}
              className="ml-auto text-xs hover:underline"
              style={{ color: 'var(--product-action)' }}
            >
              {t('markAllRead', { defaultValue: '全部已读' })}
            </button>
          </div>
          {hasAlerts ? (
            <div role="tablist" className="flex gap-1 px-3 pt-2">
              {(
                [
                  ['message', t('msgTab', { defaultValue: '消息' })],
                  ['alert', t('alertTab', { defaultValue: '预警' })],
                ] as const
              ).map(([kind, text]) => (
                <button
                  key={kind}
                  type="button"
                  role="tab"
                  aria-selected={tab === kind}
                  onClick={() => setTab(kind)}
                  className="rounded-md px-2 py-1 text-xs"
                  style={
                    tab === kind
                      ? { color: 'var(--product-action)', background: 'var(--color-default-100)' }
                      : { color: colors.body }
                  }
                >
                  {text}
                </button>
              ))}
            </div>
          ) : null}
          <div className="max-h-[392px] overflow-y-auto" data-testid="notification-list">
            {shown.length === 0 ? (
              <p className="px-3 py-8 text-center text-xs" style={{ color: colors.muted }}>
                {t('noNotifications', { defaultValue: '暂无消息' })}
              </p>
            ) : (
              shown.map((n) => (
                <NotificationRow
                  key={n.id}
                  n={n}
                  colors={colors}
                  now={at}
                  bodyLines={2}
                  onActivate={() => activate(n)}
                />
              ))
            )}
          </div>
          <button
            type="button"
            data-testid="notification-view-all"
            onClick={() => {
              setOpen(false);
              setCentre({ open: true, selected: null });
            }}
            className="w-full px-3 py-2 text-center text-xs hover:underline"
            style={{ color: 'var(--product-action)', borderTop: `1px solid ${colors.hairline}` }}
          >
            {t('viewAll', { defaultValue: '查看全部 →' })}
          </button>
        </div>
      ) : null}
      {toast ? <NotificationToast n={toast} colors={colors} onActivate={() => activate(toast)} /> : null}
      {centre.open ? (
        <NotificationCenter
          adapter={adapter}
          colors={colors}
          initial={centre.selected}
          now={now}
          onGoTo={(target) => {
            // The console's own page replaces the centre; a site opens beside it.
            if (target.kind === 'route') setCentre({ open: false, selected: null });
            onGoTo(target);
          }}
          onClose={() => setCentre({ open: false, selected: null })}
          returnFocus={bellRef}
        />
      ) : null}
    </div>
  );
}

/** The unread count in red, on the bell and in the popover's title; nothing when all is read. */
function UnreadCount({ count, testId, className }: { count: number; testId: string; className: string }) {
  if (count <= 0) return null;
  return (
    <span
      data-testid={testId}
      className={`rounded-full font-semibold text-white ${className}`}
      style={{ background: '#ef4444' }}
    >
      {badgeText(count)}
    </span>
  );
}

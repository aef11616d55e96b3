// The notification centre: every notification with filters, a detail pane, and read, delete and
// clear actions. It keeps its own list and, while open, its own stream.
import { Bell, ExternalLink, Inbox, Trash2, X } from 'lucide-react';
import {
  useEffect,
  useRef,
  useState,
  type KeyboardEvent as ReactKeyboardEvent,
  type ReactNode,
  type RefObject,
} from 'react';
import { useTranslation } from 'react-i18next';
import { useConfirmation } from '../../console/shared/ConfirmDialog';
import { TimeCell } from '../../console/shared/ValueCells';
import type { FrameColors } from '../frame/frameColors';
import {
  extraFields,
  goToTarget,
  kindOf,
  severityColor,
  withArrival,
  withReadMarks,
  type AppNotification,
  type GoTo,
} from './notificationModel';
import { CategoryChip, NotificationRow } from './NotificationRow';
import type { NotificationsAdapter } from './notificationsAdapter';

type Filter = 'all' | 'unread' | 'alert';

export const CENTRE_LIST_LIMIT = 100;
const ignore = () => undefined;

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** Tab and Shift+Tab go round the dialog's own controls and never leave it while it is open. */
export function trapTab(panel: HTMLElement | null, event: ReactKeyboardEvent): void {
  if (event.key !== 'Tab' || !panel || !panel.contains(event.target as Node)) return;
  const inside = [...panel.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (e) => e.getClientRects().length > 0 || !e.closest('[hidden]'),
  );
  if (inside.length === 0) return;
  const first = inside[0]!;
  const last = inside[inside.length - 1]!;
  const at = document.activeElement;
  if (event.shiftKey && (at === first || at === panel)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && at === last) {
    event.preventDefault();
    first.focus();
  }
}

export function NotificationCenter({
  adapter,
  colors,
  initial,
  now,
  onGoTo,
  onClose,
  returnFocus,
}: {
  adapter: NotificationsAdapter;
  colors: FrameColors;
  /** The item it opens on; shown read (the opener has asked the server to mark it so). */
  initial: AppNotification | null;
  now: () => number;
  onGoTo: (target: GoTo) => void;
  onClose: () => void;
  /** Where focus goes on close when the control that opened it is gone (a toast, the popover). */
  returnFocus?: RefObject<HTMLElement | null>;
}) {
  const { t } = useTranslation('common');
  const [items, setItems] = useState<AppNotification[]>(initial ? [initial] : []);
  const [selectedId, setSelectedId] = useState<string | null>(initial?.id ?? null);
  const [loading, setLoading] = useState(true);
  const [filter, setFilter] = useState<Filter>('all');
  const live = useRef(true);
  // Items this window has asked the server to mark read: a list answer that overtook the PATCH
  // still shows them read.
  const readIds = useRef(new Set<string>(initial ? [initial.id] : []));
  const panel = useRef<HTMLDivElement>(null);
  const overlay = useRef<HTMLDivElement>(null);
  const confirmation = useConfirmation();

  // Focus moves into the dialog and goes back where it was (or to the bell) when it closes.
  useEffect(() => {
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    panel.current?.focus();
    const fallback = returnFocus;
    return () => {
      const target = opener && opener.isConnected && opener !== document.body ? opener : fallback?.current;
      target?.focus();
    };
    // Once per opening.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    live.current = true;
    adapter.list({ limit: CENTRE_LIST_LIMIT }).then(
      (page) => {
        if (!live.current) return;
        setItems(withReadMarks(page.data, readIds.current));
        setLoading(false);
      },
      () => {
        if (live.current) setLoading(false);
      },
    );
    const close = adapter.subscribe?.({
      onNotification: (n) => setItems((current) => withArrival(current, n, Number.MAX_SAFE_INTEGER)),
    });
    return () => {
      live.current = false;
      close?.();
    };
  }, [adapter]);

  useEffect(() => {
    // Escape in the clear confirmation (a dialog of its own, outside the centre) closes only that.
    const onKey = (event: KeyboardEvent) => {
      const target = event.target;
      const elsewhere =
        target instanceof Element &&
        !overlay.current?.contains(target) &&
        target.closest('[role="dialog"], [role="alertdialog"]') !== null;
      if (event.key === 'Escape' && !elsewhere) onClose();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [onClose]);

  const markRead = (id: string) => setItems((c) => c.map((n) => (n.id === id ? { ...n, isRead: true } : n)));
  const select = (n: AppNotification) => {
    setSelectedId(n.id);
    if (!n.isRead) {
      readIds.current.add(n.id);
      adapter.markRead(n.id).then(() => {
        if (live.current) markRead(n.id);
      }, ignore);
    }
  };
  const remove = (id: string) => {
    adapter.remove(id).then(() => {
      if (!live.current) return;
      setItems((c) => c.filter((n) => n.id !== id));
      setSelectedId((s) => (s === id ? null : s));
    }, ignore);
  };
  const markAllRead = () => {
    adapter.markAllRead().then(() => {
      if (live.current) setItems((c) => c.map((n) => ({ ...n, isRead: true })));
    }, ignore);
  };
  // Clearing deletes every notification, read or not, for good: asked first, naming how many.
  const clearAll = () =>
    confirmation.ask({
      title: t('clearConfirmTitle', { defaultValue: '清空全部消息？' }),
      message: t('clearConfirmBody', {
        defaultValue: '全部 {{n}} 条消息（已读和未读）都会被删除，且无法恢复。',
        n: items.length,
      }),
      confirmLabel: t('clearConfirm', { defaultValue: '清空' }),
      run: () =>
        adapter.clear(false).then(
          () => {
            if (live.current) {
              setItems([]);
              setSelectedId(null);
            }
            return true;
          },
          // Failures are swallowed as for every other operation: the list stays as it was.
          () => true,
        ),
    });

  const unread = items.filter((n) => !n.isRead).length;
  const alerts = items.filter((n) => kindOf(n) === 'alert').length;
  const shown = items.filter((n) =>
    filter === 'unread' ? !n.isRead : filter === 'alert' ? kindOf(n) === 'alert' : true,
  );
  const selected = items.find((n) => n.id === selectedId) ?? null;
  const target = selected ? goToTarget(selected.data) : null;
  const at = now();
  const pills: [Filter, string, number][] = [
    ['all', t('all', { defaultValue: '全部' }), items.length],
    ['unread', t('unread', { defaultValue: '未读' }), unread],
    ['alert', t('alertTab', { defaultValue: '预警' }), alerts],
  ];

  return (
    <div
      data-testid="notification-centre-overlay"
      ref={overlay}
      // Below the kit's dialogs (z-50), so the clear confirmation shows above it.
      className="fixed inset-0 z-40 flex items-center justify-center backdrop-blur-sm"
      style={{ background: 'rgba(8,10,18,0.45)' }}
      onClick={onClose}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={t('notificationCentre', { defaultValue: '消息中心' })}
        data-testid="notification-centre"
        ref={panel}
        tabIndex={-1}
        onKeyDown={(event) => trapTab(panel.current, event)}
        onClick={(event) => event.stopPropagation()}
        className="flex flex-col overflow-hidden rounded-2xl shadow-2xl"
        style={{
          width: 'min(920px, 94vw)',
          height: 'min(640px, 88vh)',
          background: colors.panel,
          border: `1px solid ${colors.border}`,
        }}
      >
        <header
          className="flex items-center gap-3 px-5 py-3.5"
          style={{ borderBottom: `1px solid ${colors.border}` }}
        >
          <span
            className="flex h-9 w-9 items-center justify-center rounded-lg text-white"
            style={{ background: 'var(--product-action)' }}
          >
            <Bell size={18} aria-hidden />
          </span>
          <div className="min-w-0 flex-1">
            <h2 className="text-sm font-semibold" style={{ color: colors.heading }}>
              {t('notificationCentre', { defaultValue: '消息中心' })}
            </h2>
            <p className="text-xs" style={{ color: colors.muted }} data-testid="centre-unread">
              {unread > 0
                ? t('unreadCount', { defaultValue: '{{n}} 未读', n: unread })
                : t('allCaughtUp', { defaultValue: '已全部读完' })}
            </p>
          </div>
          <HeaderButton
            disabled={unread === 0}
            onClick={markAllRead}
            color="var(--product-action)"
            colors={colors}
          >
            {t('markAllRead', { defaultValue: '全部已读' })}
          </HeaderButton>
          <HeaderButton disabled={items.length === 0} onClick={clearAll} color="#dc2626" colors={colors}>
            {t('clearAll', { defaultValue: '清空' })}
          </HeaderButton>
          <button
            type="button"
            aria-label="close"
            data-testid="centre-close"
            onClick={onClose}
            style={{ color: colors.muted }}
          >
            <X size={18} aria-hidden />
          </button>
        </header>
        <div className="flex gap-2 px-5 py-2.5" role="tablist">
          {pills.map(([key, text, n]) => (
            <button
              key={key}
              type="button"
              role="tab"
              aria-selected={filter === key}
              data-filter={key}
              onClick={() => setFilter(key)}
              className="rounded-full px-3 py-1 text-xs"
              style={
                filter === key
                  ? { background: 'var(--product-action)', color: '#fff' }
                  : { background: 'var(--color-default-100)', color: colors.body }
              }
            >
              {text} {n}
            </button>
          ))}
        </div>
        <div className="flex min-h-0 flex-1" style={{ borderTop: `1px solid ${colors.hairline}` }}>
          <div
            className="min-h-0 overflow-y-auto"
            style={{
              width: selected ? '46%' : '100%',
              borderRight: selected ? `1px solid ${colors.border}` : undefined,
            }}
            data-testid="centre-list"
          >
            {loading ? (
              <p className="p-6 text-center text-xs" style={{ color: colors.muted }}>
                {t('loading', { defaultValue: '加载中…' })}
              </p>
            ) : shown.length === 0 ? (
              <div className="flex flex-col items-center gap-2 p-10 text-xs" style={{ color: colors.muted }}>
                <Inbox size={28} aria-hidden />
                {t('noNotifications', { defaultValue: '暂无消息' })}
              </div>
            ) : (
              shown.map((n) => (
                <NotificationRow
                  key={n.id}
                  n={n}
                  colors={colors}
                  now={at}
                  bodyLines={1}
                  selected={n.id === selectedId}
                  onActivate={() => select(n)}
                  end={
                    <button
                      type="button"
                      aria-label="delete"
                      onClick={(event) => {
                        event.stopPropagation();
                        remove(n.id);
                      }}
                      className="self-center opacity-0 group-hover:opacity-100 focus:opacity-100"
                      style={{ color: colors.muted }}
                    >
                      <Trash2 size={14} aria-hidden />
                    </button>
                  }
                />
              ))
            )}
          </div>
          {selected ? (
            <section className="flex min-h-0 flex-1 flex-col" data-testid="centre-detail">
              <div className="min-h-0 flex-1 overflow-y-auto px-5 py-4">
                <div className="flex items-center gap-2 text-xs" style={{ color: colors.muted }}>
                  {kindOf(selected) === 'alert' ? (
                    <span
                      className="h-2 w-2 rounded-full"
                      style={{ background: severityColor(selected.severity) }}
                    />
                  ) : null}
                  <CategoryChip n={selected} />
                  <TimeCell value={selected.createdAt} />
                </div>
                <h3 translate="no" className="mt-2 text-base font-semibold" style={{ color: colors.heading }}>
                  {selected.title}
                </h3>
                <p
                  translate="no"
                  data-testid="centre-body"
                  className="mt-2 whitespace-pre-wrap break-words text-sm"
                  style={{ color: colors.body }}
                >
                  {selected.body}
                </p>
                {extraFields(selected.data).length > 0 ? (
                  <table className="mt-4 w-full text-xs" data-testid="centre-fields">
                    <tbody>
                      {extraFields(selected.data).map(([key, value]) => (
                        <tr key={key} style={{ borderTop: `1px solid ${colors.hairline}` }}>
                          <td
                            translate="no"
                            className="py-1.5 pr-3 align-top"
                            style={{ color: colors.muted }}
                          >
                            {key}
                          </td>
                          <td
                            translate="no"
                            className="break-all py-1.5 font-mono"
                            style={{ color: colors.heading }}
                          >
                            {value}
                          </td>
                        </tr>
                      ))}
                    </tbody>
                  </table>
                ) : null}
              </div>
              <footer
                className="flex items-center gap-2 px-5 py-3"
                style={{ borderTop: `1px solid ${colors.border}` }}
              >
                {target ? (
                  <button
                    type="button"
                    data-testid="centre-goto"
                    onClick={() => onGoTo(target)}
                    className="inline-flex items-center gap-1 rounded-md px-3 py-1.5 text-xs text-white"
                    style={{ background: 'var(--product-action)' }}
                  >
                    {t('goTo', { defaultValue: '前往处理' })}
                    <ExternalLink size={12} aria-hidden />
                  </button>
                ) : null}
                <button
                  type="button"
                  onClick={() => remove(selected.id)}
                  className="rounded-md px-3 py-1.5 text-xs"
                  style={{ color: '#dc2626', border: `1px solid ${colors.border}` }}
                >
                  {t('delete', { defaultValue: '删除' })}
                </button>
                <button
                  type="button"
                  onClick={() => setSelectedId(null)}
                  className="ml-auto rounded-md px-3 py-1.5 text-xs"
                  style={{ color: colors.body, border: `1px solid ${colors.border}` }}
                >
                  {t('close', { defaultValue: '关闭' })}
                </button>
              </footer>
            </section>
          ) : null}
        </div>
        {/* Rendered in the panel's tree: its clicks stay inside the centre, which they must not close. */}
        {confirmation.dialog}
      </div>
    </div>
  );
}

/** One of the centre's header actions: a small outlined button in the action's colour. */
function HeaderButton({
  disabled,
  onClick,
  color,
  colors,
  children,
}: {
  disabled: boolean;
  onClick: () => void;
  color: string;
  colors: FrameColors;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onClick}
      className="rounded-md px-2.5 py-1 text-xs disabled:opacity-40"
      style={{ color, border: `1px solid ${colors.border}` }}
    >
      {children}
    </button>
  );
}

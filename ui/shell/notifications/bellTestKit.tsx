// What the bell's tests share: a notification, a fake adapter, the bell in its providers.
import { act, fireEvent, render, screen } from '@testing-library/react';
import i18next from 'i18next';
import { I18nextProvider, initReactI18next } from 'react-i18next';
import { vi } from 'vitest';
import { ThemeProvider } from '../theme/ThemeProvider';
import { NotificationBell } from './NotificationBell';
import type { AppNotification, GoTo } from './notificationModel';
import type { NotificationsAdapter, StreamHandlers } from './notificationsAdapter';

export const note = (id: string, extra: Partial<AppNotification> = {}): AppNotification => ({
  id,
  title: `title ${id}`,
  body: `body ${id}`,
  createdAt: new Date().toISOString(),
  isRead: false,
  severity: 'info',
  type: 'system.message',
  ...extra,
});

export function fakeAdapter({ count = 0, list = [] as AppNotification[] } = {}) {
  const streams: StreamHandlers[] = [];
  const closed: number[] = [];
  // The server's unread count: marking one read lowers it, as the platform does.
  let unread = count;
  const adapter = {
    list: vi.fn(async () => ({
      data: list,
      total: list.length,
      unread: list.filter((n) => !n.isRead).length,
    })),
    unreadCount: vi.fn(async () => unread),
    markRead: vi.fn(async () => {
      unread = Math.max(0, unread - 1);
    }),
    markAllRead: vi.fn(async () => undefined),
    remove: vi.fn(async () => undefined),
    clear: vi.fn(async () => undefined),
    subscribe: vi.fn((h: StreamHandlers) => {
      const index = streams.push(h) - 1;
      return () => closed.push(index);
    }),
  } satisfies NotificationsAdapter;
  return { adapter, streams, closed };
}

export function renderBell(adapter: NotificationsAdapter, onGoTo: (t: GoTo) => void = () => undefined) {
  const i18n = i18next.createInstance();
  void i18n.use(initReactI18next).init({ lng: 'zh-CN', resources: {}, initAsync: false });
  return render(
    <I18nextProvider i18n={i18n}>
      <ThemeProvider>
        <NotificationBell adapter={adapter} onGoTo={onGoTo} />
      </ThemeProvider>
    </I18nextProvider>,
  );
}

export const flush = () => act(async () => vi.advanceTimersByTimeAsync(0));

export async function openCentre(list: AppNotification[], onGoTo: (t: GoTo) => void = () => undefined) {
  const f = fakeAdapter({ list });
  renderBell(f.adapter, onGoTo);
  fireEvent.click(screen.getByTestId('notification-bell'));
  await flush();
  fireEvent.click(screen.getByText('查看全部 →'));
  await flush();
  return f;
}

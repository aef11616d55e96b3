import { act, fireEvent, render, screen, within } from '@testing-library/react';
import i18next from 'i18next';
import { I18nextProvider, initReactI18next } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ThemeProvider } from '../theme/ThemeProvider';
import { NotificationBell, TOAST_MS, UNREAD_POLL_MS } from './NotificationBell';
import { fakeAdapter, flush, note, openCentre, renderBell } from './bellTestKit';

beforeEach(() => vi.useFakeTimers({ shouldAdvanceTime: false }));
afterEach(() => vi.useRealTimers());

describe('the bell', () => {
  it.each([
    [0, null],
    [7, '7'],
    [150, '99+'],
  ])('shows an unread count of %i as %s, in the badge and the popover pill', async (count, text) => {
    const { adapter } = fakeAdapter({ count, list: [] });
    adapter.list.mockResolvedValue({ data: [], total: 0, unread: count });
    renderBell(adapter);
    await flush();
    expect(screen.queryByTestId('notification-badge')?.textContent ?? null).toBe(text);
    fireEvent.click(screen.getByTestId('notification-bell'));
    await flush();
    expect(screen.queryByTestId('notification-pill')?.textContent ?? null).toBe(text);
  });

  it('asks the count every 30 seconds and keeps the last one when a poll fails', async () => {
    const { adapter } = fakeAdapter({ count: 2 });
    renderBell(adapter);
    await flush();
    expect(adapter.unreadCount).toHaveBeenCalledTimes(1);
    adapter.unreadCount.mockRejectedValueOnce(new Error('offline'));
    await act(async () => vi.advanceTimersByTimeAsync(UNREAD_POLL_MS));
    expect(adapter.unreadCount).toHaveBeenCalledTimes(2);
    expect(screen.getByTestId('notification-badge')).toHaveTextContent('2');
    adapter.unreadCount.mockResolvedValueOnce(5);
    await act(async () => vi.advanceTimersByTimeAsync(UNREAD_POLL_MS));
    expect(screen.getByTestId('notification-badge')).toHaveTextContent('5');
  });

  it('opens one stream, keeps it across re-renders, and closes it on unmount', async () => {
    const { adapter, closed } = fakeAdapter();
    const i18n = i18next.createInstance();
    void i18n.use(initReactI18next).init({ lng: 'zh-CN', resources: {}, initAsync: false });
    // A new go-to handler on every render, as a frame that rebuilds its configuration gives.
    const tree = (n: number) => (
      <I18nextProvider i18n={i18n}>
        <ThemeProvider>
          <NotificationBell adapter={adapter} onGoTo={() => n} />
        </ThemeProvider>
      </I18nextProvider>
    );
    const view = render(tree(1));
    for (let n = 2; n < 6; n += 1) view.rerender(tree(n));
    await flush();
    expect(adapter.subscribe).toHaveBeenCalledTimes(1);
    expect(closed).toEqual([]);
    view.unmount();
    expect(closed).toEqual([0]);
  });

  it('toasts a new arrival once, for 4500 ms, and lists it once', async () => {
    const { adapter, streams } = fakeAdapter();
    renderBell(adapter);
    await flush();
    act(() => streams[0]!.onNotification!(note('n1', { title: 'Home Depot payout' })));
    expect(screen.getByTestId('notification-toast')).toHaveTextContent('Home Depot payout');
    act(() => streams[0]!.onNotification!(note('n1', { title: 'Home Depot payout' })));
    await act(async () => vi.advanceTimersByTimeAsync(TOAST_MS - 1));
    expect(screen.getByTestId('notification-toast')).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(screen.queryByTestId('notification-toast')).toBeNull();
    // The repeat of n1 did not restart the toast or add a row.
    adapter.list.mockImplementationOnce(async () => {
      throw new Error('offline');
    });
    fireEvent.click(screen.getByTestId('notification-bell'));
    await flush();
    expect(within(screen.getByTestId('notification-list')).getAllByRole('button')).toHaveLength(1);
    act(() => streams[0]!.onUnread!(12));
    expect(screen.getByTestId('notification-badge')).toHaveTextContent('12');
  });

  it.each([['click'], ['Enter'], [' ']])(
    'activating the toast by %s marks it read and opens the centre on it',
    async (how) => {
      const { adapter, streams } = fakeAdapter({ count: 3 });
      adapter.list.mockResolvedValue({
        data: [note('n1', { body: 'line one\nline two' })],
        total: 1,
        unread: 1,
      });
      renderBell(adapter);
      await flush();
      act(() => streams[0]!.onNotification!(note('n1', { body: 'line one\nline two' })));
      const toast = screen.getByTestId('notification-toast');
      expect(toast).toHaveAttribute('role', 'status');
      expect(toast).toHaveAttribute('tabindex', '0');
      if (how === 'click') fireEvent.click(toast);
      else fireEvent.keyDown(toast, { key: how });
      await flush();
      expect(adapter.markRead).toHaveBeenCalledWith('n1');
      expect(screen.getByTestId('notification-badge')).toHaveTextContent('2');
      expect(screen.queryByTestId('notification-toast')).toBeNull();
      expect(screen.getByTestId('centre-detail')).toBeInTheDocument();
      expect(screen.getByTestId('centre-body').textContent).toBe('line one\nline two');
    },
  );

  it('opened from the toast, shows the item read when the list answer beats the write', async () => {
    const { adapter, streams } = fakeAdapter({ count: 1 });
    // The server has not seen the PATCH yet when it answers the centre's GET.
    let finishWrite = () => undefined as void;
    adapter.markRead.mockImplementation(() => new Promise<void>((resolve) => (finishWrite = resolve)));
    adapter.list.mockResolvedValue({ data: [note('n1'), note('n2', { isRead: true })], total: 2, unread: 1 });
    renderBell(adapter);
    await flush();
    act(() => streams[0]!.onNotification!(note('n1')));
    fireEvent.click(screen.getByTestId('notification-toast'));
    await flush();
    const row = screen.getByTestId('centre-list').querySelector('[data-notification-id="n1"]');
    expect(row).not.toHaveAttribute('data-unread');
    expect(screen.getByTestId('centre-unread')).toHaveTextContent('已全部读完');
    await act(async () => finishWrite());
    expect(row).not.toHaveAttribute('data-unread');
  });

  it('names the bell by its visible count', async () => {
    const { adapter } = fakeAdapter({ count: 150 });
    renderBell(adapter);
    await flush();
    const bell = screen.getByTestId('notification-bell');
    expect(bell).toHaveAccessibleName('消息，99+ 条未读');
    expect(bell.getAttribute('aria-label')).toContain(screen.getByTestId('notification-badge').textContent!);
  });

  it('counts an item read once when the stream carries the new count before the write answers', async () => {
    const { adapter, streams } = fakeAdapter({ count: 3 });
    // The server publishes the new count on the stream while it answers the write.
    adapter.markRead.mockImplementation(async () => {
      act(() => streams[0]!.onUnread!(2));
    });
    adapter.unreadCount.mockResolvedValueOnce(3).mockResolvedValue(2);
    renderBell(adapter);
    await flush();
    act(() => streams[0]!.onNotification!(note('n1')));
    fireEvent.click(screen.getByTestId('notification-toast'));
    await flush();
    expect(screen.getByTestId('notification-badge')).toHaveTextContent('2');
  });

  it('shows tabs only when the list holds an alert, messages first', async () => {
    const { adapter } = fakeAdapter();
    adapter.list.mockResolvedValueOnce({ data: [note('m1'), note('m2')], total: 2, unread: 2 });
    renderBell(adapter);
    fireEvent.click(screen.getByTestId('notification-bell'));
    await flush();
    expect(screen.queryByRole('tablist')).toBeNull();
    fireEvent.click(screen.getByTestId('notification-bell'));
    adapter.list.mockResolvedValueOnce({
      data: [note('m1'), note('a1', { severity: 'critical' })],
      total: 2,
      unread: 2,
    });
    fireEvent.click(screen.getByTestId('notification-bell'));
    await flush();
    expect(screen.getByRole('tab', { name: '消息' })).toHaveAttribute('aria-selected', 'true');
    const rows = () =>
      Array.from(document.querySelectorAll('[data-notification-id]')).map((e) =>
        e.getAttribute('data-notification-id'),
      );
    expect(rows()).toEqual(['m1']);
    fireEvent.click(screen.getByRole('tab', { name: '预警' }));
    expect(rows()).toEqual(['a1']);
  });

  it('marks everything read with 全部已读', async () => {
    const { adapter } = fakeAdapter({ count: 2 });
    adapter.list.mockResolvedValue({ data: [note('a'), note('b')], total: 2, unread: 2 });
    renderBell(adapter);
    fireEvent.click(screen.getByTestId('notification-bell'));
    await flush();
    fireEvent.click(screen.getByText('全部已读'));
    await flush();
    expect(adapter.markAllRead).toHaveBeenCalledTimes(1);
    expect(screen.queryByTestId('notification-badge')).toBeNull();
    expect(document.querySelectorAll('[data-unread]')).toHaveLength(0);
  });
});

describe('the centre', () => {
  it('lists 100, filters, shows the body as text with its line breaks and the extra fields', async () => {
    const html = '<img src=x onerror="window.__pwned=1">';
    const { adapter } = await openCentre([
      note('n1', {
        body: `first\nsecond ${html}`,
        data: { link: '/withdrawal', amount: '12.50', html },
        category: 'finance',
      }),
      note('n2', { isRead: true, severity: 'warning' }),
    ]);
    expect(adapter.list).toHaveBeenLastCalledWith({ limit: 100 });
    const centre = screen.getByTestId('notification-centre');
    expect(within(centre).getByTestId('centre-unread')).toHaveTextContent('1 未读');
    fireEvent.click(within(centre).getByText('title n1'));
    await flush();
    expect(adapter.markRead).toHaveBeenCalledWith('n1');
    expect(within(centre).getByTestId('centre-unread')).toHaveTextContent('已全部读完');
    expect(screen.getByTestId('centre-body').textContent).toBe(`first\nsecond ${html}`);
    expect(document.querySelector('[data-testid="centre-detail"] img')).toBeNull();
    const rows = Array.from(screen.getByTestId('centre-fields').querySelectorAll('tr')).map(
      (r) => r.textContent,
    );
    expect(rows).toEqual(['amount12.50', `html${html}`]);
    fireEvent.click(within(centre).getByRole('tab', { name: /预警/ }));
    expect(
      Array.from(centre.querySelectorAll('[data-notification-id]')).map((e) =>
        e.getAttribute('data-notification-id'),
      ),
    ).toEqual(['n2']);
  });

  it.each([
    [{ link: '/withdrawal?tab=pending' }, { kind: 'route', path: '/withdrawal?tab=pending' }],
    [{ url: 'https://pay.example/x' }, { kind: 'external', url: 'https://pay.example/x' }],
    [{ link: 'javascript:window.__pwned=1' }, null],
    [{ link: 'data:text/html,x' }, null],
    [{ link: 'file:///etc/passwd' }, null],
  ])('前往处理 for %j', async (data, expected) => {
    const onGoTo = vi.fn();
    await openCentre([note('n1', { data })], onGoTo);
    fireEvent.click(screen.getByText('title n1'));
    await flush();
    const button = screen.queryByTestId('centre-goto');
    if (!expected) {
      expect(button).toBeNull();
      return;
    }
    expect(button!.getAttribute('href')).toBeNull();
    fireEvent.click(button!);
    expect(onGoTo).toHaveBeenCalledWith(expected);
    // A console page replaces the centre; a site opens beside it.
    expect(screen.queryByTestId('notification-centre') === null).toBe(expected.kind === 'route');
  });

  it('deletes a row, clears everything, and closes on Escape and on the overlay only', async () => {
    const { adapter } = await openCentre([note('n1'), note('n2')]);
    fireEvent.click(screen.getByText('title n1'));
    await flush();
    fireEvent.click(within(screen.getByTestId('centre-detail')).getByText('删除'));
    await flush();
    expect(adapter.remove).toHaveBeenCalledWith('n1');
    expect(screen.queryByTestId('centre-detail')).toBeNull();
    expect(screen.queryByText('title n1')).toBeNull();
    fireEvent.click(screen.getByText('清空'));
    await flush();
    // Clearing asks first, saying how many go; nothing is sent before the answer.
    const ask = screen.getByRole('alertdialog');
    expect(ask).toHaveTextContent('全部 1 条消息');
    expect(adapter.clear).not.toHaveBeenCalled();
    fireEvent.click(within(ask).getByRole('button', { name: '清空' }));
    await act(async () => vi.advanceTimersByTimeAsync(1000));
    expect(adapter.clear).toHaveBeenCalledWith(false);
    expect(screen.getByText('暂无消息')).toBeInTheDocument();
    fireEvent.click(screen.getByTestId('notification-centre'));
    expect(screen.getByTestId('notification-centre')).toBeInTheDocument();
    fireEvent.click(screen.getByTestId('notification-centre-overlay'));
    expect(screen.queryByTestId('notification-centre')).toBeNull();
  });

  it('takes focus, keeps Tab inside, and gives focus back to the bell on close', async () => {
    await openCentre([note('n1')]);
    const centre = screen.getByTestId('notification-centre');
    expect(centre).toHaveFocus();
    const controls = [...centre.querySelectorAll<HTMLElement>('button:not([disabled]), [tabindex="0"]')];
    const first = controls[0]!;
    const last = controls[controls.length - 1]!;
    last.focus();
    fireEvent.keyDown(last, { key: 'Tab' });
    expect(first).toHaveFocus();
    fireEvent.keyDown(first, { key: 'Tab', shiftKey: true });
    expect(last).toHaveFocus();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByTestId('notification-centre')).toBeNull();
    // The popover's "view all" that opened it is gone: focus returns to the bell.
    expect(screen.getByTestId('notification-bell')).toHaveFocus();
  });

  it('Escape in the clear question leaves the centre open and clears nothing', async () => {
    const { adapter } = await openCentre([note('n1')]);
    fireEvent.click(screen.getByText('清空'));
    await flush();
    const ask = screen.getByRole('alertdialog');
    fireEvent.keyDown(within(ask).getByRole('button', { name: '取消' }), { key: 'Escape' });
    await flush();
    expect(screen.getByTestId('notification-centre')).toBeInTheDocument();
    expect(adapter.clear).not.toHaveBeenCalled();
    expect(screen.getByText('title n1')).toBeInTheDocument();
  });

  it('keeps its list when an operation fails', async () => {
    const { adapter } = await openCentre([note('n1')]);
    adapter.remove.mockRejectedValueOnce(new Error('500'));
    fireEvent.click(screen.getByLabelText('delete'));
    await flush();
    expect(screen.getByText('title n1')).toBeInTheDocument();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByTestId('notification-centre')).toBeNull();
  });
});

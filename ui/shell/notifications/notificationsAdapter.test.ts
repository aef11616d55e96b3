import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  createNotificationsAdapter,
  dispatchStreamMessage,
  idSegment,
  openNotificationStream,
  type StreamHandlers,
} from './notificationsAdapter';

function recorder(answer: unknown = undefined) {
  const calls: [string, string][] = [];
  const request = vi.fn(async (path: string, init?: RequestInit) => {
    calls.push([init?.method ?? 'GET', path]);
    return answer;
  });
  return { calls, request };
}

describe('the adapter’s requests', () => {
  it.each<[string, (a: ReturnType<typeof createNotificationsAdapter>) => Promise<unknown>, [string, string]]>(
    [
      ['list()', (a) => a.list(), ['GET', '/notifications?limit=20']],
      [
        'list(all options)',
        (a) => a.list({ category: 'finance', unread: true, limit: 100 }),
        ['GET', '/notifications?category=finance&unread=true&limit=100'],
      ],
      ['list(unread false)', (a) => a.list({ unread: false, limit: 5 }), ['GET', '/notifications?limit=5']],
      [
        'list(category to encode)',
        (a) => a.list({ category: 'a&b=c' }),
        ['GET', '/notifications?category=a%26b%3Dc&limit=20'],
      ],
      ['unreadCount', (a) => a.unreadCount(), ['GET', '/notifications/unread-count']],
      ['markRead', (a) => a.markRead('ntf_1'), ['PATCH', '/notifications/ntf_1/read']],
      [
        'markRead of a path-like id',
        (a) => a.markRead('../../users/me'),
        ['PATCH', '/notifications/..%2F..%2Fusers%2Fme/read'],
      ],
      ['markRead of ".."', (a) => a.markRead('..'), ['PATCH', '/notifications/%2E%2E/read']],
      [
        'markRead with a query in the id',
        (a) => a.markRead('x?y=1#z'),
        ['PATCH', '/notifications/x%3Fy%3D1%23z/read'],
      ],
      ['markAllRead', (a) => a.markAllRead(), ['POST', '/notifications/read-all']],
      ['remove', (a) => a.remove('ntf 2'), ['DELETE', '/notifications/ntf%202']],
      ['remove of "."', (a) => a.remove('.'), ['DELETE', '/notifications/%2E']],
      ['clear(false)', (a) => a.clear(false), ['DELETE', '/notifications/clear']],
      ['clear(true)', (a) => a.clear(true), ['DELETE', '/notifications/clear?onlyRead=true']],
    ],
  )('%s', async (_name, call, expected) => {
    const { calls, request } = recorder();
    await call(createNotificationsAdapter(request));
    expect(calls).toEqual([expected]);
  });

  it('sends no body with markAllRead', async () => {
    const { request } = recorder();
    await createNotificationsAdapter(request).markAllRead();
    expect(request.mock.calls[0]![1]!.body).toBeUndefined();
  });

  it.each([
    [5, 5],
    [{ count: 7 }, 7],
    [{ count: 'x' }, 0],
    [undefined, 0],
  ])('unreadCount reads %j as %i', async (answer, n) => {
    expect(await createNotificationsAdapter(recorder(answer).request).unreadCount()).toBe(n);
  });

  it.each([
    [{ data: [{ id: 'a' }, { nope: 1 }], total: 2, unread: 1 }, ['a'], 2, 1],
    [{}, [], 0, 0],
    [undefined, [], 0, 0],
  ])('list reads %j', async (answer, ids, total, unread) => {
    const page = await createNotificationsAdapter(recorder(answer).request).list();
    expect(page.data.map((n) => n.id)).toEqual(ids);
    expect([page.total, page.unread]).toEqual([total, unread]);
  });

  it('has subscribe only with a stream configuration', () => {
    const { request } = recorder();
    expect(createNotificationsAdapter(request).subscribe).toBeUndefined();
    expect(
      typeof createNotificationsAdapter(request, { base: 'http://x', getToken: () => 't' }).subscribe,
    ).toBe('function');
  });

  it.each([['..'], ['.'], ['a/b'], ['%2e%2e'], ['ok']])(
    'idSegment(%s) is one segment that is not a dot segment',
    (id) => {
      const segment = idSegment(id);
      expect(segment).not.toMatch(/[/?#]/);
      expect(['.', '..']).not.toContain(segment);
      expect(decodeURIComponent(segment)).toBe(id);
    },
  );
});

describe('stream messages', () => {
  it.each([
    ['{"kind":"notification","payload":{"id":"n1","title":"T"}}', ['n', 'n1']],
    ['{"kind":"unread","payload":{"count":4}}', ['u', 4]],
    ['{"kind":"unread","payload":{}}', ['u', 0]],
    ['{"kind":"unread"}', ['u', 0]],
    ['{"kind":"other","payload":{}}', null],
    ['{"kind":"notification","payload":{"title":"no id"}}', null],
    ['not json', null],
    ['null', null],
  ])('%s', (data, expected) => {
    const seen: unknown[] = [];
    const handlers: StreamHandlers = {
      onNotification: (n) => seen.push(['n', n.id]),
      onUnread: (c) => seen.push(['u', c]),
    };
    dispatchStreamMessage(data, handlers);
    expect(seen).toEqual(expected ? [expected] : []);
  });
});

class FakeSource {
  static all: FakeSource[] = [];
  closed = false;
  onopen: (() => void) | null = null;
  onmessage: ((e: { data: string }) => void) | null = null;
  onerror: (() => void) | null = null;
  constructor(
    readonly url: string,
    readonly init: { withCredentials?: boolean },
  ) {
    FakeSource.all.push(this);
  }
  close() {
    this.closed = true;
  }
}

describe('the stream', () => {
  beforeEach(() => {
    FakeSource.all = [];
    vi.useFakeTimers();
  });
  afterEach(() => vi.useRealTimers());
  const flush = () => vi.advanceTimersByTimeAsync(0);

  it('opens with the encoded token and cookies, reconnects with a growing wait and a fresh token, and closes for good', async () => {
    const tokens = ['a b', 'second', 'third', 'fourth'];
    const getToken = vi.fn(async () => tokens.shift());
    const got: string[] = [];
    const close = openNotificationStream(
      {
        base: 'http://api.test/',
        getToken,
        retryMs: 100,
        maxRetryMs: 250,
        EventSource: FakeSource as unknown as typeof EventSource,
      },
      { onNotification: (n) => got.push(n.id) },
    );
    await flush();
    expect(FakeSource.all.map((s) => s.url)).toEqual([
      'http://api.test/api/v1/notifications/stream?access_token=a%20b',
    ]);
    expect(FakeSource.all[0]!.init.withCredentials).toBe(true);

    FakeSource.all[0]!.onerror!();
    expect(FakeSource.all[0]!.closed).toBe(true);
    await vi.advanceTimersByTimeAsync(99);
    expect(FakeSource.all).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(FakeSource.all[1]!.url).toContain('access_token=second');

    FakeSource.all[1]!.onerror!();
    await vi.advanceTimersByTimeAsync(199);
    expect(FakeSource.all).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(FakeSource.all).toHaveLength(3);
    // Capped.
    FakeSource.all[2]!.onerror!();
    await vi.advanceTimersByTimeAsync(250);
    expect(FakeSource.all).toHaveLength(4);

    FakeSource.all[3]!.onmessage!({ data: '{"kind":"notification","payload":{"id":"n9"}}' });
    expect(got).toEqual(['n9']);
    // A message resets the wait.
    FakeSource.all[3]!.onerror!();
    await vi.advanceTimersByTimeAsync(100);
    expect(FakeSource.all).toHaveLength(5);

    close();
    expect(FakeSource.all[4]!.closed).toBe(true);
    FakeSource.all[4]!.onerror!();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(FakeSource.all).toHaveLength(5);
  });

  it.each([
    ['closed before the token arrives', true, 'tok', 0],
    ['no token', false, null, 1],
    ['the token provider fails', false, 'throw', 1],
  ])('%s', async (_name, closeEarly, token, sources) => {
    const close = openNotificationStream(
      {
        base: 'http://api.test',
        getToken: async () => {
          if (token === 'throw') throw new Error('no');
          return token as string | null;
        },
        EventSource: FakeSource as unknown as typeof EventSource,
      },
      {},
    );
    if (closeEarly) close();
    await flush();
    expect(FakeSource.all).toHaveLength(sources);
    if (sources) expect(FakeSource.all[0]!.url).toBe('http://api.test/api/v1/notifications/stream');
    close();
  });
});

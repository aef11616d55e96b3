import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeHost, jsonResponse, tokenRecord } from '../test/fakeHost';
import { userKeyOf } from './jwt';
import { authFetch } from './authFetch';
import { logout, navigation } from './logout';
import { redeemLauncherHandoff } from './productAccess';
import {
  forgetKeptPairForTests,
  refreshIfNeeded,
  onRenewalTroubleChanged,
  refreshTokens,
  renewalKey,
  renewalTrouble,
  SESSION_EXPIRED,
  SPENT_TOKEN_WAIT_MS,
  STALE_RESPONSE,
  syncFromHost,
} from './renewal';
import {
  isAuthenticated,
  onTokensChanged,
  resetAnnouncedUserForTests,
  setTokens,
  storedTokens,
} from './tokenStore';

const BASE = 'http://api.test/api/v1';
let fetchMock: ReturnType<typeof vi.fn>;
let load: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  sessionStorage.clear();
  resetAnnouncedUserForTests();
  forgetKeptPairForTests();
  fetchMock = vi.fn();
  vi.stubGlobal('fetch', fetchMock);
  load = vi.spyOn(navigation, 'load').mockImplementation(() => undefined);
});
afterEach(() => {
  FakeHost.remove();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const refreshCalls = () => fetchMock.mock.calls.filter(([url]) => String(url).endsWith('/auth/refresh'));
const answer = (overrides: Record<string, unknown> = {}) => ({
  access_token: tokenRecord('alice', 'org1').accessToken,
  refresh_token: 'rt-new',
  expires_in: 3600,
  org_id: 'org1',
  ...overrides,
});

/** Alice signed in to org1, her pair held both here and by an installed host; it expires in `expiresIn` ms. */
function signedInWithHost(overrides: Record<string, unknown> = {}, expiresIn = 60000) {
  const host = new FakeHost().install();
  const mine = tokenRecord('alice', 'org1', { expiresAt: Date.now() + expiresIn, ...overrides });
  setTokens(mine, null, false);
  host.seed({ ...mine, userKey: userKeyOf(mine.accessToken, mine.orgId) });
  return { host, mine };
}

describe('renewal key', () => {
  it('differs in each of base, organisation, refresh token and generation', () => {
    const key = renewalKey('b', 'o', 'r', 1);
    expect(
      new Set([
        key,
        renewalKey('c', 'o', 'r', 1),
        renewalKey('b', 'p', 'r', 1),
        renewalKey('b', 'o', 's', 1),
        renewalKey('b', 'o', 'r', 2),
      ]).size,
    ).toBe(5);
    expect(renewalKey('b', undefined, 'r', 1)).not.toBe(renewalKey('b', '', 'r', 1));
  });

  it('shares one renewal between three keep-alive triggers', async () => {
    setTokens(tokenRecord('alice', 'org1', { expiresAt: Date.now() + 240000 }), null, false);
    fetchMock.mockImplementation(async () => jsonResponse(200, answer()));
    await Promise.all([
      refreshIfNeeded({ apiBase: BASE }),
      refreshIfNeeded({ apiBase: BASE }),
      refreshIfNeeded({ apiBase: BASE }),
    ]);
    expect(refreshCalls()).toHaveLength(1);
    expect(storedTokens()?.refreshToken).toBe('rt-new');
  });

  it('does not renew with more than five minutes left', async () => {
    setTokens(tokenRecord('alice', 'org1', { expiresAt: Date.now() + 600000 }), null, false);
    await refreshIfNeeded({ apiBase: BASE });
    expect(fetchMock).not.toHaveBeenCalled();
  });
});

describe('refreshTokens', () => {
  it('keeps the old refresh token and the requested organisation when the answer lacks them', async () => {
    setTokens(
      tokenRecord('alice', 'org1', { refreshToken: 'rt-old', idToken: 'id-old', scopes: ['s1'] }),
      'acme · alice',
      false,
    );
    fetchMock.mockResolvedValue(jsonResponse(200, { access_token: 'a2', expires_in: 60 }));
    const next = await refreshTokens('org1', { apiBase: BASE });
    expect(next).toMatchObject({
      accessToken: 'a2',
      refreshToken: 'rt-old',
      orgId: 'org1',
      idToken: 'id-old',
      scopes: ['s1'],
    });
    const [url, init] = fetchMock.mock.calls[0] as [string, RequestInit];
    expect(url).toBe(`${BASE}/auth/refresh`);
    expect(init.credentials).toBe('include');
    expect(JSON.parse(String(init.body))).toEqual({ organizationId: 'org1', refreshToken: 'rt-old' });
  });

  // The server's expires_at has whole seconds: two renewals answered within one second would carry the
  // same expiry, and the host drops a new pair whose expiry is not later than the stored one's.
  it.each([
    [
      'expires_in and a whole-second expires_at',
      { expires_in: 60, expires_at: 1_700_000_060_000 },
      1_700_000_060_750,
    ],
    ['expires_in alone', { expires_in: 60 }, 1_700_000_060_750],
    ['expires_at alone', { expires_in: undefined, expires_at: 1_700_000_061_000 }, 1_700_000_061_000],
  ])('counts the renewed expiry from the answer’s arrival (%s)', async (_, expiry, wanted) => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(1_700_000_000_750);
    try {
      setTokens(tokenRecord('alice', 'org1'), null, false);
      fetchMock.mockResolvedValue(jsonResponse(200, answer(expiry)));
      const next = await refreshTokens('org1', { apiBase: BASE });
      expect(next.expiresAt).toBe(wanted);
    } finally {
      vi.useRealTimers();
    }
  });

  it('gives up when a sign-in happens while the request is in flight', async () => {
    setTokens(tokenRecord('alice', 'org1'), null, false);
    const newer = tokenRecord('bob', 'org1');
    fetchMock.mockImplementation(async () => {
      setTokens(newer, null, false);
      return jsonResponse(200, answer());
    });
    await expect(refreshTokens('org1', { apiBase: BASE })).rejects.toThrow(STALE_RESPONSE);
    expect(storedTokens()?.accessToken).toBe(newer.accessToken);
  });

  it('signs out on 401 when there is nothing to adopt', async () => {
    setTokens(tokenRecord('alice', 'org1'), null, false);
    fetchMock.mockResolvedValue(jsonResponse(401, { message: 'used' }));
    await expect(refreshTokens('org1', { apiBase: BASE })).rejects.toThrow(SESSION_EXPIRED);
    expect(storedTokens()).toBeNull();
    expect(localStorage.getItem('refresh_token')).toBeNull();
  });

  it.each([
    [500, '会话续期暂时失败（HTTP 500），请稍后重试'],
    [403, '会话续期暂时失败（HTTP 403），请稍后重试'],
  ])('keeps the sign-in on HTTP %i', async (status, message) => {
    setTokens(tokenRecord('alice', 'org1'), null, false);
    fetchMock.mockResolvedValue(jsonResponse(status, {}));
    await expect(refreshTokens('org1', { apiBase: BASE })).rejects.toThrow(message);
    expect(isAuthenticated()).toBe(true);
  });

  it('adopts the pair another process wrote after its refresh token was used (401)', async () => {
    const { host } = signedInWithHost();
    const rotated = tokenRecord('alice', 'org1', { expiresAt: Date.now() + 3600000 });
    fetchMock.mockImplementation(async () => {
      host.seed({ ...rotated, userKey: 'alice:org1' });
      return jsonResponse(401, { message: 'refresh token is unknown, used, revoked or expired' });
    });
    const next = await refreshTokens('org1', { apiBase: BASE });
    expect(next.refreshToken).toBe(rotated.refreshToken);
    expect(isAuthenticated()).toBe(true);
    expect(refreshCalls()).toHaveLength(1);
  });

  describe('a refresh token spent elsewhere whose pair is not written yet (401)', () => {
    const mine = () => tokenRecord('alice', 'org1', { expiresAt: Date.now() + 60000 });
    const rotated = () => tokenRecord('alice', 'org1', { expiresAt: Date.now() + 3600000 });
    const refused = () =>
      jsonResponse(401, { message: 'refresh token is unknown, used, revoked or expired' });
    // This window and the shared session hold the same pair, whose renewal the server refuses as spent.
    const spentPair = () => {
      const host = new FakeHost().install();
      const record = mine();
      setTokens(record, null, false);
      host.seed({ ...record, userKey: 'alice:org1' });
      return { host, record };
    };
    const refusedRenewal = () => {
      fetchMock.mockResolvedValue(refused());
      return refreshTokens('org1', { apiBase: BASE }).catch((e: unknown) => e);
    };
    beforeEach(() => {
      vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    });
    afterEach(() => {
      vi.useRealTimers();
    });

    it.each([
      ['at once', 0],
      ['two seconds later', 2000],
      ['just inside the wait', SPENT_TOKEN_WAIT_MS - 500],
    ])('adopts the pair the other writer brings %s, without a sign-out', async (_, delay) => {
      const { host } = spentPair();
      const theirs = rotated();
      fetchMock.mockImplementation(async () => {
        setTimeout(() => host.seed({ ...theirs, userKey: 'alice:org1' }), delay);
        return refused();
      });
      const renewal = refreshTokens('org1', { apiBase: BASE });
      const signOuts: unknown[] = [];
      const stop = onTokensChanged((t) => {
        if (t === null) signOuts.push(t);
      });
      await vi.advanceTimersByTimeAsync(delay + 1000);
      await expect(renewal).resolves.toMatchObject({ refreshToken: theirs.refreshToken });
      stop();
      expect(signOuts).toEqual([]);
      expect(storedTokens()?.refreshToken).toBe(theirs.refreshToken);
      expect(refreshCalls()).toHaveLength(1);
    });

    it('signs out once the wait passes with nothing to adopt', async () => {
      const { record } = spentPair();
      const outcome = refusedRenewal();
      await vi.advanceTimersByTimeAsync(SPENT_TOKEN_WAIT_MS - 1000);
      expect(storedTokens()?.refreshToken).toBe(record.refreshToken);
      await vi.advanceTimersByTimeAsync(2000);
      expect(String(await outcome)).toContain(SESSION_EXPIRED);
      expect(storedTokens()).toBeNull();
      expect(localStorage.getItem('refresh_token')).toBeNull();
      expect(refreshCalls()).toHaveLength(1);
    });

    it('gives up waiting when this window signs in again meanwhile', async () => {
      spentPair();
      const outcome = refusedRenewal();
      await vi.advanceTimersByTimeAsync(1000);
      const newer = tokenRecord('bob', 'org1');
      setTokens(newer, null, false);
      await vi.advanceTimersByTimeAsync(1000);
      expect(String(await outcome)).toContain(STALE_RESPONSE);
      expect(storedTokens()?.accessToken).toBe(newer.accessToken);
    });
  });

  it('takes the other process’s pair when its guarded write is refused', async () => {
    const { host } = signedInWithHost();
    const theirs = tokenRecord('alice', 'org1', { expiresAt: Date.now() + 3600000 });
    fetchMock.mockImplementation(async () => {
      host.seed({ ...theirs, userKey: 'alice:org1' });
      return jsonResponse(200, answer());
    });
    await expect(refreshTokens('org1', { apiBase: BASE })).rejects.toBe('session changed');
    expect(storedTokens()?.refreshToken).toBe(theirs.refreshToken);
    expect(host.session?.refreshToken).toBe(theirs.refreshToken);
  });

  it('uses a newer shared pair without asking the server', async () => {
    const host = new FakeHost().install();
    setTokens(tokenRecord('alice', 'org1', { expiresAt: Date.now() + 60000 }), null, false);
    const theirs = tokenRecord('alice', 'org1', { expiresAt: Date.now() + 3600000 });
    host.seed({ ...theirs, userKey: 'alice:org1' });
    await expect(refreshTokens('org1', { apiBase: BASE })).resolves.toMatchObject({
      refreshToken: theirs.refreshToken,
    });
    expect(fetchMock).not.toHaveBeenCalled();
  });
});

// Once the server has answered a renewal, the old refresh token is spent: losing the new pair means the
// next renewal signs the user out.
describe('renewal while the platform is away', () => {
  const away: [string, () => Promise<Response>, number | null][] = [
    ['no answer', () => Promise.reject(new TypeError('Load failed')), null],
    ['HTTP 500', async () => jsonResponse(500, {}), 500],
    ['HTTP 502', async () => jsonResponse(502, {}), 502],
    ['HTTP 503', async () => jsonResponse(503, {}), 503],
    ['HTTP 429', async () => jsonResponse(429, {}), 429],
  ];
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    vi.setSystemTime(1_700_000_000_000);
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each(away)(
    '%s: stays signed in past the expiry, retries with growing pauses, and a success ends it',
    async (_, failing, status) => {
      const record = tokenRecord('alice', 'org1', { expiresAt: Date.now() + 20000 });
      setTokens(record, null, false);
      const changes: unknown[] = [];
      const stop = onRenewalTroubleChanged((t) => changes.push(t && t.attempts));
      const drops: unknown[] = [];
      const stopTokens = onTokensChanged((t) => {
        if (t === null) drops.push(t);
      });
      fetchMock.mockImplementation(failing);

      await expect(refreshTokens('org1', { apiBase: BASE })).rejects.toBeTruthy();
      expect(renewalTrouble()).toMatchObject({ attempts: 1, status });
      // Five minutes on, long past the token's expiry and its grace: still signed in, record kept.
      await vi.advanceTimersByTimeAsync(300000);
      expect(isAuthenticated()).toBe(true);
      expect(storedTokens()).toEqual(record);
      expect(drops).toEqual([]);
      const attempts = refreshCalls().length;
      // Doubling pauses from 1-2 s up to 30-60 s: in five minutes at least 6 and at most 13 attempts.
      expect(attempts).toBeGreaterThanOrEqual(6);
      expect(attempts).toBeLessThanOrEqual(13);
      expect(renewalTrouble()?.attempts).toBe(attempts);

      fetchMock.mockResolvedValue(jsonResponse(200, answer()));
      await vi.advanceTimersByTimeAsync(61000);
      expect(renewalTrouble()).toBeNull();
      expect(storedTokens()?.refreshToken).toBe('rt-new');
      expect(isAuthenticated()).toBe(true);
      expect(changes.at(-1)).toBeNull();
      // Nothing more is scheduled once it worked.
      const after = refreshCalls().length;
      await vi.advanceTimersByTimeAsync(600000);
      expect(refreshCalls()).toHaveLength(after);
      stop();
      stopTokens();
    },
  );

  it('keeps to the pause when the keep-alive fires meanwhile', async () => {
    setTokens(tokenRecord('alice', 'org1', { expiresAt: Date.now() + 60000 }), null, false);
    fetchMock.mockResolvedValue(jsonResponse(503, {}));
    await refreshTokens('org1', { apiBase: BASE }).catch(() => undefined);
    const nextAt = renewalTrouble()!.nextAt;
    for (let i = 0; i < 5; i += 1) await refreshIfNeeded({ apiBase: BASE });
    expect(refreshCalls()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(nextAt - Date.now() + 10);
    expect(refreshCalls()).toHaveLength(2);
  });

  it('signs out only when the platform, back again, refuses the refresh token (after the adoption wait)', async () => {
    signedInWithHost({}, 20000);
    fetchMock.mockResolvedValue(jsonResponse(502, {}));
    await refreshTokens('org1', { apiBase: BASE }).catch(() => undefined);
    await vi.advanceTimersByTimeAsync(120000);
    expect(isAuthenticated()).toBe(true);
    fetchMock.mockResolvedValue(
      jsonResponse(401, { message: 'refresh token is unknown, used, revoked or expired' }),
    );
    await vi.advanceTimersByTimeAsync(renewalTrouble()!.nextAt - Date.now() + 10);
    // Refused: the wait for a pair to adopt runs first.
    expect(storedTokens()).not.toBeNull();
    await vi.advanceTimersByTimeAsync(SPENT_TOKEN_WAIT_MS + 1000);
    expect(storedTokens()).toBeNull();
    expect(isAuthenticated()).toBe(false);
    expect(renewalTrouble()).toBeNull();
    const calls = refreshCalls().length;
    await vi.advanceTimersByTimeAsync(600000);
    expect(refreshCalls()).toHaveLength(calls);
  });

  it('ends the trouble with the pair another copy renewed and wrote meanwhile, without asking the platform', async () => {
    const { host } = signedInWithHost({}, 20000);
    fetchMock.mockRejectedValue(new TypeError('Load failed'));
    await refreshTokens('org1', { apiBase: BASE }).catch(() => undefined);
    const theirs = tokenRecord('alice', 'org1', { expiresAt: Date.now() + 3600000 });
    host.seed({ ...theirs, userKey: 'alice:org1' });
    await vi.advanceTimersByTimeAsync(renewalTrouble()!.nextAt - Date.now() + 10);
    expect(renewalTrouble()).toBeNull();
    expect(storedTokens()?.refreshToken).toBe(theirs.refreshToken);
    expect(refreshCalls()).toHaveLength(1);
  });

  it.each([400, 403])('does not retry a renewal refused with HTTP %i', async (status) => {
    setTokens(tokenRecord('alice', 'org1', { expiresAt: Date.now() + 20000 }), null, false);
    fetchMock.mockResolvedValue(jsonResponse(status, {}));
    await refreshTokens('org1', { apiBase: BASE }).catch(() => undefined);
    expect(renewalTrouble()).toBeNull();
    await vi.advanceTimersByTimeAsync(120000);
    expect(refreshCalls()).toHaveLength(1);
    expect(isAuthenticated()).toBe(false);
  });

  it('a sign-out ends the trouble and its retries', async () => {
    signedInWithHost({}, 20000);
    fetchMock.mockResolvedValue(jsonResponse(503, {}));
    await refreshTokens('org1', { apiBase: BASE }).catch(() => undefined);
    await logout({ apiBase: BASE, redirectTo: null });
    expect(isAuthenticated()).toBe(false);
    await vi.advanceTimersByTimeAsync(120000);
    expect(refreshCalls()).toHaveLength(1);
    expect(renewalTrouble()).toBeNull();
  });
});

describe('a renewed pair is never thrown away', () => {
  const refreshBodies = () =>
    refreshCalls().map(([, init]) => JSON.parse(String((init as RequestInit).body)));

  it.each([
    ['session io: No space left on device', 1],
    ['session lock busy', 3],
  ])(
    'keeps the pair when the host write fails with "%s", and writes it at the next host event',
    async (failure, attempts) => {
      const { host } = signedInWithHost({ refreshToken: 'rt-old' });
      host.failures.write_session_credential = Array<string>(attempts).fill(failure);
      fetchMock.mockResolvedValue(jsonResponse(200, answer()));
      await expect(refreshTokens('org1', { apiBase: BASE })).resolves.toMatchObject({
        refreshToken: 'rt-new',
      });
      expect(storedTokens()?.refreshToken).toBe('rt-new');
      expect(host.session?.refreshToken).toBe('rt-old');
      // The host's record still holds the spent token: catching up writes ours instead of taking it.
      await expect(syncFromHost({ apiBase: BASE })).resolves.toBe(true);
      expect(storedTokens()?.refreshToken).toBe('rt-new');
      expect(host.session?.refreshToken).toBe('rt-new');
    },
  );

  it.each([
    [
      'a sign-out the host refused',
      async (host: FakeHost) => {
        host.failures.clear_session_credential = [
          'session lock busy',
          'session lock busy',
          'session lock busy',
        ];
        await expect(logout({ apiBase: BASE })).rejects.toBe('session lock busy');
      },
    ],
    [
      'a hand-off the server refused',
      async () => {
        await expect(redeemLauncherHandoff('ticket-1', { apiBase: BASE })).resolves.toBe(false);
      },
    ],
  ])('keeps the pair when %s ran during the renewal', async (_name, interrupt) => {
    const { host } = signedInWithHost({ refreshToken: 'rt-old' });
    let answerRenewal: (r: Response) => void = () => undefined;
    fetchMock.mockImplementation((url: string) =>
      String(url).endsWith('/auth/refresh') && refreshCalls().length === 1
        ? new Promise<Response>((resolve) => (answerRenewal = resolve))
        : Promise.resolve(
            jsonResponse(
              String(url).endsWith('/auth/refresh') ? 200 : 401,
              answer({ refresh_token: 'rt-third' }),
            ),
          ),
    );
    const renewal = refreshTokens('org1', { apiBase: BASE });
    await vi.waitFor(() => expect(refreshCalls()).toHaveLength(1));
    await interrupt(host);
    answerRenewal(jsonResponse(200, answer()));
    await expect(renewal).rejects.toThrow(STALE_RESPONSE);
    expect(isAuthenticated()).toBe(true);
    // The next renewal starts from the new pair, not from the token the server has already spent.
    await refreshTokens('org1', { apiBase: BASE });
    expect(refreshBodies().map((b) => b.refreshToken)).toEqual(['rt-old', 'rt-new']);
    expect(storedTokens()?.refreshToken).toBe('rt-third');
    expect(host.session?.refreshToken).toBe('rt-third');
  });

  it('brings a kept pair into the record and the host at the next keep-alive tick', async () => {
    const { host } = signedInWithHost({ refreshToken: 'rt-old' });
    let answerRenewal: (r: Response) => void = () => undefined;
    fetchMock.mockImplementation((url: string) =>
      String(url).endsWith('/auth/refresh')
        ? new Promise<Response>((resolve) => (answerRenewal = resolve))
        : Promise.resolve(jsonResponse(401, {})),
    );
    const renewal = refreshTokens('org1', { apiBase: BASE });
    await vi.waitFor(() => expect(refreshCalls()).toHaveLength(1));
    await redeemLauncherHandoff('ticket-1', { apiBase: BASE });
    answerRenewal(jsonResponse(200, answer({ expires_in: 3600 })));
    await expect(renewal).rejects.toThrow(STALE_RESPONSE);
    await refreshIfNeeded({ apiBase: BASE });
    expect(storedTokens()?.refreshToken).toBe('rt-new');
    expect(host.session?.refreshToken).toBe('rt-new');
    expect(refreshCalls()).toHaveLength(1);
  });

  it('drops the pair when another user signed in meanwhile', async () => {
    signedInWithHost({ refreshToken: 'rt-old' });
    const bob = tokenRecord('bob', 'org1');
    fetchMock.mockImplementation(async () => {
      setTokens(bob, null, false);
      return jsonResponse(200, answer());
    });
    await expect(refreshTokens('org1', { apiBase: BASE })).rejects.toThrow(STALE_RESPONSE);
    await refreshIfNeeded({ apiBase: BASE });
    expect(storedTokens()?.refreshToken).toBe(bob.refreshToken);
  });
});

describe('logout', () => {
  it('stays signed in when the host refuses the clear', async () => {
    const host = new FakeHost().install();
    setTokens(tokenRecord('alice', 'org1'), null, false);
    host.failures.clear_session_credential = ['session lock busy', 'session lock busy', 'session lock busy'];
    await expect(logout({ apiBase: BASE })).rejects.toBe('session lock busy');
    expect(isAuthenticated()).toBe(true);
    expect(fetchMock).not.toHaveBeenCalled();
    expect(load).not.toHaveBeenCalled();
  });

  it('clears the host and this window, tells the server and loads the target', async () => {
    const host = new FakeHost().install();
    setTokens(tokenRecord('alice', 'org1'), null, false);
    fetchMock.mockResolvedValue(new Response(null, { status: 204 }));
    await logout({ apiBase: BASE, redirectTo: '/' });
    expect(host.loggedOut).toBe(true);
    expect(storedTokens()).toBeNull();
    expect(fetchMock.mock.calls[0]![0]).toBe(`${BASE}/auth/logout`);
    expect(load).toHaveBeenCalledWith('/');
  });

  it('stays on the page with a null target and survives a failing server call', async () => {
    setTokens(tokenRecord('alice', 'org1'), null, false);
    fetchMock.mockRejectedValue(new TypeError('Failed to fetch'));
    await logout({ apiBase: BASE, redirectTo: null });
    expect(load).not.toHaveBeenCalled();
    expect(storedTokens()).toBeNull();
  });
});

describe('authFetch', () => {
  it.each([
    ['/platform/x', `${BASE}/platform/x`],
    ['platform/x', `${BASE}/platform/x`],
    ['http://other.test/y', 'http://other.test/y'],
  ])('%s → %s with the bearer token and organisation', async (path, url) => {
    const record = tokenRecord('alice', 'org1');
    setTokens(record, null, false);
    fetchMock.mockResolvedValue(new Response('{}'));
    await authFetch(path, { headers: { 'X-Extra': '1' } }, { apiBase: BASE });
    const [sent, init] = fetchMock.mock.calls[0] as [string, RequestInit];
    const headers = new Headers(init.headers);
    expect(sent).toBe(url);
    expect(headers.get('Authorization')).toBe(`Bearer ${record.accessToken}`);
    expect(headers.get('X-Enterprise-Id')).toBe('org1');
    expect(headers.get('X-Extra')).toBe('1');
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeJwt, FakeHost, tokenRecord } from '../test/fakeHost';
import { redeemLauncherHandoff } from './productAccess';
import { headlessLogin } from './passwordLogin';
import { logout, navigation } from './renewal';
import {
  authGeneration,
  clearLocalAuth,
  currentUserKey,
  getAccessToken,
  getDisplayName,
  getScopes,
  getValidTokens,
  isAuthenticated,
  onTokensChanged,
  onUserChanged,
  resetAnnouncedUserForTests,
  setTokens,
  userKeyOf,
} from './tokenStore';

beforeEach(() => {
  sessionStorage.clear();
  resetAnnouncedUserForTests();
  vi.spyOn(navigation, 'load').mockImplementation(() => undefined);
});
afterEach(() => {
  FakeHost.remove();
  vi.restoreAllMocks();
});

describe('validity of the stored record', () => {
  it.each([
    ['signed in', 60000, true, true, true],
    ['grace: expired 10 s ago', -10000, false, true, true],
    ['expired 30 s ago', -30000, false, false, false],
    ['expired long ago', -3600000, false, false, false],
  ])('%s', (_name, offset, authed, valid, hasToken) => {
    setTokens(tokenRecord('u1', 'org1', { expiresAt: Date.now() + offset }), null, false);
    expect(isAuthenticated()).toBe(authed);
    expect(getValidTokens() !== null).toBe(valid);
    expect(getAccessToken() !== null).toBe(hasToken);
  });
});

describe('user key', () => {
  it.each([
    [fakeJwt({ sub: 'usr_1' }), 'org', 'usr_1:org'],
    ['not-a-signed-token', 'org_7', ':org_7'],
    ['a.%%%.c', 'org', ':org'],
    [fakeJwt({ name: 'no subject' }), '', ':'],
    [fakeJwt({ sub: '用户' }), 'o', '用户:o'],
  ])('%s / %s', (token, org, key) => {
    expect(userKeyOf(token, org)).toBe(key);
  });

  it('falls back to the persisted key when no record is stored', () => {
    expect(currentUserKey()).toBe('');
    localStorage.setItem('session_user_key', 'usr_9:org_9');
    expect(currentUserKey()).toBe('usr_9:org_9');
  });
});

describe('scopes', () => {
  it.each([
    ['the record', { scopes: ['a', 'b'] }, ['a', 'b']],
    [
      'the token payload list',
      { scopes: undefined, accessToken: fakeJwt({ sub: 'x', scopes: ['p'] }) },
      ['p'],
    ],
    [
      'the token payload text',
      { scopes: undefined, accessToken: fakeJwt({ sub: 'x', scope: ' r  w ' }) },
      ['r', 'w'],
    ],
    ['an unreadable token', { scopes: undefined, accessToken: 'opaque' }, []],
  ])('come from %s', (_name, overrides, expected) => {
    setTokens(tokenRecord('u', 'o', overrides), null, false);
    expect(getScopes()).toEqual(expected);
  });

  it('are empty when signed out', () => {
    expect(getScopes()).toEqual([]);
  });
});

describe('auth generation', () => {
  it('moves on every sign-in, sign-out and token change', async () => {
    const host = new FakeHost().install();
    const steps: [string, () => unknown][] = [
      ['setTokens', () => setTokens(tokenRecord('u', 'o'), null, false)],
      ['clearLocalAuth', () => clearLocalAuth()],
      [
        'password sign-in start',
        () => headlessLogin({ companyName: 'c', username: 'u', password: 'p' }).catch(() => 0),
      ],
      ['sign-out start', () => logout({ redirectTo: null }).catch(() => 0)],
      ['handoff start', () => redeemLauncherHandoff('t'.repeat(40))],
    ];
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => new Response('{}', { status: 500 })),
    );
    for (const [name, step] of steps) {
      const before = authGeneration();
      const running = step();
      expect(authGeneration(), name).toBeGreaterThan(before);
      await running;
    }
    expect(host.commands('clear_session_credential')).toHaveLength(1);
    vi.unstubAllGlobals();
  });
});

describe('announcements', () => {
  it('tells user listeners only when the user changes, and survives a failing listener', () => {
    const seen: [string | null, string | null][] = [];
    const tokens: (string | null)[] = [];
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const offBad = onTokensChanged(() => {
      throw new Error('boom');
    });
    const offTokens = onTokensChanged((t) => tokens.push(t ? t.orgId : null));
    const offUser = onUserChanged((next, old) => seen.push([next, old]));
    const a = tokenRecord('alice', 'org1');
    setTokens(a, 'org1 · alice', false);
    setTokens({ ...a, accessToken: fakeJwt({ sub: 'alice', v: 2 }) }, null, false);
    setTokens(tokenRecord('bob', 'org1'), null, false);
    clearLocalAuth();
    offBad();
    offTokens();
    offUser();
    expect(seen).toEqual([
      ['alice:org1', null],
      ['bob:org1', 'alice:org1'],
      [null, 'bob:org1'],
    ]);
    expect(tokens).toEqual(['org1', 'org1', 'org1', null]);
    expect(errors).toHaveBeenCalledWith('[auth] onTokensChanged handler error:', expect.any(Error));
  });

  it('a document that starts signed in hears of no new user when its record is renewed', () => {
    const a = tokenRecord('alice', 'org1');
    sessionStorage.setItem('orvane_tokens', JSON.stringify(a));
    resetAnnouncedUserForTests();
    const seen: [string | null, string | null][] = [];
    const offUser = onUserChanged((next, old) => seen.push([next, old]));
    setTokens({ ...a, accessToken: fakeJwt({ sub: 'alice', v: 2 }), refreshToken: 'rt-2' }, null, false);
    expect(seen).toEqual([]);
    setTokens(tokenRecord('bob', 'org1'), null, false);
    offUser();
    expect(seen).toEqual([['bob:org1', 'alice:org1']]);
  });

  it('keeps and forgets the display name and persisted keys', () => {
    setTokens(tokenRecord('u', 'org1', { refreshToken: 'rt-1' }), 'acme · u', false);
    expect(getDisplayName()).toBe('acme · u');
    expect(localStorage.getItem('refresh_token')).toBe('rt-1');
    expect(localStorage.getItem('selected_org_id')).toBe('org1');
    clearLocalAuth();
    expect(getDisplayName()).toBe('用户');
    expect(localStorage.getItem('refresh_token')).toBeNull();
    expect(sessionStorage.getItem('orvane_tokens')).toBeNull();
  });

  it('writes the host session only when asked and the record is complete', async () => {
    const host = new FakeHost().install();
    setTokens(tokenRecord('u', 'o'), null, false);
    setTokens(tokenRecord('u', 'o', { refreshToken: '' }));
    setTokens(tokenRecord('u', 'o'));
    await vi.waitFor(() => expect(host.commands('write_session_credential')).toHaveLength(1));
    expect(host.calls[0]!.args).not.toHaveProperty('expectedSession');
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeHost, tokenRecord } from '../test/fakeHost';
import { userKeyOf } from './jwt';
import { adoptHostSession, readHostSession, storeLoginTokens } from './hostSession';
import { listenHostSessionEvents, syncFromHost } from './renewal';
import {
  authGeneration,
  getDisplayName,
  isAuthenticated,
  onUserChanged,
  resetAnnouncedUserForTests,
  setTokens,
  storedTokens,
} from './tokenStore';

let host: FakeHost;
beforeEach(() => {
  sessionStorage.clear();
  resetAnnouncedUserForTests();
  host = new FakeHost().install();
});
afterEach(() => {
  FakeHost.remove();
  vi.unstubAllGlobals();
});

function hostSessionOf(record: ReturnType<typeof tokenRecord>) {
  return host.seed({ ...record, userKey: userKeyOf(record.accessToken, record.orgId) });
}

describe('syncFromHost', () => {
  it('seeds an empty shared session with this window’s record, guarded to expect none', async () => {
    setTokens(tokenRecord('u1', 'org1'), null, false);
    await expect(syncFromHost()).resolves.toBe(true);
    const write = host.calls.find((c) => c.command === 'write_session_credential')!;
    expect(write.args.expectedSession).toEqual({
      accessToken: null,
      refreshToken: null,
      userKey: null,
      updatedAt: null,
    });
    expect(host.session?.userKey).toBe('u1:org1');
  });

  it('ignores a seed refused because another product signed in meanwhile', async () => {
    setTokens(tokenRecord('u1', 'org1'), null, false);
    host.failures.write_session_credential = ['session changed'];
    await expect(syncFromHost()).resolves.toBe(true);
    expect(isAuthenticated()).toBe(true);
  });

  it('signs the window out when another product signed out', async () => {
    setTokens(tokenRecord('u1', 'org1'), null, false);
    host.loggedOut = true;
    await expect(syncFromHost()).resolves.toBe(false);
    expect(storedTokens()).toBeNull();
  });

  it('leaves a window that is signed out already alone: a sign-in under way there is not aborted', async () => {
    host.loggedOut = true;
    const generation = authGeneration();
    await expect(syncFromHost()).resolves.toBe(false);
    expect(authGeneration()).toBe(generation);
  });

  it('clears the old user before taking another user’s session', async () => {
    setTokens(tokenRecord('alice', 'org1'), 'org1 · alice', false);
    const changes: [string | null, string | null][] = [];
    const off = onUserChanged((n, o) => changes.push([n, o]));
    const bob = tokenRecord('bob', 'org2');
    hostSessionOf(bob);
    await expect(syncFromHost()).resolves.toBe(true);
    off();
    expect(changes).toEqual([
      [null, 'alice:org1'],
      ['bob:org2', null],
    ]);
    expect(storedTokens()?.refreshToken).toBe(bob.refreshToken);
    expect(getDisplayName()).toBe('用户');
  });

  it('treats a malformed answer as a failed read and keeps the window as it was', async () => {
    const mine = tokenRecord('u1', 'org1');
    setTokens(mine, null, false);
    host.readOverride = () => ({ loggedOut: 'no' });
    await expect(syncFromHost()).resolves.toBe(true);
    expect(storedTokens()?.accessToken).toBe(mine.accessToken);
  });

  it('renews with the persisted refresh token when nothing is stored', async () => {
    localStorage.setItem('refresh_token', 'rt-old');
    localStorage.setItem('selected_org_id', 'org1');
    const fetchMock = vi.fn(
      async () => new Response(JSON.stringify({ access_token: 'new', expires_in: 600 }), { status: 200 }),
    );
    vi.stubGlobal('fetch', fetchMock);
    FakeHost.remove();
    await expect(syncFromHost()).resolves.toBe(true);
    const [, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    expect(JSON.parse(String(init.body))).toEqual({
      organizationId: 'org1',
      refreshToken: 'rt-old',
    });
    expect(storedTokens()).toMatchObject({ accessToken: 'new', refreshToken: 'rt-old', orgId: 'org1' });
  });
});

describe('readHostSession', () => {
  it('refuses and signs out when the shared session belongs to another user', async () => {
    setTokens(tokenRecord('alice', 'org1'), null, false);
    hostSessionOf(tokenRecord('bob', 'org1'));
    await expect(readHostSession()).rejects.toThrow('session changed');
    expect(storedTokens()).toBeNull();
  });

  it('lets a handoff read another user’s session without signing out', async () => {
    const alice = tokenRecord('alice', 'org1');
    setTokens(alice, null, false);
    const bob = hostSessionOf(tokenRecord('bob', 'org1'));
    await expect(readHostSession(true)).resolves.toEqual({
      accessToken: bob.accessToken,
      refreshToken: bob.refreshToken,
      userKey: 'bob:org1',
      updatedAt: bob.updatedAt,
    });
    expect(storedTokens()?.accessToken).toBe(alice.accessToken);
  });

  it('waits for this window’s pending write before reading', async () => {
    host.delays.write_session_credential = [50];
    setTokens(tokenRecord('u1', 'org1'));
    const guard = await readHostSession();
    expect(guard?.userKey).toBe('u1:org1');
    expect(host.commands()).toEqual(['write_session_credential', 'read_session_credential']);
  });
});

describe('adoptHostSession', () => {
  it.each([
    ['a newer pair of the same user and organisation', {}, 'org1', true],
    ['another organisation', { orgId: 'org2' }, 'org1', false],
    ['an older expiry', { expiresAt: Date.now() + 1000 }, 'org1', false],
    ['the same refresh token', { refreshToken: 'rt-mine' }, 'org1', false],
    ['another user', { sub: 'bob' }, 'org1', false],
  ])('%s → adopted %s', async (_name, change, org, adopted) => {
    setTokens(
      tokenRecord('alice', 'org1', { refreshToken: 'rt-mine', expiresAt: Date.now() + 60000 }),
      null,
      false,
    );
    const { sub, ...rest } = change as { sub?: string };
    hostSessionOf(tokenRecord(sub ?? 'alice', 'org1', { expiresAt: Date.now() + 7200000, ...rest }));
    const view = await adoptHostSession(org);
    expect(view !== null).toBe(adopted);
    expect(storedTokens()?.refreshToken === 'rt-mine').toBe(!adopted);
  });
});

describe('storeLoginTokens', () => {
  it('rolls the window back to the previous sign-in when the host refuses', async () => {
    const alice = tokenRecord('alice', 'org1');
    setTokens(alice, 'org1 · alice', false);
    sessionStorage.setItem('orvane_avatar_url', 'https://avatars.example/alice.png');
    host.failures.write_session_credential = ['session io: read-only file system'];
    await expect(storeLoginTokens(tokenRecord('bob', 'org1'), 'org1 · bob')).rejects.toBe(
      'session io: read-only file system',
    );
    expect(storedTokens()?.accessToken).toBe(alice.accessToken);
    expect(getDisplayName()).toBe('org1 · alice');
    expect(sessionStorage.getItem('orvane_avatar_url')).toBe('https://avatars.example/alice.png');
  });

  it('rolls back to signed out when there was no sign-in', async () => {
    host.failures.write_session_credential = ['session lock busy', 'session lock busy', 'session lock busy'];
    await expect(storeLoginTokens(tokenRecord('bob', 'org1'), 'org1 · bob')).rejects.toBe(
      'session lock busy',
    );
    expect(storedTokens()).toBeNull();
    expect(localStorage.getItem('orvane_display_name')).toBeNull();
  });

  it('resolves once the shared session holds the new tokens', async () => {
    const bob = tokenRecord('bob', 'org1');
    await storeLoginTokens(bob, 'org1 · bob');
    expect(host.session?.accessToken).toBe(bob.accessToken);
  });
});

describe('host events', () => {
  it('follow both events and stop after removal', async () => {
    setTokens(tokenRecord('alice', 'org1'), null, false);
    const remove = await listenHostSessionEvents();
    host.loggedOut = true;
    host.emit('orvane-session-changed');
    await vi.waitFor(() => expect(storedTokens()).toBeNull());
    remove();
    setTokens(tokenRecord('alice', 'org1'), null, false);
    host.emit('orvane-identity-changed');
    await new Promise((r) => setTimeout(r, 20));
    expect(storedTokens()).not.toBeNull();
  });
});

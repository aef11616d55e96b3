import { renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeHost, tokenRecord } from '../test/fakeHost';
import { userKeyOf } from './jwt';
import { resetAnnouncedUserForTests, storedTokens } from './tokenStore';
import { forgetEarlySyncForTests, startHostSessionSync, useHostSessionSync } from './useHostSessionSync';

let host: FakeHost;
beforeEach(() => {
  sessionStorage.clear();
  resetAnnouncedUserForTests();
  forgetEarlySyncForTests();
  host = new FakeHost().install();
  const record = tokenRecord('u1', 'org1');
  host.seed({ ...record, userKey: userKeyOf(record.accessToken, record.orgId) });
});
afterEach(() => FakeHost.remove());

const reads = () => host.commands().filter((c) => c === 'read_session_credential').length;
const OPTIONS = {};

describe('the first catch-up with the shared session', () => {
  it('adopts the session before anything is drawn, and the first hook to mount takes that catch-up over', async () => {
    startHostSessionSync();
    await waitFor(() => expect(storedTokens()?.refreshToken).toBe(host.session?.refreshToken));
    expect(reads()).toBe(1);
    const synced = vi.fn();
    renderHook(() => useHostSessionSync(OPTIONS, synced));
    await waitFor(() => expect(synced).toHaveBeenCalledTimes(1));
    // Subscribed first, then one more read for what changed before the subscription.
    await waitFor(() => expect(reads()).toBe(2));
    expect(host.listeners.get('orvane-session-changed')?.size).toBe(1);
  });

  it('follows a sign-out made elsewhere between the early read and the subscription (its event reached nobody)', async () => {
    startHostSessionSync();
    await waitFor(() => expect(storedTokens()).not.toBeNull());
    host.session = null;
    host.loggedOut = true;
    host.emit('orvane-session-changed');
    renderHook(() => useHostSessionSync(OPTIONS, () => undefined));
    await waitFor(() => expect(storedTokens()).toBeNull());
  });

  it('without an early start, mounting reads the session itself', async () => {
    const synced = vi.fn();
    renderHook(() => useHostSessionSync(OPTIONS, synced));
    await waitFor(() => expect(synced).toHaveBeenCalledTimes(1));
    expect(storedTokens()?.refreshToken).toBe(host.session?.refreshToken);
    expect(reads()).toBe(1);
  });
});

import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeHost, fakeJwt, jsonResponse, tokenRecord } from '../test/fakeHost';
import { gateView, ProductAccessGate } from './ProductAccessGate';
import {
  ACCESS_INVALID,
  ACCESS_UNVERIFIABLE,
  assertProductScopes,
  checkProductAccess,
  NOT_AUTHORIZED,
  redeemLauncherHandoff,
  setDefaultProductId,
} from './productAccess';
import { resetAnnouncedUserForTests, setTokens, storedTokens } from './tokenStore';

const BASE = 'http://api.test/api/v1';
let fetchMock: ReturnType<typeof vi.fn>;
beforeEach(() => {
  sessionStorage.clear();
  resetAnnouncedUserForTests();
  setDefaultProductId('monetization');
  fetchMock = vi.fn();
  vi.stubGlobal('fetch', fetchMock);
});
afterEach(() => {
  FakeHost.remove();
  vi.unstubAllGlobals();
});

describe('assertProductScopes', () => {
  it.each([
    [['launcher:monetization:read'], 'monetization', true],
    [['launcher:other:read'], 'monetization', false],
    [['platform:admin'], 'anything', true],
    [[], 'monetization', false],
    [[], '', true],
    [[], 'launcher', true],
  ])('%j for %s → %s', (scopes, product, passes) => {
    const check = () => assertProductScopes(scopes, product);
    if (passes) expect(check).not.toThrow();
    else expect(check).toThrow(NOT_AUTHORIZED);
  });
});

describe('checkProductAccess', () => {
  it.each([
    ['granted', jsonResponse(200, { productId: 'monetization', authorized: true }), null],
    ['refused', jsonResponse(403, { message: 'no' }), NOT_AUTHORIZED],
    ['a server error', jsonResponse(500, {}), ACCESS_UNVERIFIABLE],
    ['"true" as text', jsonResponse(200, { productId: 'monetization', authorized: 'true' }), ACCESS_INVALID],
    ['another product', jsonResponse(200, { productId: 'launcher', authorized: true }), ACCESS_INVALID],
    ['an HTML page', jsonResponse(200, '<html></html>'), ACCESS_INVALID],
  ])('%s', async (_name, response, error) => {
    setTokens(tokenRecord('alice', 'org1'), null, false);
    fetchMock.mockResolvedValue(response);
    const run = checkProductAccess('monetization', { apiBase: BASE });
    if (error) await expect(run).rejects.toThrow(error);
    else await expect(run).resolves.toBeUndefined();
    const [url, init] = fetchMock.mock.calls[0] as [string, RequestInit];
    expect(url).toBe(`${BASE}/platform/products/monetization/access`);
    expect(new Headers(init.headers).get('X-Enterprise-Id')).toBe('org1');
  });
});

describe('gate states', () => {
  const key = 'k';
  it.each([
    ['not ready', false, false, null, { kind: 'status', error: null }],
    ['ready and signed out', true, false, null, { kind: 'children' }],
    ['checking a new key', true, true, { key: 'old', allowed: true }, { kind: 'status', error: null }],
    ['allowed', true, true, { key, allowed: true }, { kind: 'children' }],
    [
      'refused',
      true,
      true,
      { key, allowed: false, error: NOT_AUTHORIZED },
      { kind: 'status', error: NOT_AUTHORIZED },
    ],
  ] as const)('%s', (_name, ready, authed, result, view) => {
    expect(gateView(ready, authed, key, result)).toEqual(view);
  });
});

describe('ProductAccessGate', () => {
  it('shows the refusal with its two buttons, and the console once a re-check succeeds', async () => {
    setTokens(tokenRecord('alice', 'org1'), null, false);
    fetchMock
      .mockResolvedValueOnce(jsonResponse(500, {}))
      .mockResolvedValue(jsonResponse(200, { productId: 'monetization', authorized: true }));
    render(
      <ProductAccessGate productId="monetization">
        <p>console</p>
      </ProductAccessGate>,
    );
    expect(await screen.findByText('无法进入此应用')).toBeInTheDocument();
    expect(screen.getByText(ACCESS_UNVERIFIABLE)).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: '重新检查' }));
    expect(await screen.findByText('console')).toBeInTheDocument();
  });

  it('shows the sign-in (its children) to a signed-out user without asking the server', async () => {
    render(
      <ProductAccessGate productId="monetization">
        <p>sign-in</p>
      </ProductAccessGate>,
    );
    expect(await screen.findByText('sign-in')).toBeInTheDocument();
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('hides the console again when a later check fails', async () => {
    setTokens(tokenRecord('alice', 'org1'), null, false);
    fetchMock
      .mockResolvedValueOnce(jsonResponse(200, { productId: 'monetization', authorized: true }))
      .mockRejectedValue(new TypeError('Load failed'));
    render(
      <ProductAccessGate productId="monetization">
        <p>console</p>
      </ProductAccessGate>,
    );
    expect(await screen.findByText('console')).toBeInTheDocument();
    fireEvent.focus(window);
    expect(await screen.findByText('Load failed')).toBeInTheDocument();
    expect(screen.queryByText('console')).toBeNull();
  });
});

describe('redeemLauncherHandoff', () => {
  const handoffAnswer = (sub: string, overrides: Record<string, unknown> = {}) => ({
    access_token: fakeJwt({ sub }),
    refresh_token: `rt-${sub}`,
    expires_in: 3600,
    org_id: 'org1',
    scopes: ['launcher:monetization:read'],
    ...overrides,
  });

  it('signs the user in and writes the shared session under the guard', async () => {
    const host = new FakeHost().install();
    fetchMock.mockResolvedValue(jsonResponse(200, handoffAnswer('alice')));
    await expect(redeemLauncherHandoff('a'.repeat(40), { apiBase: BASE })).resolves.toBe(true);
    expect(storedTokens()?.refreshToken).toBe('rt-alice');
    expect(host.session?.userKey).toBe('alice:org1');
    expect(host.calls.find((c) => c.command === 'write_session_credential')?.args.expectedSession).toEqual({
      accessToken: null,
      refreshToken: null,
      userKey: null,
      updatedAt: null,
    });
  });

  it('changes nothing while another user is signed in on the machine', async () => {
    const host = new FakeHost().install();
    const bob = tokenRecord('bob', 'org1');
    const before = host.seed({ ...bob, userKey: 'bob:org1' });
    fetchMock.mockResolvedValue(jsonResponse(200, handoffAnswer('alice')));
    await expect(redeemLauncherHandoff('a'.repeat(40), { apiBase: BASE })).resolves.toBe(false);
    expect(host.session).toEqual(before);
    expect(storedTokens()).toBeNull();
  });

  it('gives false after an explicit sign-out without asking the server', async () => {
    const host = new FakeHost().install();
    host.loggedOut = true;
    await expect(redeemLauncherHandoff('a'.repeat(40), { apiBase: BASE })).resolves.toBe(false);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it.each([
    ['expired', { expires_at: Date.now() - 1000 }],
    ['without organisation', { org_id: '' }],
    ['without the product', { scopes: ['launcher:other:read'] }],
    ['without refresh token', { refresh_token: '' }],
  ])('refuses an answer %s', async (_name, overrides) => {
    fetchMock.mockResolvedValue(jsonResponse(200, handoffAnswer('alice', overrides)));
    await expect(redeemLauncherHandoff('a'.repeat(40), { apiBase: BASE })).resolves.toBe(false);
    expect(storedTokens()).toBeNull();
  });

  it.each([
    ['a refusal', () => jsonResponse(401, { message: 'handoff ticket is unknown, used or expired' })],
    ['an HTML answer', () => jsonResponse(200, '<html></html>')],
    ['a network failure', () => Promise.reject(new TypeError('Load failed'))],
  ])('keeps the previous sign-in on %s', async (_name, respond) => {
    const alice = tokenRecord('alice', 'org1');
    setTokens(alice, null, false);
    fetchMock.mockImplementation(respond);
    await expect(redeemLauncherHandoff('a'.repeat(39), { apiBase: BASE })).resolves.toBe(false);
    await waitFor(() => expect(storedTokens()?.accessToken).toBe(alice.accessToken));
  });
});

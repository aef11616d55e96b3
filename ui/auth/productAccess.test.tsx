import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeHost, fakeJwt, jsonResponse, tokenRecord } from '../test/fakeHost';
import { gateView, ProductAccessGate, START_TIMEOUT_MS } from './ProductAccessGate';
import {
  ACCESS_INVALID,
  ACCESS_TIMEOUT,
  ACCESS_UNVERIFIABLE,
  assertProductScopes,
  checkProductAccess,
  NOT_AUTHORIZED,
  redeemLauncherHandoff,
  setDefaultProductId,
} from './productAccess';
import { readHandoffNotice } from './handoffNotice';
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

  it.each([
    [
      'a failed re-check of an allowed key',
      { key, allowed: false, error: 'e' },
      { allowedKey: key },
      { kind: 'overlay', error: 'e' },
    ],
    [
      'a denial of an allowed key',
      { key, allowed: false, error: 'e', denied: true },
      { allowedKey: key },
      { kind: 'status', error: 'e' },
    ],
    [
      'a failed first check',
      { key, allowed: false, error: 'e' },
      { allowedKey: 'other' },
      { kind: 'status', error: 'e' },
    ],
    ['an allowed re-check', { key, allowed: true }, { allowedKey: key }, { kind: 'children' }],
  ] as const)('%s', (_name, result, state, view) => {
    expect(gateView(true, true, key, result, state)).toEqual(view);
  });

  it('shows the start-up time-out before it is ready, whatever the sign-in', () => {
    expect(gateView(false, false, key, null, { startError: 't' })).toEqual({ kind: 'status', error: 't' });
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

  // A failed or slow re-check keeps the console (and what the user typed) and shows the refusal over it;
  // only the server's explicit denial takes the data away.
  it.each([
    ['a network failure', () => Promise.reject(new TypeError('Load failed')), '网络错误,请重试', true],
    ['a server error', () => Promise.resolve(jsonResponse(500, {})), ACCESS_UNVERIFIABLE, true],
    [
      'an answer for another product',
      () => Promise.resolve(jsonResponse(200, { productId: 'x', authorized: true })),
      ACCESS_INVALID,
      true,
    ],
    ['an explicit denial', () => Promise.resolve(jsonResponse(403, {})), NOT_AUTHORIZED, false],
  ] as const)('after %s on a later check', async (_name, later, shown, keepsConsole) => {
    setTokens(tokenRecord('alice', 'org1'), null, false);
    fetchMock
      .mockResolvedValueOnce(jsonResponse(200, { productId: 'monetization', authorized: true }))
      .mockImplementation(later);
    render(
      <ProductAccessGate productId="monetization">
        <input aria-label="typed" />
      </ProductAccessGate>,
    );
    const field = await screen.findByLabelText('typed');
    fireEvent.change(field, { target: { value: 'half-written note' } });
    fireEvent.focus(window);
    expect(await screen.findByText(shown)).toBeInTheDocument();
    expect(screen.getByText('无法进入此应用')).toBeInTheDocument();
    if (keepsConsole) {
      expect(screen.getByLabelText('typed')).toBe(field);
      expect(field).toHaveValue('half-written note');
      expect(screen.getByTestId('access-gate-overlay')).toBeInTheDocument();
    } else {
      expect(screen.queryByLabelText('typed')).toBeNull();
    }
  });

  it('keeps the console once "重新检查" succeeds after a failed re-check', async () => {
    setTokens(tokenRecord('alice', 'org1'), null, false);
    fetchMock
      .mockResolvedValueOnce(jsonResponse(200, { productId: 'monetization', authorized: true }))
      .mockResolvedValueOnce(jsonResponse(502, {}))
      .mockResolvedValue(jsonResponse(200, { productId: 'monetization', authorized: true }));
    render(
      <ProductAccessGate productId="monetization">
        <input aria-label="typed" />
      </ProductAccessGate>,
    );
    const field = await screen.findByLabelText('typed');
    fireEvent.focus(window);
    fireEvent.click(await screen.findByRole('button', { name: '重新检查' }));
    await waitFor(() => expect(screen.queryByTestId('access-gate-overlay')).toBeNull());
    expect(screen.getByLabelText('typed')).toBe(field);
  });

  it('ends a start-up that does not answer in the status screen, and "重新检查" starts again', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    try {
      // Signed out here, with a refresh token kept across restarts: start-up renews, and the server hangs.
      localStorage.setItem('refresh_token', 'rt-kept');
      let answer: (response: Response) => void = () => undefined;
      fetchMock.mockImplementation(() => new Promise<Response>((resolve) => (answer = resolve)));
      render(
        <ProductAccessGate productId="monetization">
          <p>sign-in</p>
        </ProductAccessGate>,
      );
      expect(screen.getByText('正在验证应用授权')).toBeInTheDocument();
      await act(async () => {
        vi.advanceTimersByTime(START_TIMEOUT_MS);
      });
      expect(screen.getByText('无法进入此应用')).toBeInTheDocument();
      expect(screen.getByText(ACCESS_TIMEOUT)).toBeInTheDocument();
      await act(async () => {
        fireEvent.click(screen.getByRole('button', { name: '重新检查' }));
      });
      expect(screen.getByText('正在验证应用授权')).toBeInTheDocument();
      // The server answers at last: the kept refresh token is refused, and the sign-in screen follows.
      await act(async () => {
        answer(jsonResponse(401, {}));
        await vi.runOnlyPendingTimersAsync();
      });
      expect(screen.getByText('sign-in')).toBeInTheDocument();
    } finally {
      vi.useRealTimers();
    }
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

  it.each([
    ['nobody is signed in', null, { userKey: 'alice:org1', name: 'Alice Liu', company: 'Lumen Games' }],
    ['the same user is signed in', 'alice', null],
  ])('names who it signed in only when %s', async (_name, signedIn, notice) => {
    const host = new FakeHost().install();
    if (signedIn) host.seed({ ...tokenRecord(signedIn, 'org1'), userKey: `${signedIn}:org1` });
    fetchMock.mockResolvedValue(
      jsonResponse(
        200,
        handoffAnswer('alice', { display_name: 'Alice Liu', enterprise_name: 'Lumen Games' }),
      ),
    );
    await expect(redeemLauncherHandoff('a'.repeat(40), { apiBase: BASE })).resolves.toBe(true);
    expect(readHandoffNotice()).toEqual(notice);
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

import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { jsonResponse } from '../test/fakeHost';
import { setDefaultProductId } from './productAccess';
import { exchangeOnce, exchangeSsoTicket, immediateSsoState, parseSsoQuery, ssoStartUrl } from './sso';
import { SsoResultPage } from './SsoResultPage';

const BASE = 'http://api.test/api/v1';
let fetchMock: ReturnType<typeof vi.fn>;
beforeEach(() => {
  setDefaultProductId('monetization');
  fetchMock = vi.fn();
  vi.stubGlobal('fetch', fetchMock);
});
afterEach(() => vi.unstubAllGlobals());

const ALLOWED = ['launcher:monetization:read'];

describe('result states before any exchange', () => {
  it.each([
    ['?ok=1&reason=linked', { state: 'success', message: '飞书绑定成功' }],
    ['', { state: 'error', message: 'SSO 登录失败' }],
    ['?ok=0&reason=left&email=a.b', { state: 'error', message: '员工已离职,无权登录' }],
    ['?ok=0&reason=made_up', { state: 'error', message: 'SSO 登录失败' }],
    ['?ok=1&reason=left', { state: 'error', message: '员工已离职,无权登录' }],
    ['?ok=1', { state: 'error', message: 'SSO 登录失败' }],
    ['?ok=0&ticket=abc', { state: 'error', message: 'SSO 登录失败' }],
    ['?ok=1&ticket=abc', null],
  ])('%s', (search, expected) => {
    expect(immediateSsoState(parseSsoQuery(search))).toEqual(expected);
  });

  it('looks texts up through t with the table text as default', () => {
    const t = vi.fn((key: string, o?: { defaultValue?: string }) => `${key}|${o?.defaultValue}`);
    expect(immediateSsoState(parseSsoQuery('?ok=0&reason=left'), t)?.message).toBe(
      'sso.errors.left|员工已离职,无权登录',
    );
  });
});

describe('start address', () => {
  it('carries the origin, the trimmed company and the app, form-encoded in order', () => {
    expect(ssoStartUrl(BASE, 'feishu', 'orvane://localhost', ' Lumen Games&Co ', 'monetization')).toBe(
      `${BASE}/auth/sso/feishu/authorize?returnTo=orvane%3A%2F%2Flocalhost&slug=Lumen+Games%26Co&app=monetization`,
    );
  });
});

describe('exchangeSsoTicket', () => {
  it.each([
    [
      'a refusal with a message',
      jsonResponse(401, { message: 'SSO ticket is unknown, used or expired' }),
      'SSO ticket is unknown, used or expired',
      401,
    ],
    ['a refusal without JSON', jsonResponse(502, '<html>bad gateway</html>'), 'HTTP 502', 502],
    ['an HTML success', jsonResponse(200, '<html>proxy page</html>'), 'HTTP 200', 200],
    [
      'scopes without the product',
      jsonResponse(200, { access_token: 'a', scopes: ['launcher:other:read'] }),
      '当前账号未获授权使用此应用，请联系管理员单独授权。',
      undefined,
    ],
  ])('fails on %s', async (_name, response, error, statusCode) => {
    fetchMock.mockResolvedValue(response);
    const result = await exchangeSsoTicket('t1', BASE);
    expect(result).toEqual(
      statusCode === undefined ? { ok: false, error } : { ok: false, error, statusCode },
    );
  });

  it('reports a network failure with its message and never rejects', async () => {
    fetchMock.mockRejectedValue(new TypeError('Load failed'));
    await expect(exchangeSsoTicket('t1', BASE)).resolves.toEqual({ ok: false, error: 'Load failed' });
  });

  it('sends the ticket and product id', async () => {
    fetchMock.mockResolvedValue(jsonResponse(200, { access_token: 'a', scopes: ALLOWED }));
    await expect(exchangeSsoTicket('t1', BASE)).resolves.toMatchObject({ ok: true });
    const [url, init] = fetchMock.mock.calls[0] as [string, RequestInit];
    expect(url).toBe(`${BASE}/auth/sso/exchange`);
    expect(JSON.parse(String(init.body))).toEqual({ ticket: 't1', productId: 'monetization' });
  });

  it('exchanges a ticket that arrives twice only once', async () => {
    fetchMock.mockResolvedValue(jsonResponse(200, { access_token: 'a', scopes: ALLOWED }));
    const [a, b] = await Promise.all([exchangeOnce('twice', BASE), exchangeOnce('twice', BASE)]);
    await exchangeOnce('twice', BASE);
    expect(a).toBe(b);
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });
});

describe('SsoResultPage', () => {
  const noop = () => undefined;

  it('shows a linked account with a back button and exchanges nothing', () => {
    const onNavigate = vi.fn();
    render(
      <SsoResultPage
        apiBase={BASE}
        search="?ok=1&reason=linked"
        onTokenReceived={noop}
        onNavigate={onNavigate}
      />,
    );
    expect(screen.getByText('飞书绑定成功')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: '返回' }));
    expect(onNavigate).toHaveBeenCalledWith('/', { replace: true });
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('shows the reason, the e-mail and the way back to sign-in', () => {
    const onNavigate = vi.fn();
    render(
      <SsoResultPage
        apiBase={BASE}
        search="?ok=0&reason=left&email=a.b"
        onTokenReceived={noop}
        onNavigate={onNavigate}
      />,
    );
    expect(screen.getByRole('alert')).toHaveTextContent('员工已离职,无权登录');
    expect(screen.getByText('a.b')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: '返回登录' }));
    expect(onNavigate).toHaveBeenCalledWith('/login', { replace: true });
  });

  it.each([
    ['with an enterprise', { enterprise_id: 'ent_1' }, '/'],
    ['without one', {}, '/after'],
  ])('signs in and moves on %s', async (_name, extra, target) => {
    fetchMock.mockResolvedValue(jsonResponse(200, { access_token: 'a', scopes: ALLOWED, ...extra }));
    const onNavigate = vi.fn();
    const received = vi.fn(async () => undefined);
    render(
      <SsoResultPage
        apiBase={BASE}
        search={`?ok=1&ticket=t-${target}&returnTo=%2Fafter`}
        orgSelectPath="/"
        onTokenReceived={received}
        onNavigate={onNavigate}
      />,
    );
    expect(screen.getByText('正在完成 SSO 登录...')).toBeInTheDocument();
    await waitFor(() => expect(onNavigate).toHaveBeenCalledWith(target, { replace: true }));
    expect(received).toHaveBeenCalledTimes(1);
  });

  it('shows the host’s refusal instead of moving on', async () => {
    fetchMock.mockResolvedValue(jsonResponse(200, { access_token: 'a', scopes: ALLOWED }));
    const onNavigate = vi.fn();
    render(
      <SsoResultPage
        apiBase={BASE}
        search="?ok=1&ticket=refused"
        onTokenReceived={() => Promise.reject('session io: read-only file system')}
        onNavigate={onNavigate}
      />,
    );
    expect(await screen.findByRole('alert')).toHaveTextContent('session io: read-only file system');
    await act(() => new Promise((r) => setTimeout(r, 80)));
    expect(onNavigate).not.toHaveBeenCalled();
  });
});

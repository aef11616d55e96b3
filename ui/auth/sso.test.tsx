import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeJwt, jsonResponse } from '../test/fakeHost';
import { setDefaultProductId } from './productAccess';
import { exchangeOnce, exchangeSsoTicket, immediateSsoState, parseSsoQuery, ssoStartUrl } from './sso';
import {
  admitSsoResult,
  clearSsoAttempt,
  readSsoAttempt,
  rememberSsoAttempt,
  SSO_ATTEMPT_TTL_MS,
  type SsoAttempt,
} from './ssoAttempt';
import { SSO_PAGE_TEXTS, SsoResultPage } from './SsoResultPage';

const BASE = 'http://api.test/api/v1';
let fetchMock: ReturnType<typeof vi.fn>;
beforeEach(() => {
  setDefaultProductId('monetization');
  fetchMock = vi.fn();
  vi.stubGlobal('fetch', fetchMock);
  sessionStorage.clear();
});
afterEach(() => vi.unstubAllGlobals());

const ALLOWED = ['launcher:monetization:read'];
/** A sound exchange answer for the user `sub`. */
const answerFor = (sub: string, extra: Record<string, unknown> = {}) => ({
  access_token: fakeJwt({ sub }),
  refresh_token: `rt-${sub}`,
  expires_in: 3600,
  org_id: 'org_1',
  scopes: ALLOWED,
  ...extra,
});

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
  it('carries the origin, the trimmed company, the app and the state, form-encoded in order', () => {
    expect(
      ssoStartUrl(BASE, 'feishu', 'orvane://localhost', ' Lumen Games&Co ', 'monetization', 'ab12'),
    ).toBe(
      `${BASE}/auth/sso/feishu/authorize?returnTo=orvane%3A%2F%2Flocalhost&slug=Lumen+Games%26Co&app=monetization&state=ab12`,
    );
  });
});

describe('exchangeSsoTicket', () => {
  it.each([
    [
      'a refusal with a message',
      jsonResponse(401, { message: 'SSO ticket is unknown, used or expired' }),
      'SSO 登录凭据无效、已使用或已过期,请重新发起 SSO 登录',
      401,
    ],
    [
      'a refusal in Chinese',
      jsonResponse(403, { message: '企业账号已停用,请联系商务恢复' }),
      '企业账号已停用,请联系商务恢复',
      403,
    ],
    [
      'an English refusal',
      jsonResponse(400, { message: 'ticket is required' }),
      'SSO 登录失败（HTTP 400）',
      400,
    ],
    [
      'a refusal without JSON',
      jsonResponse(502, '<html>bad gateway</html>'),
      '服务器暂时无法处理请求（HTTP 502）,请稍后重试',
      502,
    ],
    ['an HTML success', jsonResponse(200, '<html>proxy page</html>'), 'SSO 登录失败', 200],
    [
      'an answer without a token',
      jsonResponse(200, answerFor('a', { access_token: '' })),
      'SSO 登录失败',
      200,
    ],
    [
      'an answer without an expiry',
      jsonResponse(200, answerFor('a', { expires_in: undefined })),
      'SSO 登录失败',
      200,
    ],
    ['a negative expiry', jsonResponse(200, answerFor('a', { expires_in: -5 })), 'SSO 登录失败', 200],
    ['an expiry as text', jsonResponse(200, answerFor('a', { expires_in: '3600' })), 'SSO 登录失败', 200],
    [
      'scopes without the product',
      jsonResponse(200, answerFor('a', { scopes: ['launcher:other:read'] })),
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
    await expect(exchangeSsoTicket('t1', BASE)).resolves.toEqual({ ok: false, error: '网络错误,请重试' });
  });

  it('sends the ticket and product id', async () => {
    fetchMock.mockResolvedValue(jsonResponse(200, answerFor('a')));
    await expect(exchangeSsoTicket('t1', BASE)).resolves.toMatchObject({ ok: true });
    const [url, init] = fetchMock.mock.calls[0] as [string, RequestInit];
    expect(url).toBe(`${BASE}/auth/sso/exchange`);
    expect(JSON.parse(String(init.body))).toEqual({ ticket: 't1', productId: 'monetization' });
  });

  it('exchanges a ticket that arrives twice only once', async () => {
    fetchMock.mockResolvedValue(jsonResponse(200, answerFor('a')));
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

  it.each([
    ['of its own attempt', true, true],
    ['without this window’s state', false, false],
  ])(
    'shows the reason and the way back to sign-in, and the e-mail only for a result %s',
    (_name, own, emailShown) => {
      const attempt = rememberSsoAttempt('feishu');
      const onNavigate = vi.fn();
      render(
        <SsoResultPage
          apiBase={BASE}
          search={`?ok=0&reason=left&email=a.b${own ? `&state=${attempt.state}` : ''}`}
          onTokenReceived={noop}
          onNavigate={onNavigate}
        />,
      );
      expect(screen.getByRole('alert')).toHaveTextContent('员工已离职,无权登录');
      expect(screen.queryByText('a.b') !== null).toBe(emailShown);
      // The failed attempt is over.
      expect(readSsoAttempt()).toBeNull();
      fireEvent.click(screen.getByRole('button', { name: '返回登录' }));
      expect(onNavigate).toHaveBeenCalledWith('/login', { replace: true });
    },
  );

  it.each([
    ['with an enterprise', { enterprise_id: 'ent_1' }, '/'],
    ['without one', {}, '/after'],
  ])('signs in and moves on %s', async (_name, extra, target) => {
    fetchMock.mockResolvedValue(jsonResponse(200, answerFor('a', extra)));
    const { state } = rememberSsoAttempt('feishu');
    const onNavigate = vi.fn();
    const received = vi.fn(async () => undefined);
    render(
      <SsoResultPage
        apiBase={BASE}
        search={`?ok=1&ticket=t-${target}&returnTo=%2Fafter&state=${state}`}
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
    const { state } = rememberSsoAttempt('feishu');
    fetchMock.mockResolvedValue(jsonResponse(200, answerFor('a')));
    const onNavigate = vi.fn();
    render(
      <SsoResultPage
        apiBase={BASE}
        search={`?ok=1&ticket=refused&state=${state}`}
        onTokenReceived={() => Promise.reject('session io: read-only file system')}
        onNavigate={onNavigate}
      />,
    );
    expect(await screen.findByRole('alert')).toHaveTextContent('无法读写本机会话,请重试');
    await act(() => new Promise((r) => setTimeout(r, 80)));
    expect(onNavigate).not.toHaveBeenCalled();
    expect(readSsoAttempt()).toBeNull();
  });
});

describe('which results this window takes', () => {
  const NOW = 1_000_000_000;
  const fresh: SsoAttempt = { provider: 'feishu', state: 's1', startedAt: NOW - 60_000 };
  const stale: SsoAttempt = { ...fresh, startedAt: NOW - SSO_ATTEMPT_TTL_MS - 1 };
  const future: SsoAttempt = { ...fresh, startedAt: NOW + 60_000 };
  const used: SsoAttempt = { ...fresh, ticket: 't-old' };
  it.each([
    ['its state, a fresh attempt, signed out', 't1', 's1', fresh, false, 'take'],
    ['its state, a fresh attempt, signed in', 't1', 's1', fresh, true, 'take'],
    ['no state, a fresh attempt, signed out', 't1', '', fresh, false, 'confirm'],
    ['no state, a fresh attempt, signed in', 't1', '', fresh, true, 'ignore'],
    ['another state, a fresh attempt, signed out', 't1', 's2', fresh, false, 'confirm'],
    ['another state, a fresh attempt, signed in', 't1', 's2', fresh, true, 'ignore'],
    ['a state that differs in case', 't1', 'S1', fresh, false, 'confirm'],
    ['no attempt, signed out', 't1', 's1', null, false, 'confirm'],
    ['no attempt, signed in', 't1', 's1', null, true, 'ignore'],
    ['an expired attempt, signed out', 't1', 's1', stale, false, 'confirm'],
    ['an expired attempt, signed in', 't1', 's1', stale, true, 'ignore'],
    ['an attempt dated in the future', 't1', 's1', future, false, 'confirm'],
    ['an attempt another result used up', 't1', 's1', used, false, 'confirm'],
    ['the result that used the attempt, again', 't-old', 's1', used, true, 'take'],
    ['an empty ticket against a used attempt', '', 's1', { ...fresh, ticket: '' }, true, 'ignore'],
  ] as const)('%s', (_name, ticket, state, attempt, signedIn, kind) => {
    expect(admitSsoResult(ticket, state, attempt, signedIn, NOW).kind).toBe(kind);
  });
});

describe('parseSsoQuery returnTo', () => {
  it.each([
    ['/report', '/report'],
    ['', '/'],
    ['https://evil.example/', '/'],
    ['//evil.example/x', '/'],
    ['/\\evil.example', '/'],
    ['javascript:alert(1)', '/'],
  ])('%s gives %s', (returnTo, expected) => {
    expect(parseSsoQuery(`?ok=1&returnTo=${encodeURIComponent(returnTo)}`).returnTo).toBe(expected);
  });
});

describe('SsoResultPage and results this window did not start', () => {
  const pageWith = (search: string, signedIn: string | null = null) => {
    const onNavigate = vi.fn();
    const received = vi.fn(async () => undefined);
    const view = render(
      <SsoResultPage
        apiBase={BASE}
        search={search}
        orgSelectPath="/"
        onTokenReceived={received}
        onNavigate={onNavigate}
        signedInUserKey={() => signedIn}
      />,
    );
    return { onNavigate, received, view };
  };

  it('asks before exchanging a result nobody here started, and exchanges only after the user agrees', async () => {
    fetchMock.mockResolvedValue(jsonResponse(200, answerFor('bob')));
    const { onNavigate, received } = pageWith('?ok=1&ticket=ask-1&email=bob%40x.example');
    expect(screen.getByText(SSO_PAGE_TEXTS.confirmPrompt)).toBeInTheDocument();
    // Whoever wrote the link chose that e-mail: it is not shown as the account being signed in.
    expect(screen.queryByText('bob@x.example')).toBeNull();
    await act(() => new Promise((r) => setTimeout(r, 80)));
    expect(fetchMock).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: '继续登录' }));
    await waitFor(() => expect(onNavigate).toHaveBeenCalledWith('/', { replace: true }));
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(received).toHaveBeenCalledTimes(1);
    // The confirmed ticket is this window's now: the page built again (a new user rebuilds the tree)
    // takes it without asking.
    expect(readSsoAttempt()?.ticket).toBe('ask-1');
  });

  it('goes back to sign-in without exchanging when the user declines, and forgets the attempt', async () => {
    rememberSsoAttempt('feishu');
    const { onNavigate } = pageWith('?ok=1&ticket=ask-2&state=someone-elses');
    fireEvent.click(screen.getByRole('button', { name: '取消' }));
    expect(onNavigate).toHaveBeenCalledWith('/login', { replace: true });
    await act(() => new Promise((r) => setTimeout(r, 30)));
    expect(fetchMock).not.toHaveBeenCalled();
    expect(readSsoAttempt()).toBeNull();
  });

  it('asks about a result without this window’s state even while its own attempt is fresh', async () => {
    rememberSsoAttempt('feishu');
    fetchMock.mockResolvedValue(jsonResponse(200, answerFor('mallory')));
    const { received } = pageWith('?ok=1&ticket=planted');
    expect(screen.getByText(SSO_PAGE_TEXTS.confirmPrompt)).toBeInTheDocument();
    await act(() => new Promise((r) => setTimeout(r, 80)));
    expect(fetchMock).not.toHaveBeenCalled();
    expect(received).not.toHaveBeenCalled();
  });

  it('leaves a signed-in user alone when a result arrives that this window did not start', async () => {
    const { onNavigate, received } = pageWith('?ok=1&ticket=stray-1', 'alice:org_1');
    expect(screen.getByRole('alert')).toHaveTextContent(SSO_PAGE_TEXTS.notStartedHere);
    await act(() => new Promise((r) => setTimeout(r, 80)));
    expect(fetchMock).not.toHaveBeenCalled();
    expect(received).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: '返回' }));
    expect(onNavigate).toHaveBeenCalledWith('/', { replace: true });
  });

  it.each([
    ['another user', 'bob', 'alice:org_1', false],
    ['the same user', 'alice', 'alice:org_1', true],
  ])(
    'with an attempt of its own while signed in, takes an answer for %s only when it is the signed-in one',
    async (_name, sub, signedIn, taken) => {
      const { state } = rememberSsoAttempt('feishu');
      fetchMock.mockResolvedValue(jsonResponse(200, answerFor(sub)));
      const { onNavigate, received } = pageWith(`?ok=1&ticket=own-${sub}&state=${state}`, signedIn);
      if (taken) {
        await waitFor(() => expect(onNavigate).toHaveBeenCalledWith('/', { replace: true }));
        expect(received).toHaveBeenCalledTimes(1);
      } else {
        expect(await screen.findByRole('alert')).toHaveTextContent(SSO_PAGE_TEXTS.otherUser);
        expect(received).not.toHaveBeenCalled();
        expect(onNavigate).not.toHaveBeenCalled();
      }
    },
  );

  it('takes its own result at once and asks about a second, different result arriving while it is shown', async () => {
    const { state } = rememberSsoAttempt('dingtalk');
    fetchMock.mockResolvedValue(jsonResponse(200, answerFor('carol')));
    const onNavigate = vi.fn();
    const received = vi.fn(() => new Promise(() => undefined)); // still committing when the second arrives
    const props = { apiBase: BASE, onNavigate, onTokenReceived: received, signedInUserKey: () => null };
    const { rerender } = render(<SsoResultPage {...props} search={`?ok=1&ticket=first&state=${state}`} />);
    await waitFor(() => expect(received).toHaveBeenCalledTimes(1));
    // Even with the same state: the attempt is used up by the first result.
    rerender(<SsoResultPage {...props} search={`?ok=1&ticket=second&state=${state}`} />);
    expect(screen.getByText(SSO_PAGE_TEXTS.confirmPrompt)).toBeInTheDocument();
    // The first result, arriving once more (by deep link after the redirect), is still this window's.
    rerender(<SsoResultPage {...props} search={`?ok=1&ticket=first&state=${state}`} />);
    expect(screen.getByText('正在完成 SSO 登录...')).toBeInTheDocument();
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  it('follows a new reason when a second result replaces the first on the open page', () => {
    const props = { apiBase: BASE, onNavigate: vi.fn(), onTokenReceived: vi.fn() };
    const { rerender } = render(<SsoResultPage {...props} search="?ok=0&reason=left" />);
    expect(screen.getByRole('alert')).toHaveTextContent('员工已离职,无权登录');
    rerender(<SsoResultPage {...props} search="?ok=1&reason=linked" />);
    expect(screen.getByText('飞书绑定成功')).toBeInTheDocument();
  });

  it('starting a provider remembers a fresh attempt of its own', () => {
    const before = Date.now();
    const first = rememberSsoAttempt('wecom');
    const second = rememberSsoAttempt('wecom');
    expect(readSsoAttempt()).toEqual(second);
    expect(second.state).not.toBe(first.state);
    expect(second.startedAt).toBeGreaterThanOrEqual(before);
    expect(admitSsoResult('x', second.state, readSsoAttempt(), false, Date.now()).kind).toBe('take');
    expect(admitSsoResult('x', first.state, readSsoAttempt(), false, Date.now()).kind).toBe('confirm');
    clearSsoAttempt();
    expect(admitSsoResult('x', second.state, readSsoAttempt(), false, Date.now()).kind).toBe('confirm');
  });
});

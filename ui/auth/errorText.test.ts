// Every text a failure can put in front of a user reads in the screen's language: our own texts, and
// whatever the server, the network or the host hand over, once it has passed through `userMessage`.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { jsonResponse } from '../test/fakeHost';
import {
  errorText,
  MESSAGES,
  readsAs,
  renewalFailedMessage,
  userMessage,
  type ScreenLanguage,
} from './errorText';
import { loginErrorText } from './loginModel';
import { LOGIN_TEXTS } from './loginTexts';
import { setDefaultProductId } from './productAccess';
import { exchangeSsoTicket, SSO_REASON_TEXTS } from './sso';
import { SSO_PAGE_TEXTS } from './SsoResultPage';

const LANGUAGES: readonly ScreenLanguage[] = ['zh-CN', 'en-US'];

describe('readsAs', () => {
  it.each([
    ['网络错误,请重试', 'zh-CN', true],
    ['SSO 登录失败', 'zh-CN', true],
    ['会话续期暂时失败（HTTP 502），请稍后重试', 'zh-CN', true],
    ['Failed to fetch', 'zh-CN', false],
    ['session io: 只读', 'zh-CN', false],
    ['Network error, try again', 'en-US', true],
    ['网络错误', 'en-US', false],
  ] as const)('%s in %s: %s', (text, language, expected) => {
    expect(readsAs(text, language)).toBe(expected);
  });
});

describe('our own texts', () => {
  const ours: [string, string][] = [
    ...Object.entries(MESSAGES).map(([key, m]): [string, string] => [`MESSAGES.${key}`, m.zh]),
    ...Object.entries(SSO_REASON_TEXTS).map(([key, text]): [string, string] => [`reason ${key}`, text]),
    ...Object.entries(SSO_PAGE_TEXTS).map(([key, text]): [string, string] => [`result page ${key}`, text]),
    ...Object.entries(LOGIN_TEXTS).map(([key, text]): [string, string] => [key, text]),
    ['renewal refused', renewalFailedMessage(503).zh],
  ];
  it.each(ours)('%s reads as Chinese', (_name, text) => {
    expect(readsAs(text, 'zh-CN')).toBe(true);
  });

  it.each(
    [...Object.entries(MESSAGES), ['renewal refused', renewalFailedMessage(503)] as const].map(
      ([key, m]) => [key, m.en] as const,
    ),
  )('%s has an English text', (_name, text) => {
    expect(readsAs(text, 'en-US')).toBe(true);
  });
});

// What reaches the sign-in flows from outside: the web view's network failures, time-outs, the host's
// refusals and servers answering in either language.
const FAILURES: [string, unknown][] = [
  ['a fetch that could not connect', new TypeError('Failed to fetch')],
  ['a fetch that failed to load', new TypeError('Load failed')],
  ['a network error', new TypeError('NetworkError when attempting to fetch resource.')],
  ['an aborted request', new DOMException('The operation was aborted.', 'AbortError')],
  ['a time-out', new Error('Request timed out')],
  ['the host: session changed', 'session changed'],
  ['the host: session lock busy', 'session lock busy'],
  ['the host: session io', 'session io: Permission denied (os error 13)'],
  ['a bare status', new Error('HTTP 502')],
  ['a status text', new Error('Internal Server Error')],
  ['an English server refusal', new Error('companyName is required')],
  ['a Chinese server refusal', new Error('公司名称、用户名或密码不正确')],
  ['a renewal refusal', new Error(renewalFailedMessage(500).zh)],
  ['nothing at all', undefined],
  ['a plain object', { code: 7 }],
];

describe('userMessage', () => {
  for (const language of LANGUAGES) {
    it.each(FAILURES)(`${language}: %s`, (_name, failure) => {
      const text = userMessage(failure, { language });
      expect(text).not.toBe('');
      expect(readsAs(text, language)).toBe(true);
    });
  }

  it.each([
    ['a plain object', { code: 7 }, ''],
    ['an error-like object', { message: 'session lock busy' }, 'session lock busy'],
    ['a number', 42, '42'],
  ])('the text of %s', (_name, value, expected) => {
    expect(errorText(value)).toBe(expected);
  });

  it('shows the fallback, never "[object Object]", for an object without a message', () => {
    expect(userMessage({ code: 7 }, { language: 'en-US' })).toBe(MESSAGES.failed.en);
  });

  it('keeps a Chinese refusal on a Chinese screen and says it in English on an English one', () => {
    const refusal = new Error(MESSAGES.notAuthorized.zh);
    expect(userMessage(refusal)).toBe(MESSAGES.notAuthorized.zh);
    expect(userMessage(refusal, { language: 'en-US' })).toBe(MESSAGES.notAuthorized.en);
  });
});

describe('the sign-in form', () => {
  it.each(FAILURES)('a failed sign-in after %s reads as Chinese', (_name, failure) => {
    expect(readsAs(loginErrorText(failure, LOGIN_TEXTS['login.loginFailed']!), 'zh-CN')).toBe(true);
  });
});

describe('the SSO result page', () => {
  let fetchMock: ReturnType<typeof vi.fn>;
  beforeEach(() => {
    setDefaultProductId('monetization');
    fetchMock = vi.fn();
    vi.stubGlobal('fetch', fetchMock);
  });
  afterEach(() => vi.unstubAllGlobals());

  it.each<[string, () => Promise<Response>]>([
    ['a used ticket', async () => jsonResponse(401, { message: 'SSO ticket is unknown, used or expired' })],
    ['an English refusal', async () => jsonResponse(400, { message: 'ticket is required' })],
    ['a gateway page', async () => jsonResponse(502, '<html>Bad Gateway</html>')],
    ['a server error without a body', async () => new Response(null, { status: 500 })],
    ['a network failure', () => Promise.reject(new TypeError('Failed to fetch'))],
    ['a success without tokens', async () => jsonResponse(200, { ok: true })],
  ])('a failed exchange after %s reads as Chinese', async (_name, answer) => {
    fetchMock.mockImplementation(answer);
    const result = await exchangeSsoTicket('t', 'http://api.test');
    expect(result.ok).toBe(false);
    if (!result.ok) expect(readsAs(result.error, 'zh-CN')).toBe(true);
  });
});

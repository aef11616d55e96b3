import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { jsonResponse } from '../test/fakeHost';
import { headlessLogin } from './passwordLogin';
import { readSsoAttempt, rememberSsoAttempt } from './ssoAttempt';

describe('password sign-in and a pending SSO attempt', () => {
  beforeEach(() => sessionStorage.clear());
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ['refused', () => Promise.resolve(jsonResponse(401, { message: '公司名称、用户名或密码不正确' }))],
    ['unreachable', () => Promise.reject(new TypeError('Load failed'))],
  ])('ends the attempt, also when the sign-in is %s', async (_name, answer) => {
    vi.stubGlobal('fetch', vi.fn(answer));
    rememberSsoAttempt('feishu');
    await expect(
      headlessLogin(
        { companyName: 'orvane', username: 'ops-admin', password: 'x' },
        { apiBase: 'http://api.test' },
      ),
    ).rejects.toThrow();
    // A result of the abandoned attempt, arriving later, is no longer taken without asking.
    expect(readSsoAttempt()).toBeNull();
  });
});

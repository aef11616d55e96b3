import { beforeEach, describe, expect, it } from 'vitest';
import { tokenRecord } from '../test/fakeHost';
import { clearLocalAuth, resetAnnouncedUserForTests, setTokens } from '../auth/tokenStore';
import { frameUser, logoutFailedText } from './ConsoleFrame';

beforeEach(() => {
  sessionStorage.clear();
  resetAnnouncedUserForTests();
});

describe('the frame user', () => {
  it.each([
    ['acme · alice', { name: 'acme · alice', username: 'alice' }],
    ['a · b · c', { name: 'a · b · c', username: 'b · c' }],
    ['mei.lin@sso-only.example', { name: 'mei.lin@sso-only.example', username: 'mei.lin@sso-only.example' }],
    [null, { name: '用户', username: '用户' }],
  ])('%s', (display, user) => {
    setTokens(tokenRecord('u', 'o'), display, false);
    expect(frameUser()).toEqual(user);
  });

  it('is nobody when signed out', () => {
    clearLocalAuth();
    expect(frameUser()).toBeNull();
  });
});

describe('the logout failure toast', () => {
  it.each([
    ['a host error text', 'session lock busy', '退出失败，请重试: session lock busy'],
    ['an error', new Error('network down'), '退出失败，请重试: network down'],
    ['nothing to say', undefined, '退出失败，请重试: 退出失败，请重试'],
  ])('for %s', (_name, error, text) => {
    expect(logoutFailedText('退出失败，请重试', error)).toBe(text);
  });
});

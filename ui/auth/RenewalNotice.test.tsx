import { act, render, screen } from '@testing-library/react';
import i18next from 'i18next';
import { I18nextProvider, initReactI18next } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { jsonResponse, tokenRecord } from '../test/fakeHost';
import { forgetKeptPairForTests, refreshTokens } from './renewal';
import { RenewalNotice } from './RenewalNotice';
import { setTokens } from './tokenStore';

const BASE = 'http://api.test/api/v1';
let fetchMock: ReturnType<typeof vi.fn>;

beforeEach(() => {
  sessionStorage.clear();
  forgetKeptPairForTests();
  fetchMock = vi.fn();
  vi.stubGlobal('fetch', fetchMock);
});
afterEach(() => {
  forgetKeptPairForTests();
  vi.unstubAllGlobals();
});

async function renderNotice(lng: string) {
  const i18n = i18next.createInstance();
  await i18n.use(initReactI18next).init({ lng, resources: {}, react: { useSuspense: false } });
  render(
    <I18nextProvider i18n={i18n}>
      <RenewalNotice />
    </I18nextProvider>,
  );
}

describe('the renewal notice in the top bar', () => {
  it.each([
    ['zh-CN', '正在重新连接', '平台暂时无法续期（HTTP 503），您仍保持登录'],
    ['en-US', 'Reconnecting', 'The platform cannot renew the sign-in (HTTP 503). You stay signed in'],
  ])('%s: shows while renewal fails and goes once it works', async (lng, label, detail) => {
    await renderNotice(lng);
    expect(screen.queryByTestId('renewal-notice')).toBeNull();
    setTokens(tokenRecord('alice', 'org1'), null, false);
    fetchMock.mockResolvedValue(jsonResponse(503, {}));
    await act(async () => {
      await refreshTokens('org1', { apiBase: BASE }).catch(() => undefined);
    });
    const notice = screen.getByTestId('renewal-notice');
    expect(notice).toHaveTextContent(label);
    expect(notice.getAttribute('title')).toContain(detail);
    expect(screen.getByRole('status')).toBe(notice);

    fetchMock.mockResolvedValue(
      jsonResponse(200, { access_token: tokenRecord('alice', 'org1').accessToken, expires_in: 3600 }),
    );
    await act(async () => {
      await refreshTokens('org1', { apiBase: BASE });
    });
    expect(screen.queryByTestId('renewal-notice')).toBeNull();
  });
});

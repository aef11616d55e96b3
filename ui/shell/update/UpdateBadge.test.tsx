import { act, fireEvent, render, screen } from '@testing-library/react';
import i18next from 'i18next';
import type { ReactNode } from 'react';
import { I18nextProvider, initReactI18next } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import enCommon from '../../assets/locales/en-US/common.json';
import { UPDATE_CHECK_MS, UpdateBadge as Badge, type UpdateConfig } from './UpdateBadge';

// The console's i18n: zh-CN has none of the badge's keys (their defaults show), en-US has them all.
const i18n = i18next.createInstance();
void i18n.use(initReactI18next).init({
  lng: 'zh-CN',
  fallbackLng: 'zh-CN',
  resources: { 'en-US': { common: enCommon } },
  defaultNS: 'common',
  interpolation: { escapeValue: false },
  react: { useSuspense: false },
});
const Provided = ({ children }: { children: ReactNode }) => (
  <I18nextProvider i18n={i18n}>{children}</I18nextProvider>
);
const UpdateBadge = ({ config }: { config: UpdateConfig }) => (
  <Provided>
    <Badge config={config} />
  </Provided>
);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());
const flush = () => act(async () => vi.advanceTimersByTimeAsync(0));

function config(version: string, extra: Partial<UpdateConfig> = {}) {
  const fetchImpl = vi.fn(
    async () =>
      new Response(
        JSON.stringify({
          train: 'stable-7',
          components: [{ component: 'monetization', version, minVersion: '1.2.1' }],
        }),
      ),
  );
  const openLink = vi.fn();
  const value: UpdateConfig = {
    productId: 'monetization',
    apiBase: 'http://api.test/api/v1',
    getAccessToken: () => 'tok',
    installedVersion: async () => '1.2.0',
    openLink,
    fetchImpl: fetchImpl as typeof fetch,
    ...extra,
  };
  return { value, fetchImpl, openLink };
}

describe('the update badge', () => {
  afterEach(() => i18n.changeLanguage('zh-CN'));

  it('is named by its visible text in en-US too', async () => {
    await i18n.changeLanguage('en-US');
    render(<UpdateBadge config={config('1.3.0').value} />);
    await flush();
    const badge = screen.getByTestId('update-badge');
    expect(badge).toHaveTextContent('Upgrade required 1.3.0');
    expect(badge).toHaveAttribute('title', 'Upgrade to 1.3.0');
    expect(badge).toHaveAttribute('aria-label', 'Upgrade required 1.3.0: upgrade monetization to 1.3.0');
  });

  it('shows the tier and version, hands the launcher link over on a press, and checks again every six hours', async () => {
    const { value, fetchImpl, openLink } = config('1.3.0');
    render(<UpdateBadge config={value} />);
    await flush();
    const badge = screen.getByTestId('update-badge');
    expect(badge).toHaveTextContent('升级必需');
    expect(badge).toHaveTextContent('1.3.0');
    expect(badge).toHaveAttribute('title', '升级到 1.3.0');
    // The accessible name holds the visible text first (a voice user says what they see).
    expect(badge).toHaveAttribute('aria-label', '升级必需 1.3.0：升级 monetization 到 1.3.0');
    expect(badge.getAttribute('aria-label')).toContain(badge.textContent!);
    fireEvent.click(badge);
    expect(openLink).toHaveBeenCalledWith('orvane-launcher://product/monetization?action=upgrade');
    expect(badge.querySelector('.animate-spin')).not.toBeNull();
    await act(async () => vi.advanceTimersByTimeAsync(900));
    expect(badge.querySelector('.animate-spin')).toBeNull();

    expect(fetchImpl).toHaveBeenCalledTimes(1);
    fetchImpl.mockResolvedValueOnce(new Response('', { status: 503 }));
    await act(async () => vi.advanceTimersByTimeAsync(UPDATE_CHECK_MS));
    expect(fetchImpl).toHaveBeenCalledTimes(2);
    expect(screen.queryByTestId('update-badge')).toBeNull();
  });

  it('shows nothing while up to date, and starts over when the configuration changes', async () => {
    const first = config('1.2.0');
    const view = render(<UpdateBadge config={first.value} />);
    await flush();
    expect(screen.queryByTestId('update-badge')).toBeNull();
    const second = config('1.3.0', { minVersion: undefined } as Partial<UpdateConfig>);
    view.rerender(<UpdateBadge config={{ ...second.value, installedVersion: async () => '1.2.5' }} />);
    await flush();
    expect(screen.getByTestId('update-badge')).toHaveTextContent('可升级');
  });
});

import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { UPDATE_CHECK_MS, UpdateBadge, type UpdateConfig } from './UpdateBadge';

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
  it('shows the tier and version, hands the launcher link over on a press, and checks again every six hours', async () => {
    const { value, fetchImpl, openLink } = config('1.3.0');
    render(<UpdateBadge config={value} />);
    await flush();
    const badge = screen.getByTestId('update-badge');
    expect(badge).toHaveTextContent('升级必需');
    expect(badge).toHaveTextContent('1.3.0');
    expect(badge).toHaveAttribute('title', '升级到 1.3.0');
    expect(badge).toHaveAttribute('aria-label', '升级 monetization 到 1.3.0');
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

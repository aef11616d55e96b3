import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { MonetizationApi } from '../api/monetizationApi';
import MediationPage from './MediationPage';

function fakeApi(overrides: Partial<Record<keyof MonetizationApi, unknown>> = {}) {
  return {
    getMediationRule: vi.fn(async () => null),
    rankMediationNetworks: vi.fn(async () => [
      { network: 'applovin', ecpm: '4.100000', fillRate: '92.00', score: 3.77 },
      { network: 'admob', ecpm: 4.2, fillRate: '80.00', score: 2 },
    ]),
    saveMediationRule: vi.fn(async () => ({})),
    ...overrides,
  } as unknown as MonetizationApi;
}

function type(name: string, value: string) {
  const input = document.querySelector<HTMLInputElement>(`[role="dialog"] input[name="${name}"]`)!;
  fireEvent.change(input, { target: { value } });
}

async function openRule() {
  fireEvent.click(await screen.findByRole('button', { name: '保存规则' }));
  return screen.findByRole('dialog');
}

describe('mediation page', () => {
  it('loads the rule and ranking of unit_1 and shows the ranking in the order received', async () => {
    const api = fakeApi();
    render(<MediationPage view="platform" api={api} apiBase="" scopes={[]} />);
    await screen.findByTestId('ranking');
    expect(api.getMediationRule).toHaveBeenCalledWith('unit_1');
    expect(api.rankMediationNetworks).toHaveBeenCalledWith(
      expect.objectContaining({ adUnitId: 'unit_1', country: 'US' }),
    );
    const rows = [...document.querySelectorAll('[data-rank]')].map((e) => e.textContent);
    expect(rows).toEqual(['applovineCPM 4.100000填充率 92.00评分 3.77', 'admobeCPM --填充率 80.00评分 2']);
    const dialog = await openRule();
    expect(within(dialog).getByText('这个广告位还没有保存排序规则')).toBeInTheDocument();
  });

  it('refuses a negative floor in place and sends nothing', async () => {
    const api = fakeApi();
    render(<MediationPage view="platform" api={api} apiBase="" scopes={[]} />);
    await openRule();
    type('floor', '-1');
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: '保存规则' }));
    await waitFor(() =>
      expect(
        screen
          .getAllByRole('alert')
          .some((box) => box.textContent === 'Floor eCPM must be a non-negative number'),
      ).toBe(true),
    );
    expect(api.saveMediationRule).not.toHaveBeenCalled();
  });

  it('saves for unit_1 with repeats dropped, closes and reloads; a changed field alone loads nothing', async () => {
    const api = fakeApi();
    render(<MediationPage view="platform" api={api} apiBase="" scopes={[]} />);
    await openRule();
    type('networks', 'admob,,adsense admob');
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: '保存规则' }));
    await waitFor(() => expect(api.saveMediationRule).toHaveBeenCalledTimes(1));
    expect(api.saveMediationRule).toHaveBeenCalledWith({
      adUnitId: 'unit_1',
      enabledNetworks: ['admob', 'adsense'],
      floorEcpm: null,
    });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await waitFor(() => expect(api.getMediationRule).toHaveBeenCalledTimes(2));
    expect(await screen.findByRole('status')).toHaveTextContent('已保存');

    await openRule();
    type('adUnit', 'unit_7');
    expect(api.getMediationRule).toHaveBeenCalledTimes(2);
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    fireEvent.click(screen.getByRole('button', { name: '重新排序' }));
    await waitFor(() => expect(api.getMediationRule).toHaveBeenLastCalledWith('unit_7'));
  });
});

import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { openDialog, renderPage, typeInDialog } from '../../test/consolePage';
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
    listAdUnits: vi.fn(async () => [
      { id: 'unit_1', name: 'Lumen Home Banner', network: 'admob' },
      { id: 'unit_7', name: 'Pixel Splash', network: 'pangle' },
    ]),
    ...overrides,
  } as unknown as MonetizationApi;
}

describe('mediation page', () => {
  it('loads the rule and ranking of unit_1 and shows the ranking in the order received', async () => {
    const api = fakeApi();
    renderPage(MediationPage, 'platform', api);
    await screen.findByTestId('ranking');
    expect(api.getMediationRule).toHaveBeenCalledWith('unit_1');
    expect(api.rankMediationNetworks).toHaveBeenCalledWith(
      expect.objectContaining({ adUnitId: 'unit_1', country: 'US' }),
    );
    const rows = [...document.querySelectorAll('[data-rank]')].map((e) => e.textContent);
    expect(rows).toEqual(['applovineCPM 4.100000填充率 92.00评分 3.77', 'admobeCPM --填充率 80.00评分 2']);
    const dialog = await openDialog('保存规则');
    expect(within(dialog).getByText('这个广告位还没有保存排序规则')).toBeInTheDocument();
  });

  it('refuses a negative floor in place and sends nothing', async () => {
    const api = fakeApi();
    renderPage(MediationPage, 'platform', api);
    await openDialog('保存规则');
    typeInDialog('floor', '-1');
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: '保存规则' }));
    expect(
      await within(screen.getByRole('dialog')).findByText('Floor eCPM must be a non-negative number'),
    ).toBeInTheDocument();
    expect(api.saveMediationRule).not.toHaveBeenCalled();
  });

  it('saves for unit_1 with repeats dropped, closes and reloads', async () => {
    const api = fakeApi();
    renderPage(MediationPage, 'platform', api);
    await openDialog('保存规则');
    typeInDialog('networks', 'admob,,adsense admob');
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
  });

  it('chooses the unit from the list, by name and id, and loads that unit', async () => {
    const api = fakeApi();
    renderPage(MediationPage, 'platform', api);
    await screen.findByTestId('ranking');
    const chooser = await waitFor(() => {
      const element = document.querySelector<HTMLSelectElement>('select[name="adUnit"]');
      expect(element?.disabled).toBe(false);
      return element!;
    });
    expect([...chooser.options].map((option) => [option.value, option.textContent])).toEqual([
      ['unit_1', 'Lumen Home Banner · admob · unit_1'],
      ['unit_7', 'Pixel Splash · pangle · unit_7'],
    ]);
    expect(document.querySelector('[data-copy-id="ad-unit"]')).toHaveTextContent('unit_1');
    fireEvent.change(chooser, { target: { value: 'unit_7' } });
    await waitFor(() => expect(api.getMediationRule).toHaveBeenLastCalledWith('unit_7'));
    expect(document.querySelector('[data-copy-id="ad-unit"]')).toHaveTextContent('unit_7');
    const dialog = await openDialog('保存规则');
    fireEvent.click(within(dialog).getByRole('button', { name: '保存规则' }));
    await waitFor(() =>
      expect(api.saveMediationRule).toHaveBeenCalledWith(expect.objectContaining({ adUnitId: 'unit_7' })),
    );
  });

  it('a unit whose data fails to load leaves the chooser and the actions in place', async () => {
    const api = fakeApi({
      rankMediationNetworks: vi.fn(async (params: { adUnitId: string }) => {
        if (params.adUnitId === 'unit_7') throw new Error('no such ad unit');
        return [{ network: 'admob', ecpm: '1.0', fillRate: '90.00', score: 1 }];
      }),
    });
    renderPage(MediationPage, 'platform', api);
    await screen.findByTestId('ranking');
    await waitFor(() =>
      expect(document.querySelector<HTMLSelectElement>('select[name="adUnit"]')?.disabled).toBe(false),
    );
    fireEvent.change(document.querySelector('select[name="adUnit"]')!, { target: { value: 'unit_7' } });
    expect(await screen.findByText('no such ad unit')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '重新排序' })).toBeEnabled();
    expect(screen.getByRole('button', { name: '保存规则' })).toBeEnabled();
    fireEvent.change(document.querySelector('select[name="adUnit"]')!, { target: { value: 'unit_1' } });
    await screen.findByTestId('ranking');
    expect(screen.queryByText('no such ad unit')).toBeNull();
  });

  it('offers the unit the page is on when the list fails', async () => {
    const api = fakeApi({ listAdUnits: vi.fn(async () => Promise.reject(new Error('down'))) });
    renderPage(MediationPage, 'platform', api);
    expect(await screen.findByText('广告位列表加载失败')).toBeInTheDocument();
    const chooser = document.querySelector<HTMLSelectElement>('select[name="adUnit"]')!;
    expect([...chooser.options].map((option) => option.value)).toEqual(['unit_1']);
  });
});

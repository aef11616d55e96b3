import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { renderPage } from '../../test/consolePage';
import { MonetizationApiError } from '../../app/api/monetizationCore';
import type { MonetizationApi } from '../api/monetizationApi';
import AlertsPage from './AlertsPage';

const RULES = [
  {
    id: 'alr_a',
    metric: 'fee_received',
    op: 'lt',
    threshold: '50',
    windowSpec: '1d',
    channels: ['email'],
    updatedAt: 'u1',
  },
  { id: 'alr_b', metric: 'cpm', op: 'gt', threshold: '9', window_spec: '7d', channels: [], enabled: false },
];

function fakeApi(overrides: Partial<Record<keyof MonetizationApi, unknown>> = {}) {
  const api = {
    listAlertRules: vi.fn(async () => RULES),
    listAlertChannelRoutes: vi.fn(async () => [
      { id: 'r1', channel: 'email', target: 'ops@lumen.example', enabled: true },
    ]),
    createAlertRule: vi.fn(async () => ({})),
    updateAlertRule: vi.fn(async () => ({})),
    setAlertRuleEnabled: vi.fn(async () => ({})),
    scanAlerts: vi.fn(async () => ({ scanned: 2, skipped: 1, failed: 0 })),
    upsertAlertChannelRoute: vi.fn(async () => ({})),
    ...overrides,
  } as unknown as MonetizationApi;
  return api;
}

async function opened(api: MonetizationApi) {
  renderPage(AlertsPage, 'merchant', api);
  await screen.findByText('已配置规则');
}

function row(id: string): HTMLElement {
  return document.querySelector(`[data-alert-rule="${id}"]`)!;
}

function field(label: string): HTMLInputElement {
  return screen.getByLabelText(label);
}

describe('alert page', () => {
  it('shows each rule with its condition, channels and state; rule data is not translated', async () => {
    const api = fakeApi({ listAlertRules: vi.fn(async () => [...RULES, { id: 'alr_c' }]) });
    await opened(api);
    // The condition as a sentence; channels and states through the one vocabulary.
    expect(within(row('alr_a')).getByText('净收入低于 50，周期 1 天')).toHaveAttribute('translate', 'no');
    expect(within(row('alr_a')).getByText('邮件')).toBeInTheDocument();
    // A time that is not one is shown as it came.
    expect(within(row('alr_a')).getByText('u1')).toHaveAttribute('translate', 'no');
    expect(within(row('alr_a')).getByRole('button', { name: 'Disable' })).toBeInTheDocument();
    expect(within(row('alr_b')).getByText('未设置通知方式')).toBeInTheDocument();
    expect(within(row('alr_b')).getByText('已停用')).toBeInTheDocument();
    expect(within(row('alr_b')).getByRole('button', { name: 'Enable' })).toBeInTheDocument();
    // No enabled flag: shown as enabled, offering Disable.
    expect(within(row('alr_c')).getByText('已启用')).toBeInTheDocument();
    expect(within(row('alr_c')).getByRole('button', { name: 'Disable' })).toBeInTheDocument();
  });

  it('shows the empty card without rules', async () => {
    renderPage(AlertsPage, 'agent', fakeApi({ listAlertRules: vi.fn(async () => []) }));
    expect(await screen.findByText('暂无预警规则')).toBeInTheDocument();
  });

  it('refuses a rule that does not validate, sends nothing, keeps the dialog; then creates it', async () => {
    const api = fakeApi();
    await opened(api);
    fireEvent.click(screen.getByRole('button', { name: '新增预警规则' }));
    const dialog = await screen.findByRole('dialog');
    fireEvent.change(field('阈值'), { target: { value: 'ten' } });
    fireEvent.click(within(dialog).getByRole('button', { name: '新增规则' }));
    // Under its field (the in-place translator shows it in Chinese).
    expect(await within(dialog).findByText('Threshold must be numeric')).toBeInTheDocument();
    expect(field('阈值')).toHaveAttribute('aria-invalid', 'true');
    expect(api.createAlertRule).not.toHaveBeenCalled();

    fireEvent.change(field('阈值'), { target: { value: '-5' } });
    fireEvent.change(field('通知方式'), { target: { value: 'email, inapp email' } });
    fireEvent.click(within(dialog).getByRole('button', { name: '已启用' }));
    fireEvent.click(within(dialog).getByRole('button', { name: '新增规则' }));
    await waitFor(() => expect(api.createAlertRule).toHaveBeenCalledTimes(1));
    expect(api.createAlertRule).toHaveBeenCalledWith({
      metric: 'fee_received',
      op: 'gt',
      threshold: '-5',
      windowSpec: '1d',
      channels: ['email', 'inapp'],
      enabled: false,
    });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await waitFor(() => expect(api.listAlertRules).toHaveBeenCalledTimes(2));
  });

  it('shows every wrong field at its field at once, where the platform would refuse one at a time', async () => {
    const api = fakeApi();
    await opened(api);
    fireEvent.click(screen.getByRole('button', { name: '新增预警规则' }));
    const dialog = await screen.findByRole('dialog');
    fireEvent.change(field('判断条件'), { target: { value: 'between' } });
    fireEvent.change(field('检查周期'), { target: { value: '3 days' } });
    fireEvent.change(field('通知方式'), { target: { value: 'inapp, Pager!' } });
    fireEvent.click(within(dialog).getByRole('button', { name: '新增规则' }));
    expect(await within(dialog).findByText('Operator must be gt, gte, lt, lte or eq')).toBeInTheDocument();
    expect(within(dialog).getByText('Window must look like 1d, 24h or 2w')).toBeInTheDocument();
    expect(
      within(dialog).getByText('Channels are lower-case names such as inapp or email'),
    ).toBeInTheDocument();
    for (const label of ['判断条件', '检查周期', '通知方式'])
      expect(field(label)).toHaveAttribute('aria-invalid', 'true');
    expect(field('阈值')).not.toHaveAttribute('aria-invalid', 'true');
    expect(api.createAlertRule).not.toHaveBeenCalled();
  });

  it('edits a rule in place and keeps the dialog open with the message when the save fails', async () => {
    const api = fakeApi({
      updateAlertRule: vi
        .fn()
        .mockRejectedValueOnce(new MonetizationApiError('unknown metric: cpx', 400, null))
        .mockResolvedValueOnce({}),
    });
    await opened(api);
    fireEvent.click(within(row('alr_b')).getByRole('button', { name: 'Edit' }));
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByText('编辑预警规则')).toBeInTheDocument();
    expect(field('检查周期').value).toBe('7d');
    fireEvent.change(field('检查指标'), { target: { value: 'cpx' } });
    fireEvent.click(within(dialog).getByRole('button', { name: '保存规则' }));
    await waitFor(() => expect(within(dialog).getByRole('alert')).toHaveTextContent('未知指标：cpx'));
    expect(field('检查指标').value).toBe('cpx');
    expect(api.listAlertRules).toHaveBeenCalledTimes(1);

    fireEvent.change(field('检查指标'), { target: { value: 'cpm' } });
    fireEvent.click(within(dialog).getByRole('button', { name: '保存规则' }));
    await waitFor(() => expect(api.updateAlertRule).toHaveBeenCalledTimes(2));
    expect(api.updateAlertRule).toHaveBeenLastCalledWith('alr_b', {
      metric: 'cpm',
      op: 'gt',
      threshold: '9',
      windowSpec: '7d',
      channels: [],
      enabled: false,
    });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it.each([
    ['alr_a', 'Disable', false],
    ['alr_b', 'Enable', true],
  ])('switches %s with %s', async (id, button, enabled) => {
    const api = fakeApi();
    await opened(api);
    fireEvent.click(within(row(id)).getByRole('button', { name: button }));
    await waitFor(() => expect(api.setAlertRuleEnabled).toHaveBeenCalledWith(id, enabled));
    await waitFor(() => expect(api.listAlertRules).toHaveBeenCalledTimes(2));
  });

  it('shows the check counts, -- for a missing one, and keeps them across the reload', async () => {
    const api = fakeApi();
    await opened(api);
    fireEvent.click(screen.getByRole('button', { name: '立即检查' }));
    await waitFor(() => expect(api.listAlertRules).toHaveBeenCalledTimes(2));
    await screen.findByText('已配置规则');
    const tile = (name: string) => document.querySelector(`[data-scan-tile="${name}"]`);
    expect(tile('scanned')).toHaveTextContent('2');
    expect(tile('fired')).toHaveTextContent('--');
    expect(tile('skipped')).toHaveTextContent('1');
    expect(screen.getByRole('status')).toHaveTextContent('已保存');
  });

  it('saves a route with enabled true and closes the dialog; a failure keeps it open', async () => {
    const api = fakeApi({
      upsertAlertChannelRoute: vi.fn().mockRejectedValueOnce('nope').mockResolvedValueOnce({}),
    });
    await opened(api);
    fireEvent.click(screen.getByRole('button', { name: '通知方式' }));
    const drawer = await screen.findByRole('dialog');
    const saved = drawer.querySelector('[data-alert-route]')!;
    expect(saved).toHaveTextContent('邮件 · ops@lumen.example');
    fireEvent.change(field('接收地址'), { target: { value: 'alerts@lumen.example' } });
    fireEvent.click(within(drawer).getByRole('button', { name: '保存通知方式' }));
    await waitFor(() =>
      expect(within(drawer).getByRole('alert')).toHaveTextContent('Alert operation failed'),
    );
    fireEvent.click(within(drawer).getByRole('button', { name: '保存通知方式' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(api.upsertAlertChannelRoute).toHaveBeenLastCalledWith({
      channel: 'email',
      target: 'alerts@lumen.example',
      enabled: true,
    });
  });
});

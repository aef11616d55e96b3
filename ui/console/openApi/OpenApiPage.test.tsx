import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { renderPage } from '../../test/consolePage';
import type { MonetizationApi } from '../api/monetizationApi';
import OpenApiPage from './OpenApiPage';

beforeAll(() => {
  // jsdom has no ResizeObserver; the kit's tabs observe their own size.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
});

const KEYS = [
  { id: 'key_live', name: 'BI export', keyPrefix: 'ovk_live', scopes: ['reports:read'], status: 'active' },
  { id: 'key_old', name: 'Old', keyPrefix: 'ovk_old', status: 'active', expiresAt: '2020-01-01T00:00:00Z' },
  { id: 'key_gone', name: 'Gone', keyPrefix: 'ovk_gone', revokedAt: '2026-01-01T00:00:00Z' },
];
const HOOKS = [
  { id: 'whk_a', url: 'https://hooks.example/a', events: ['monetization.revenue.available'], updatedAt: 'u' },
  { id: 'whk_b', url: 'https://hooks.example/b', events: [], isActive: false, createdAt: 'c' },
];

function fakeApi(overrides: Partial<Record<keyof MonetizationApi, unknown>> = {}) {
  return {
    listOpenApiKeys: vi.fn(async () => KEYS),
    listWebhookSubscriptions: vi.fn(async () => HOOKS),
    createOpenApiKey: vi.fn(async () => ({ id: 'key_new', apiKey: 'ovk_0123456789abcdef' })),
    revokeOpenApiKey: vi.fn(async () => null),
    createWebhookSubscription: vi.fn(async () => ({})),
    updateWebhookSubscription: vi.fn(async () => ({})),
    deleteWebhookSubscription: vi.fn(async () => null),
    listWebhookDeliveries: vi.fn(async () => [
      {
        id: 'dlv_ok',
        event: 'monetization.revenue.available',
        status: 'success',
        attempts: 1,
        statusCode: 204,
      },
      {
        id: 'dlv_bad',
        event: 'monetization.revenue.available',
        status: 'failed',
        attempts: 3,
        statusCode: 500,
      },
      { id: 'dlv_new', event: 'x', status: 'pending' },
    ]),
    ...overrides,
  } as unknown as MonetizationApi;
}

async function opened(api: MonetizationApi) {
  renderPage(OpenApiPage, 'platform', api);
  await screen.findByText('BI export');
}

const byData = (attr: string, id: string) => document.querySelector<HTMLElement>(`[${attr}="${id}"]`)!;

async function webhookTab() {
  fireEvent.click(screen.getByRole('tab', { name: '通知地址' }));
  await waitFor(() => expect(byData('data-webhook', 'whk_a')).not.toBeNull());
}

describe('developer access page', () => {
  it('works out key status from its times and disables revoking a revoked key', async () => {
    await opened(fakeApi());
    expect(byData('data-api-key', 'key_live')).toHaveAttribute('data-key-status', 'active');
    expect(within(byData('data-api-key', 'key_old')).getByText('已过期')).toBeInTheDocument();
    expect(within(byData('data-api-key', 'key_gone')).getByText('已停用')).toBeInTheDocument();
    expect(within(byData('data-api-key', 'key_gone')).getByRole('button', { name: '停用' })).toBeDisabled();
    expect(within(byData('data-api-key', 'key_old')).getByText('未设置权限')).toBeInTheDocument();
    expect(screen.getByText('1/2')).toBeInTheDocument();
  });

  it('shows a new key once, and it is gone from the page when the dialog closes', async () => {
    const api = fakeApi();
    await opened(api);
    fireEvent.click(screen.getByRole('button', { name: '创建 API Key' }));
    let dialog = await screen.findByRole('dialog');
    fireEvent.change(within(dialog).getByLabelText('可访问范围'), {
      target: { value: 'a:read, b:read a:read' },
    });
    fireEvent.click(within(dialog).getByRole('button', { name: '创建' }));
    await waitFor(() => expect(api.createOpenApiKey).toHaveBeenCalledTimes(1));
    expect(api.createOpenApiKey).toHaveBeenCalledWith({
      name: 'Reporting key',
      scopes: ['a:read', 'b:read'],
    });
    await waitFor(() => expect(screen.getByText('API Key 已创建')).toBeInTheDocument());
    dialog = screen.getByRole('dialog');
    expect(within(dialog).getByLabelText('完整密钥')).toHaveValue('ovk_0123456789abcdef');
    expect(JSON.stringify({ ...localStorage })).not.toContain('ovk_0123456789abcdef');
    expect(JSON.stringify({ ...sessionStorage })).not.toContain('ovk_0123456789abcdef');

    fireEvent.click(within(dialog).getByRole('button', { name: '我已保存' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(document.body.innerHTML).not.toContain('ovk_0123456789abcdef');
    await waitFor(() => expect(api.listOpenApiKeys).toHaveBeenCalledTimes(2));
  });

  it('copies the new key to the clipboard', async () => {
    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    await opened(fakeApi());
    fireEvent.click(screen.getByRole('button', { name: '创建 API Key' }));
    fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: '创建' }));
    await screen.findByText('API Key 已创建');
    fireEvent.click(screen.getByRole('button', { name: '复制' }));
    await screen.findByText('已复制');
    expect(writeText).toHaveBeenCalledWith('ovk_0123456789abcdef');
  });

  it('refuses a key without a name and sends nothing', async () => {
    const api = fakeApi();
    await opened(api);
    fireEvent.click(screen.getByRole('button', { name: '创建 API Key' }));
    const dialog = await screen.findByRole('dialog');
    fireEvent.change(within(dialog).getByLabelText('名称'), { target: { value: '  ' } });
    fireEvent.click(within(dialog).getByRole('button', { name: '创建' }));
    expect(await within(dialog).findByText('Name is required')).toBeInTheDocument();
    expect(within(dialog).getByLabelText('名称')).toHaveAttribute('aria-invalid', 'true');
    expect(api.createOpenApiKey).not.toHaveBeenCalled();
  });

  it('revokes a key only after a confirmation that names its prefix, and only once', async () => {
    const api = fakeApi();
    await opened(api);
    fireEvent.click(within(byData('data-api-key', 'key_live')).getByRole('button', { name: '停用' }));
    const dialog = await screen.findByRole('alertdialog');
    expect(within(dialog).getByText('ovk_live')).toBeInTheDocument();
    expect(within(dialog).getByText('BI export')).toBeInTheDocument();
    expect(api.revokeOpenApiKey).not.toHaveBeenCalled();
    // Cancelling sends nothing.
    fireEvent.click(within(dialog).getByRole('button', { name: '取消' }));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(api.revokeOpenApiKey).not.toHaveBeenCalled();

    fireEvent.click(within(byData('data-api-key', 'key_live')).getByRole('button', { name: '停用' }));
    const again = await screen.findByRole('alertdialog');
    const confirm = within(again).getByRole('button', { name: '停用' });
    act(() => {
      confirm.click();
      confirm.click();
    });
    await waitFor(() => expect(api.revokeOpenApiKey).toHaveBeenCalledWith('key_live'));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(api.revokeOpenApiKey).toHaveBeenCalledTimes(1);
  });

  it('refuses an ftp webhook, then adds one with its secret', async () => {
    const api = fakeApi();
    await opened(api);
    fireEvent.click(screen.getByRole('button', { name: '新增通知地址' }));
    const dialog = await screen.findByRole('dialog');
    fireEvent.change(within(dialog).getByLabelText('通知地址'), {
      target: { value: 'ftp://files.example/x' },
    });
    fireEvent.click(within(dialog).getByRole('button', { name: '新增通知地址' }));
    expect(
      await within(dialog).findByText('Webhook URL must start with http:// or https://'),
    ).toBeInTheDocument();
    expect(api.createWebhookSubscription).not.toHaveBeenCalled();

    fireEvent.change(within(dialog).getByLabelText('通知地址'), {
      target: { value: ' https://hooks.example/c ' },
    });
    fireEvent.change(within(dialog).getByLabelText('签名密钥'), { target: { value: 'whsec' } });
    fireEvent.click(within(dialog).getByRole('button', { name: '新增通知地址' }));
    await waitFor(() =>
      expect(api.createWebhookSubscription).toHaveBeenCalledWith({
        url: 'https://hooks.example/c',
        events: ['monetization.revenue.available'],
        isActive: true,
        secret: 'whsec',
      }),
    );
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('edits a webhook without sending a secret, switches and deletes', async () => {
    const api = fakeApi();
    await opened(api);
    await webhookTab();
    fireEvent.click(within(byData('data-webhook', 'whk_a')).getByRole('button', { name: '编辑' }));
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByText('编辑通知地址')).toBeInTheDocument();
    expect(within(dialog).getByLabelText('签名密钥')).toHaveValue('');
    fireEvent.click(within(dialog).getByRole('button', { name: '保存通知地址' }));
    await waitFor(() =>
      expect(api.updateWebhookSubscription).toHaveBeenCalledWith('whk_a', {
        url: 'https://hooks.example/a',
        events: ['monetization.revenue.available'],
        isActive: true,
      }),
    );
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    // The reload keeps the chosen tab.
    await waitFor(() => expect(byData('data-webhook', 'whk_b')).not.toBeNull());
    fireEvent.click(within(byData('data-webhook', 'whk_b')).getByRole('button', { name: '启用' }));
    await waitFor(() =>
      expect(api.updateWebhookSubscription).toHaveBeenLastCalledWith('whk_b', { isActive: true }),
    );
    await waitFor(() => expect(byData('data-webhook', 'whk_a')).not.toBeNull());
    fireEvent.click(within(byData('data-webhook', 'whk_a')).getByRole('button', { name: '删除' }));
    const confirm = await screen.findByRole('alertdialog');
    // The confirmation names the URL it deletes.
    expect(within(confirm).getByText('https://hooks.example/a')).toBeInTheDocument();
    expect(api.deleteWebhookSubscription).not.toHaveBeenCalled();
    fireEvent.click(within(confirm).getByRole('button', { name: '删除' }));
    await waitFor(() => expect(api.deleteWebhookSubscription).toHaveBeenCalledWith('whk_a'));
  });

  it('shows the deliveries of the chosen webhook and keeps them when a later load fails', async () => {
    let fail = false;
    const api = fakeApi({
      listWebhookDeliveries: vi.fn(async () => {
        if (fail) throw new Error('deliveries offline');
        return [
          { id: 'dlv_ok', event: 'e', status: 'success', attempts: 1, statusCode: 204 },
          { id: 'dlv_bad', event: 'e', status: 'failed', attempts: 3, status_code: 500 },
          { id: 'dlv_new', event: 'e' },
        ];
      }),
    });
    await opened(api);
    expect(screen.getByText('选择通知地址查看投递记录')).toBeInTheDocument();
    await webhookTab();
    fireEvent.click(within(byData('data-webhook', 'whk_a')).getByRole('button', { name: '投递记录' }));
    await waitFor(() => expect(byData('data-delivery', 'dlv_bad')).not.toBeNull());
    // One page and one row more, to know whether there are more.
    expect(api.listWebhookDeliveries).toHaveBeenCalledWith('whk_a', 26);
    expect(within(byData('data-delivery', 'dlv_ok')).getByText('成功')).toBeInTheDocument();
    expect(byData('data-delivery', 'dlv_bad')).toHaveTextContent('HTTP 500 · --');
    expect(byData('data-delivery', 'dlv_new')).toHaveTextContent('HTTP -- · --');
    expect(byData('data-delivery', 'dlv_new')).toHaveTextContent('尝试 0 次');
    expect(screen.getByText('共 3 条')).toBeInTheDocument();

    fail = true;
    await act(async () => {
      fireEvent.click(within(byData('data-webhook', 'whk_a')).getByRole('button', { name: '投递记录' }));
    });
    await waitFor(() => expect(screen.getByRole('alert')).toHaveTextContent('deliveries offline'));
    expect(byData('data-delivery', 'dlv_bad')).not.toBeNull();
  });

  it('shows deliveries a page at a time and loads more on request', async () => {
    const all = Array.from({ length: 30 }, (_, i) => ({ id: `dlv_${i}`, event: 'e', status: 'success' }));
    const api = fakeApi({
      listWebhookDeliveries: vi.fn(async (_id: string, limit: number) => all.slice(0, limit)),
    });
    await opened(api);
    await webhookTab();
    fireEvent.click(within(byData('data-webhook', 'whk_a')).getByRole('button', { name: '投递记录' }));
    await waitFor(() => expect(byData('data-delivery', 'dlv_24')).not.toBeNull());
    expect(byData('data-delivery', 'dlv_25')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: '加载更多' }));
    await waitFor(() => expect(byData('data-delivery', 'dlv_29')).not.toBeNull());
    expect(api.listWebhookDeliveries).toHaveBeenLastCalledWith('whk_a', 51);
    expect(screen.queryByRole('button', { name: '加载更多' })).toBeNull();
    expect(screen.getByText('共 30 条')).toBeInTheDocument();
  });
});

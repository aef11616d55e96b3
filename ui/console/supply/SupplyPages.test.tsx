import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { dialogInput, openDialog, renderPage, typeInDialog } from '../../test/consolePage';
import type { MonetizationApi } from '../api/monetizationApi';
import AccountsPage from './AccountsPage';
import NetworksPage from './NetworksPage';
import SettingsPage from './SettingsPage';

const CREDENTIALS = [
  { id: 'vault_pangle_1', network: 'pangle', kind: 'api_key' },
  { id: 'vault_admob_1', network: 'admob', kind: 'oauth' },
];

function fakeApi(overrides: Partial<Record<keyof MonetizationApi, unknown>> = {}) {
  return {
    listIntegrationSettings: vi.fn(async () => [
      { id: 'ints_1', ownerType: 'platform', network: 'admob', credentialRef: 'vault://v1', enabled: true },
    ]),
    createIntegrationCredential: vi.fn(async () => ({})),
    createIntegrationSetting: vi.fn(async () => ({})),
    listAccounts: vi.fn(async () => []),
    listNetworks: vi.fn(async () => [
      {
        network: 'pangle',
        authType: 'api_key',
        credentialSchema: [{ fieldCode: 'appSecret', label: 'App secret', type: 'password', required: true }],
      },
      { network: 'admob', authType: 'oauth', credentialSchema: [] },
    ]),
    listAdUnits: vi.fn(async () => []),
    queryReport: vi.fn(async () => ({ rows: [] })),
    linkAccount: vi.fn(async () => ({})),
    listVaultCredentials: vi.fn(async () => CREDENTIALS),
    ...overrides,
  } as unknown as MonetizationApi;
}

function select(name: string): HTMLSelectElement {
  const element = document.querySelector<HTMLSelectElement>(`[role="dialog"] select[name="${name}"]`);
  if (!element) throw new Error(`no select ${name}`);
  return element;
}

function options(name: string): string[] {
  return [...select(name).options].map((option) => option.value);
}

function choose(name: string, value: string) {
  fireEvent.change(select(name), { target: { value } });
}

function dialogButton(name: string) {
  return within(screen.getByRole('dialog')).getByRole('button', { name });
}

describe('integration settings page', () => {
  async function openAggregator(api: MonetizationApi) {
    renderPage(SettingsPage, 'platform', api);
    await openDialog('连接聚合商');
  }

  it.each([
    ['an http endpoint', 'http://agg.example/report', 'HTTPS report endpoint is required'],
    ['no endpoint', '', 'HTTPS report endpoint is required'],
  ])('refuses %s in place and sends nothing', async (_case, endpoint, message) => {
    const api = fakeApi();
    await openAggregator(api);
    typeInDialog('apiKey', 'key-1');
    typeInDialog('reportEndpoint', endpoint);
    fireEvent.click(dialogButton('保存授权'));
    await waitFor(() =>
      expect(screen.getAllByRole('alert').some((box) => box.textContent === message)).toBe(true),
    );
    expect(api.createIntegrationCredential).not.toHaveBeenCalled();
    // The dialog stays open with what was typed.
    expect(dialogInput('apiKey').value).toBe('key-1');
  });

  it('saves an aggregator without a secret, then forgets the typed secrets', async () => {
    const api = fakeApi();
    await openAggregator(api);
    typeInDialog('ownerText', 'Platform');
    typeInDialog('apiKey', ' key-1 ');
    typeInDialog('reportEndpoint', 'https://agg.example/report');
    fireEvent.click(dialogButton('保存授权'));
    await waitFor(() => expect(api.createIntegrationCredential).toHaveBeenCalledTimes(1));
    expect(api.createIntegrationCredential).toHaveBeenCalledWith({
      ownerType: 'enterprise',
      network: 'aggregator_x',
      apiKey: 'key-1',
      enabled: true,
      reportEndpoint: 'https://agg.example/report',
    });
    // The dialog shows the write's progress while it runs; the page says it is saved once it closes.
    await waitFor(() => expect(screen.getByRole('status')).toHaveTextContent('已保存'));
    await waitFor(() => expect(api.listIntegrationSettings).toHaveBeenCalledTimes(2));
    await openDialog('连接聚合商');
    expect([
      dialogInput('apiKey').value,
      dialogInput('apiSecret').value,
      dialogInput('reportEndpoint').value,
    ]).toEqual(['', '', '']);
    // Shared with the route dialog: what was typed into the owner field stays.
    expect(dialogInput('ownerText').value).toBe('Platform');
  });

  it('closing the dialog drops the typed secret; a failed save keeps the dialog and shows the message', async () => {
    const api = fakeApi({
      createIntegrationCredential: vi.fn(async () => Promise.reject(new Error('aggregator refused the key'))),
    });
    await openAggregator(api);
    typeInDialog('apiKey', 'secret-key');
    typeInDialog('apiSecret', 'secret-pass');
    typeInDialog('reportEndpoint', 'https://agg.example/r');
    fireEvent.click(dialogButton('保存授权'));
    await waitFor(() =>
      expect(
        within(screen.getByRole('dialog'))
          .getAllByRole('alert')
          .some((box) => box.textContent === 'aggregator refused the key'),
      ).toBe(true),
    );
    expect(dialogInput('apiSecret').value).toBe('secret-pass');
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(document.body.innerHTML).not.toContain('secret-pass');
    fireEvent.click(screen.getByRole('button', { name: '连接聚合商' }));
    await screen.findByRole('dialog');
    expect([dialogInput('apiKey').value, dialogInput('apiSecret').value]).toEqual(['', '']);
  });
});

describe('ad source registry page', () => {
  it('lists the ad sources in the table 广告源库, in a card 广告源接入能力', async () => {
    renderPage(NetworksPage, 'platform', fakeApi());
    const table = await screen.findByRole('table', { name: '广告源库' });
    expect(screen.getByText('广告源接入能力').closest('.border')).toContainElement(table);
    expect(
      [...table.querySelectorAll('[data-network]')].map((row) => row.getAttribute('data-network')),
    ).toEqual(['pangle', 'admob']);
  });
});

describe('network accounts page', () => {
  async function openLink(api: MonetizationApi) {
    renderPage(AccountsPage, 'merchant', api);
    await openDialog('新增授权账户');
  }

  it('loads the revenue probe of the view and marks the steps', async () => {
    const api = fakeApi();
    renderPage(AccountsPage, 'merchant', api);
    await screen.findByText('暂无授权账户');
    expect(api.listAccounts).toHaveBeenCalledWith({ limit: 50 });
    expect(api.listAdUnits).toHaveBeenCalledWith({ limit: 50 });
    expect(api.queryReport).toHaveBeenCalledWith(
      expect.objectContaining({ groupByList: ['network'], metrics: ['fee_received'], limit: 1 }),
    );
    const steps = [...document.querySelectorAll('[data-step]')].map((e) => e.getAttribute('data-status'));
    expect(steps).toEqual(['complete', 'current', 'pending', 'pending']);
    // The step states read as words, not as their codes.
    const words = [...document.querySelectorAll('[data-step]')].map((e) => e.lastElementChild?.textContent);
    expect(words).toEqual(['已完成', '进行中', '未开始', '未开始']);
  });

  it('shows the missing credential under its field and sends nothing', async () => {
    const api = fakeApi();
    await openLink(api);
    fireEvent.click(dialogButton('保存账户'));
    expect(await screen.findByText('已保存授权 is required')).toBeInTheDocument();
    expect(api.linkAccount).not.toHaveBeenCalled();
    // What the saved authorization holds is named, never asked for.
    expect(document.querySelector('[role="dialog"] input[name="appSecret"]')).toBeNull();
    expect(within(screen.getByRole('dialog')).getByText('App secret')).toBeInTheDocument();
  });

  it('offers the saved authorizations of the chosen ad source; another source clears the choice', async () => {
    const api = fakeApi();
    await openLink(api);
    await waitFor(() => expect(options('vaultCredentialId')).toEqual(['', 'vault_pangle_1']));
    choose('vaultCredentialId', 'vault_pangle_1');
    choose('network', 'admob');
    await waitFor(() => expect(options('vaultCredentialId')).toEqual(['', 'vault_admob_1']));
    expect(select('vaultCredentialId').value).toBe('');
    expect(
      within(screen.getByRole('dialog')).getByRole('button', { name: '在浏览器中授权' }),
    ).toBeInTheDocument();
  });

  it('links with the chosen credential only, reloads, and a failure stays in the dialog', async () => {
    let fail = true;
    const api = fakeApi({
      linkAccount: vi.fn(async () => {
        if (fail) throw new Error('no stored credential vault_pangle_1 for this enterprise');
        return {};
      }),
    });
    await openLink(api);
    await waitFor(() => expect(options('vaultCredentialId')).toContain('vault_pangle_1'));
    choose('vaultCredentialId', 'vault_pangle_1');
    typeInDialog('externalAccountId', ' pg-9 ');
    fireEvent.click(dialogButton('保存账户'));
    // The platform's refusal, in the screen's language.
    await within(screen.getByRole('dialog')).findByText('本企业没有已存储的凭证 vault_pangle_1');
    expect(api.linkAccount).toHaveBeenCalledWith({
      network: 'pangle',
      vaultCredentialId: 'vault_pangle_1',
      externalAccountId: 'pg-9',
    });
    expect(screen.queryByText('正在保存')).toBeNull();
    fail = false;
    fireEvent.click(dialogButton('保存账户'));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await waitFor(() => expect(api.listAccounts).toHaveBeenCalledTimes(2));
    expect(await screen.findByText('已保存')).toBeInTheDocument();
  });

  it('an authorization granted in the browser is chosen; one on another origin is never opened', async () => {
    const opened: unknown[][] = [];
    const open = vi.spyOn(window, 'open').mockImplementation((...args: unknown[]) => {
      opened.push(args);
      return null;
    });
    let granted = false;
    const api = fakeApi({
      listVaultCredentials: vi.fn(async () => [
        ...(granted ? [{ id: 'vault_new', network: 'admob', kind: 'oauth' }] : []),
        ...CREDENTIALS,
      ]),
      startOAuthAuthorization: vi.fn(async () => ({
        id: 'st1',
        status: 'pending',
        authorizeUrl: 'http://localhost:4200/api/v1/oauth-provider/authorize?state=st1',
      })),
      getOAuthAuthorization: vi.fn(async () =>
        granted ? { status: 'granted', vaultCredentialId: 'vault_new' } : { status: 'pending' },
      ),
    });
    try {
      render(<AccountsPage view="merchant" api={api} apiBase="http://localhost:4200/api/v1" scopes={[]} />);
      await openDialog('新增授权账户');
      choose('network', 'admob');
      fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: '在浏览器中授权' }));
      await waitFor(() => expect(opened).toHaveLength(1));
      expect(opened[0]).toEqual([
        'http://localhost:4200/api/v1/oauth-provider/authorize?state=st1',
        '_blank',
        'noopener,noreferrer',
      ]);
      expect(api.startOAuthAuthorization).toHaveBeenCalledWith('admob');
      granted = true;
      await waitFor(() => expect(select('vaultCredentialId').value).toBe('vault_new'), { timeout: 5000 });
      expect(within(screen.getByRole('dialog')).getByText('已授权')).toBeInTheDocument();

      (api.startOAuthAuthorization as ReturnType<typeof vi.fn>).mockResolvedValueOnce({
        id: 'st2',
        authorizeUrl: 'http://evil.example/authorize',
      });
      fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: '在浏览器中授权' }));
      await within(screen.getByRole('dialog')).findByText('授权失败');
      expect(opened).toHaveLength(1);
    } finally {
      open.mockRestore();
    }
  });
});

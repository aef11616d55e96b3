import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { openDialog, renderPage } from '../../test/consolePage';
import type { MonetizationApi } from '../api/monetizationApi';
import AdSpacesPage from './AdSpacesPage';
import AdUnitsPage from './AdUnitsPage';
import MediaAppsPage from './MediaAppsPage';

const APPS = [
  {
    id: 'app_1',
    name: 'Lumen Puzzle',
    platform: 'android',
    status: 'enabled',
    appKey: 'ak_1234567890abcdef',
    allowedOrigins: ['https://shop.lumen.example'],
  },
  { id: 'app_2', name: 'Pixel Web', platform: 'web', status: 'pending' },
];

function fakeApi(overrides: Partial<Record<keyof MonetizationApi, unknown>> = {}) {
  return {
    listMediaApps: vi.fn(async () => APPS),
    createMediaApp: vi.fn(async () => ({})),
    updateMediaApp: vi.fn(async () => ({})),
    getPlatformInstallUrl: vi.fn(async () => ({ url: 'https://demo.myshopify.com/admin/oauth/authorize' })),
    listAdSpaces: vi.fn(async () => [
      {
        id: 'space_1',
        name: 'Home Feed',
        adFormat: 'feed',
        area: 'overseas',
        enabled: true,
        status: 'approved',
      },
      {
        id: 'space_2',
        name: 'Launch Splash',
        adFormat: 'splash',
        area: 'domestic',
        enabled: false,
        status: 'pending',
      },
    ]),
    createAdSpace: vi.fn(async () => ({})),
    listAdUnits: vi.fn(async () => []),
    listAccounts: vi.fn(async () => [{ id: 'acct_1', network: 'admob', externalAccountId: 'pub-1' }]),
    createAdUnit: vi.fn(async () => ({})),
    ...overrides,
  } as unknown as MonetizationApi;
}

function input(name: string, root: ParentNode = document): HTMLInputElement {
  const element = root.querySelector<HTMLInputElement>(`input[name="${name}"]`);
  if (!element) throw new Error(`no field ${name}`);
  return element;
}

function type(name: string, value: string, root?: ParentNode) {
  fireEvent.change(input(name, root), { target: { value } });
}

function alerts(): string[] {
  return screen.queryAllByRole('alert').map((box) => box.textContent ?? '');
}

afterEach(() => vi.restoreAllMocks());

describe('media apps page', () => {
  it.each([
    ['an http address', { url: 'http://demo.myshopify.com/admin' }],
    ['a script address', { url: 'javascript:alert(1)' }],
    ['no address', {}],
  ])('refuses %s from the server and opens nothing', async (_case, answer) => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const api = fakeApi({ getPlatformInstallUrl: vi.fn(async () => answer) });
    renderPage(MediaAppsPage, 'merchant', api, ['monetization:ad-unit:create']);
    await screen.findByRole('table', { name: '应用管理' });
    type('shop', ' demo.myshopify.com ');
    fireEvent.click(document.querySelector('[data-install="shopify"]')!);
    await waitFor(() => expect(alerts()).toContain('获取安装链接失败'));
    expect(api.getPlatformInstallUrl).toHaveBeenCalledWith('shopify', 'demo.myshopify.com');
    expect(open).not.toHaveBeenCalled();
  });

  it('opens an https install address in a new window without an opener', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const api = fakeApi();
    renderPage(MediaAppsPage, 'merchant', api, ['monetization:ad-unit:create']);
    await screen.findByRole('table', { name: '应用管理' });
    type('shop', 'demo.myshopify.com');
    fireEvent.click(document.querySelector('[data-install="shoplazza"]')!);
    await waitFor(() => expect(open).toHaveBeenCalledTimes(1));
    expect(open).toHaveBeenCalledWith(
      'https://demo.myshopify.com/admin/oauth/authorize',
      '_blank',
      'noopener,noreferrer',
    );
  });

  it('refuses a nameless app and an app without a package, then saves one', async () => {
    const api = fakeApi();
    renderPage(MediaAppsPage, 'platform', api, ['platform:monetization:manage']);
    await screen.findByRole('table', { name: '应用管理' });
    type('packageName', 'com.lumen');
    fireEvent.click(screen.getByRole('button', { name: '保存应用' }));
    await waitFor(() => expect(alerts()).toContain('应用名称不能为空'));
    type('packageName', '');
    type('appName', 'Lumen Two');
    fireEvent.click(screen.getByRole('button', { name: '保存应用' }));
    await waitFor(() => expect(alerts()).toContain('Android 应用必须填写包名'));
    expect(api.createMediaApp).not.toHaveBeenCalled();
    type('packageName', ' com.lumen.two ');
    fireEvent.click(screen.getByRole('button', { name: '保存应用' }));
    await waitFor(() =>
      expect(api.createMediaApp).toHaveBeenCalledWith({
        name: 'Lumen Two',
        packageName: 'com.lumen.two',
        platform: 'android',
        status: 'pending',
      }),
    );
    expect(await screen.findByText('应用已保存')).toBeInTheDocument();
    await waitFor(() => expect(api.listMediaApps).toHaveBeenCalledTimes(2));
  });

  it('hides the create row without a create scope', async () => {
    renderPage(MediaAppsPage, 'merchant', fakeApi(), ['monetization:ad-unit:read']);
    expect(await screen.findByText('当前账号没有应用创建权限，创建入口已隐藏。')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: '保存应用' })).toBeNull();
    expect(screen.getByText('只读')).toBeInTheDocument();
  });

  it('the filter row narrows the table', async () => {
    renderPage(MediaAppsPage, 'merchant', fakeApi());
    const table = await screen.findByRole('table', { name: '应用管理' });
    expect(within(table).getAllByRole('row')).toHaveLength(3);
    fireEvent.change(document.querySelector('select[name="filterType"]')!, { target: { value: 'web' } });
    await waitFor(() => expect(within(table).getAllByRole('row')).toHaveLength(2));
    expect(within(table).getByText('Pixel Web')).toBeInTheDocument();
    expect(within(table).getByText('待审核')).toBeInTheDocument();
    expect(
      [...document.querySelectorAll('select[name="filterStatus"] option')].map(
        (option) => option.textContent,
      ),
    ).toEqual(['全部', '已通过', '待审核', '已停用']);
  });

  it('edits an allow-list: normalises, refuses ftp, and saves only a changed list', async () => {
    const api = fakeApi();
    renderPage(MediaAppsPage, 'merchant', api);
    await screen.findByRole('table', { name: '应用管理' });
    const card = document.querySelector<HTMLElement>('[data-allow-list="app_1"]')!;
    expect(within(card).queryByRole('button', { name: '保存白名单' })).toBeNull();
    type('origin', 'ftp://files.example', card);
    fireEvent.keyDown(input('origin', card), { key: 'Enter' });
    expect(await within(card).findByText(/^请输入合法来源,如 https:\/\//)).toBeInTheDocument();
    type('origin', 'https://Shop.Lumen.EXAMPLE/cart?x=1', card);
    fireEvent.keyDown(input('origin', card), { key: 'Enter' });
    type('origin', 'HTTP://Blog.Lumen.example:8080/post', card);
    fireEvent.blur(input('origin', card));
    await waitFor(() =>
      expect([...card.querySelectorAll('[data-origin]')].map((e) => e.getAttribute('data-origin'))).toEqual([
        'https://shop.lumen.example',
        'http://blog.lumen.example:8080',
      ]),
    );
    expect(input('origin', card).value).toBe('');
    fireEvent.click(within(card).getByRole('button', { name: '保存白名单' }));
    await waitFor(() =>
      expect(api.updateMediaApp).toHaveBeenCalledWith('app_1', {
        allowedOrigins: ['https://shop.lumen.example', 'http://blog.lumen.example:8080'],
      }),
    );
    expect(await screen.findByText('白名单已保存')).toBeInTheDocument();
  });
});

describe('media apps page: a save keeps unsaved input elsewhere', () => {
  it('keeps another card’s edits and the wizard’s fields across the save and its reload', async () => {
    const apps = APPS.map((app) => ({ ...app, enterpriseId: 'ent_lumen' }));
    const api = fakeApi({ listMediaApps: vi.fn(async () => apps) });
    render(
      <MediaAppsPage view="merchant" api={api} apiBase="https://api.orvane.example/api/v1" scopes={[]} />,
    );
    await screen.findByRole('table', { name: '应用管理' });
    const card = (id: string) => document.querySelector<HTMLElement>(`[data-allow-list="${id}"]`)!;
    const origins = (id: string) =>
      [...card(id).querySelectorAll('[data-origin]')].map((e) => e.getAttribute('data-origin'));

    type('origin', 'https://pixel.example', card('app_2'));
    fireEvent.keyDown(input('origin', card('app_2')), { key: 'Enter' });
    await waitFor(() => expect(origins('app_2')).toEqual(['https://pixel.example']));
    type('origin', 'https://half-typed', card('app_2'));
    type('placementId', 'space_42');
    type('origin', 'https://new.lumen.example', card('app_1'));
    fireEvent.keyDown(input('origin', card('app_1')), { key: 'Enter' });
    fireEvent.click(await within(card('app_1')).findByRole('button', { name: '保存白名单' }));

    await waitFor(() => expect(api.listMediaApps).toHaveBeenCalledTimes(2));
    await screen.findByText('白名单已保存');
    await waitFor(() => expect(card('app_2')).not.toBeNull());
    expect(origins('app_2')).toEqual(['https://pixel.example']);
    expect(input('origin', card('app_2')).value).toBe('https://half-typed');
    expect(within(card('app_2')).getByRole('button', { name: '保存白名单' })).toBeInTheDocument();
    expect(input('placementId').value).toBe('space_42');
    const snippet = screen.getByTestId('embed-snippet').textContent ?? '';
    expect(snippet).toContain('https://api.orvane.example/api/v1/monetization/embed.js');
    expect(snippet).toContain('data-orvane-enterprise="ent_lumen"');
    expect(snippet).toContain('data-orvane-ad-slot="space_42"');
  });
});

describe('ad spaces page', () => {
  it('saves a named ad space for the first app and filters the table', async () => {
    const api = fakeApi();
    renderPage(AdSpacesPage, 'platform', api, ['platform:monetization:manage']);
    const table = await screen.findByRole('table', { name: '广告管理' });
    expect(
      screen.getByText('默认应用 Lumen Puzzle，信息流，海外全部国家，日频控 20 次。'),
    ).toBeInTheDocument();
    fireEvent.change(document.querySelector('select[name="filterArea"]')!, { target: { value: 'domestic' } });
    await waitFor(() => expect(within(table).getAllByRole('row')).toHaveLength(2));
    expect(within(table).getByText('Launch Splash')).toBeInTheDocument();
    type('spaceName', ' Detail Feed ');
    fireEvent.click(screen.getByRole('button', { name: '保存广告位' }));
    await waitFor(() =>
      expect(api.createAdSpace).toHaveBeenCalledWith({
        appId: 'app_1',
        name: 'Detail Feed',
        adFormat: 'feed',
        area: 'overseas',
        countries: ['ALL'],
        frequencyDaily: 20,
      }),
    );
    expect(await screen.findByText('广告位已保存')).toBeInTheDocument();
  });

  it('names statuses and regions in the inventory words, in the table and in the filters', async () => {
    const spaces = [
      { id: 's1', name: 'A', adFormat: 'feed', area: 'overseas', enabled: true, status: 'pending' },
      { id: 's2', name: 'B', adFormat: 'banner', area: 'global', enabled: false, status: 'rejected' },
      { id: 's3', name: 'C', adFormat: 'splash', enabled: false },
    ];
    renderPage(AdSpacesPage, 'platform', fakeApi({ listAdSpaces: vi.fn(async () => spaces) }));
    const table = await screen.findByRole('table', { name: '广告管理' });
    const cells = (id: string) =>
      [...table.querySelectorAll(`[data-space="${id}"] td`)].slice(2).map((cell) => cell.textContent);
    expect(cells('s1')).toEqual(['国外', '已启用待审核']);
    expect(cells('s2')).toEqual(['全球', '已停用已驳回']);
    expect(cells('s3')).toEqual(['未设置', '已停用未设置']);
    const options = (name: string) =>
      [...document.querySelectorAll(`select[name="${name}"] option`)].map((option) => option.textContent);
    expect(options('filterArea')).toEqual(['全部', '国外', '国内', '全球']);
    expect(options('filterStatus')).toEqual(['全部', '已通过', '待审核']);
  });

  it('without any media app says 未加载 and refuses to save', async () => {
    const api = fakeApi({ listMediaApps: vi.fn(async () => []) });
    render(<AdSpacesPage view="platform" api={api} apiBase="" scopes={undefined as unknown as string[]} />);
    expect(
      await screen.findByText('默认应用 未加载，信息流，海外全部国家，日频控 20 次。'),
    ).toBeInTheDocument();
    type('spaceName', 'Feed');
    fireEvent.click(screen.getByRole('button', { name: '保存广告位' }));
    await waitFor(() => expect(alerts()).toContain('请选择所属应用'));
    expect(api.createAdSpace).not.toHaveBeenCalled();
  });
});

describe('ad units page', () => {
  async function openCreate(api: MonetizationApi) {
    renderPage(AdUnitsPage, 'merchant', api);
    return openDialog('创建广告位');
  }

  it('shows the missing name under its field and sends nothing', async () => {
    const api = fakeApi();
    const dialog = await openCreate(api);
    fireEvent.click(within(dialog).getByRole('button', { name: '创建' }));
    expect(await within(dialog).findByText('Name is required')).toBeInTheDocument();
    expect(api.createAdUnit).not.toHaveBeenCalled();
  });

  it('a failed creation shows its message in the dialog and leaves no 正在保存', async () => {
    const api = fakeApi({
      createAdUnit: vi.fn(async () => Promise.reject(new Error('network does not match'))),
    });
    const dialog = await openCreate(api);
    type('name', 'Reward', dialog);
    fireEvent.change(dialog.querySelector('select[name="adFormat"]')!, { target: { value: 'rewarded' } });
    fireEvent.click(within(dialog).getByRole('button', { name: '创建' }));
    expect(await within(dialog).findByText('network does not match')).toBeInTheDocument();
    expect(api.createAdUnit).toHaveBeenCalledWith({
      accountId: 'acct_1',
      network: 'admob',
      name: 'Reward',
      adFormat: 'rewarded',
      typeOs: 'web',
      serverVerify: true,
      rewardCount: 1,
    });
    expect(screen.queryByText('正在保存')).toBeNull();
    expect(screen.getByRole('dialog')).toBeInTheDocument();
  });

  it('shows 12 units, then asks for 12 more on "load more" and keeps the list mounted', async () => {
    const units = Array.from({ length: 30 }, (_, i) => ({ id: `unit_${i}`, name: `Unit ${i}` }));
    const listAdUnits = vi.fn(async ({ limit }: { limit: number }) => units.slice(0, limit));
    renderPage(AdUnitsPage, 'merchant', fakeApi({ listAdUnits }));
    await waitFor(() => expect(document.querySelectorAll('[data-unit]')).toHaveLength(12));
    expect(listAdUnits).toHaveBeenLastCalledWith({ limit: 13 });
    fireEvent.click(screen.getByRole('button', { name: '加载更多' }));
    await waitFor(() => expect(document.querySelectorAll('[data-unit]')).toHaveLength(24));
    expect(listAdUnits).toHaveBeenLastCalledWith({ limit: 25 });
    expect(document.querySelector('[data-unit="unit_23"] [data-copy-id="ad-unit"]')).toHaveTextContent(
      'unit_23',
    );
  });
});

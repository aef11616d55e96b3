import { HeroUIProvider } from '@heroui/react';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import i18next from 'i18next';
import { PanelsTopLeft } from 'lucide-react';
import { I18nextProvider, initReactI18next } from 'react-i18next';
import { MemoryRouter } from 'react-router';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { ProductFrame, type AvatarMenuEntry } from '../frame/ProductFrame';
import type { IdentityApi } from './identityApi';

const SERVICE = 'https://avatars.example';
const API_ORIGIN = 'http://api.test';

beforeAll(() => {
  // jsdom has no object URLs.
  URL.createObjectURL = vi.fn(() => 'blob:preview');
  URL.revokeObjectURL = vi.fn();
});

function renderFrame(api: IdentityApi, onAuth: { fire?: () => void } = {}, menu: AvatarMenuEntry[] = []) {
  const i18n = i18next.createInstance();
  void i18n.use(initReactI18next).init({ lng: 'zh-CN', resources: {}, initAsync: false });
  return render(
    <I18nextProvider i18n={i18n}>
      <HeroUIProvider disableAnimation>
        <MemoryRouter>
          <ProductFrame
            brand={{ appName: 'App', logo: null }}
            navGroups={[
              {
                id: 'a',
                labelKey: 'A',
                icon: PanelsTopLeft,
                requiredScopes: [],
                items: [{ path: '/', labelKey: 'Home', icon: PanelsTopLeft }],
              },
            ]}
            filterGroups={(g) => [...g]}
            avatarMenu={menu}
            auth={{
              onAuthChanged: (listener) => {
                onAuth.fire = listener;
                return () => undefined;
              },
              getUser: () => ({ name: 'acme · alice', username: 'alice' }),
              getSelectedOrgId: () => null,
              hasAnyScope: () => true,
            }}
            i18nNs="nav"
            identity={{ api, avatarService: SERVICE, apiOrigin: API_ORIGIN }}
          />
        </MemoryRouter>
      </HeroUIProvider>
    </I18nextProvider>,
  );
}

const railPicture = () =>
  screen.getByTestId('avatar-button').querySelector('img')?.getAttribute('src') ?? null;
const railInitial = () => screen.getByTestId('avatar-button').textContent;
const flush = () => act(async () => new Promise((r) => setTimeout(r, 0)));

function fakeApi(me: Awaited<ReturnType<IdentityApi['getMe']>> = {}) {
  return {
    getMe: vi.fn(async () => me),
    savePreset: vi.fn(async (url: string) => url),
    upload: vi.fn(async () => `${API_ORIGIN}/api/v1/uploads/avatars/abc.png`),
  };
}

async function openDialog() {
  fireEvent.click(screen.getByRole('button', { name: '用户菜单' }));
  fireEvent.click(screen.getByText('更换头像'));
  return screen.findByRole('dialog');
}

describe('the rail avatar', () => {
  it.each([
    [
      { displayName: 'Mei', avatarUrl: `${SERVICE}/9.x/glass/png?seed=Kai` },
      `${SERVICE}/9.x/glass/png?seed=Kai`,
      '',
    ],
    [{ avatarUrl: 'https://tracker.example/p.png' }, null, 'A'],
    [{}, null, 'A'],
  ])('identity %j → picture %s', async (me, picture, initial) => {
    renderFrame(fakeApi(me));
    await flush();
    expect(railPicture()).toBe(picture);
    if (!picture) expect(railInitial()).toBe(initial);
  });

  it('shows the initial until the identity answers and loads it again after a sign-in change', async () => {
    const api = fakeApi({ avatarUrl: `${SERVICE}/x` });
    const auth: { fire?: () => void } = {};
    renderFrame(api, auth);
    await flush();
    expect(railPicture()).toBe(`${SERVICE}/x`);
    let answer!: (v: object) => void;
    api.getMe.mockImplementationOnce(() => new Promise((r) => (answer = r)));
    act(() => auth.fire!());
    expect(api.getMe).toHaveBeenCalledTimes(2);
    expect(railPicture()).toBeNull();
    await act(async () => answer({ avatarUrl: `${SERVICE}/y` }));
    expect(railPicture()).toBe(`${SERVICE}/y`);
  });
});

describe('the avatar menu', () => {
  it('starts with 更换头像, then the console’s entries in their order', () => {
    const entry = (key: string): AvatarMenuEntry => ({
      key,
      label: key,
      icon: PanelsTopLeft,
      onAction: () => undefined,
    });
    renderFrame(fakeApi(), {}, [entry('lang'), entry('__logout__')]);
    fireEvent.click(screen.getByRole('button', { name: '用户菜单' }));
    const keys = Array.from(document.querySelectorAll('[data-menu-key]')).map((e) =>
      e.getAttribute('data-menu-key'),
    );
    expect(keys).toEqual(['__change_avatar__', 'lang', '__logout__']);
    expect(screen.getByRole('menuitem', { name: '更换头像' })).toBeInTheDocument();
  });
});

describe('the avatar dialog', () => {
  it('saves a preset, shows it at once, and keeps the choice highlighted when reopened', async () => {
    const api = fakeApi();
    renderFrame(api);
    const dialog = await openDialog();
    const save = within(dialog).getByRole('button', { name: '保存' });
    expect(save).toBeDisabled();
    const thumbs = within(screen.getByTestId('avatar-gallery')).getAllByRole('button');
    expect(thumbs).toHaveLength(30);
    fireEvent.click(thumbs[2]!);
    const chosen = `${SERVICE}/9.x/notionists/png?seed=Mia&backgroundColor=ecfccb,d1fae5,e0e7ff,fae8ff,fee2e2,dbeafe,fef3c7`;
    // Switching to the upload tab without a file: nothing to save there.
    fireEvent.click(within(dialog).getByRole('tab', { name: '上传图片' }));
    expect(save).toBeDisabled();
    fireEvent.click(within(dialog).getByRole('tab', { name: '预设画廊' }));
    expect(save).toBeEnabled();
    fireEvent.click(save);
    await flush();
    expect(api.savePreset).toHaveBeenCalledWith(chosen);
    expect(railPicture()).toBe(chosen);
    await flush();
    const again = await openDialog();
    expect(
      within(again).getAllByRole('button', { pressed: true })[0]!.querySelector('img')!.getAttribute('src'),
    ).toBe(chosen);
  });

  it('stays open with its choice when saving fails, and the avatar is unchanged', async () => {
    const api = fakeApi();
    api.savePreset.mockRejectedValueOnce(new Error('500'));
    renderFrame(api);
    const dialog = await openDialog();
    fireEvent.click(within(screen.getByTestId('avatar-gallery')).getAllByRole('button')[0]!);
    fireEvent.click(within(dialog).getByRole('button', { name: '保存' }));
    await flush();
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    expect(railPicture()).toBeNull();
    expect(within(dialog).getByRole('button', { name: '保存' })).toBeEnabled();
  });

  it.each([
    [
      'over 2 MB',
      new File([new Uint8Array(2 * 1024 * 1024 + 1)], 'big.png', { type: 'image/png' }),
      '图片不能超过 2MB',
    ],
    ['a GIF', new File([new Uint8Array(10)], 'x.gif', { type: 'image/gif' }), '只支持 JPG 或 PNG 图片'],
  ])('refuses an upload %s before sending, keeping an earlier choice', async (_name, refused, text) => {
    const api = fakeApi();
    renderFrame(api);
    const dialog = await openDialog();
    fireEvent.click(within(dialog).getByRole('tab', { name: '上传图片' }));
    const input = screen.getByTestId('avatar-file') as HTMLInputElement;
    expect(input.accept).toBe('image/png,image/jpeg');
    const good = new File([new Uint8Array([0xff, 0xd8, 0xff])], 'me.jpg', { type: 'image/jpeg' });
    fireEvent.change(input, { target: { files: [good] } });
    fireEvent.change(input, { target: { files: [refused] } });
    expect(screen.getByTestId('avatar-refusal')).toHaveTextContent(text);
    fireEvent.click(within(dialog).getByRole('button', { name: '保存' }));
    await flush();
    expect(api.upload).toHaveBeenCalledTimes(1);
    expect(api.upload).toHaveBeenCalledWith(good);
    expect(railPicture()).toBe(`${API_ORIGIN}/api/v1/uploads/avatars/abc.png`);
  });
});

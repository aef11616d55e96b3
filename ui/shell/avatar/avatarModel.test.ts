import { describe, expect, it, vi } from 'vitest';
import {
  AVATAR_SEEDS,
  avatarGalleries,
  checkUpload,
  displayNameOf,
  initialOf,
  isAllowedPicture,
  MAX_UPLOAD_BYTES,
} from './avatarModel';
import { createIdentityApi } from './identityApi';

const SERVICE = 'https://avatars.example';
const API = 'http://localhost:4200';

describe('galleries', () => {
  it('builds 30 pictures per gallery from the seeds, alternating styles in the abstract one', () => {
    const [people, abstract] = avatarGalleries(`${SERVICE}/`);
    expect(AVATAR_SEEDS).toHaveLength(30);
    expect(people!.urls).toHaveLength(30);
    expect(people!.urls[0]).toBe(
      'https://avatars.example/9.x/notionists/png?seed=Sara&backgroundColor=ecfccb,d1fae5,e0e7ff,fae8ff,fee2e2,dbeafe,fef3c7',
    );
    expect(abstract!.urls.slice(0, 2)).toEqual([
      'https://avatars.example/9.x/shapes/png?seed=Sara',
      'https://avatars.example/9.x/glass/png?seed=Alex',
    ]);
    expect(abstract!.urls[29]).toBe('https://avatars.example/9.x/glass/png?seed=Wren');
  });
});

describe('the name shown', () => {
  it.each([
    [{ displayName: ' Mei Lin ' }, 'alice', 'Mei Lin'],
    [{ displayName: '  ' }, 'alice', 'alice'],
    [null, ' bob ', 'bob'],
    [{ email: 'carol@x.example' }, '', 'carol'],
    [{ email: 'carol@x.example' }, '   ', 'carol'],
    [{ email: '@x.example' }, '', '用户'],
    [{}, undefined, '用户'],
  ])('%j with frame user %j → %s', (identity, username, name) => {
    expect(displayNameOf(identity, username)).toBe(name);
  });

  it.each([
    ['mei', 'M'],
    ['李雷', '李'],
    ['', '用'],
    ['ßx', 'SS'],
  ])('initial of %j is %s', (name, initial) => expect(initialOf(name)).toBe(initial));
});

describe('upload check', () => {
  it.each([
    [{ type: 'image/png', size: 1000 }, { ok: true }],
    [{ type: 'image/jpeg', size: MAX_UPLOAD_BYTES }, { ok: true }],
    [
      { type: 'image/png', size: MAX_UPLOAD_BYTES + 1 },
      { ok: false, reason: 'size' },
    ],
    [
      { type: 'image/gif', size: 10 },
      { ok: false, reason: 'type' },
    ],
    [
      { type: 'image/svg+xml', size: 10 },
      { ok: false, reason: 'type' },
    ],
    [
      { type: '', size: 10 },
      { ok: false, reason: 'type' },
    ],
    [
      { type: 'image/png', size: 0 },
      { ok: false, reason: 'empty' },
    ],
  ])('%j', (file, result) => expect(checkUpload(file)).toEqual(result));
});

describe('pictures the shell loads', () => {
  it.each([
    ['https://avatars.example/9.x/glass/png?seed=Kai', SERVICE, true],
    [`${API}/api/v1/avatar-service/9.x/glass/png?seed=Kai`, `${API}/api/v1/avatar-service`, true],
    [`${API}/api/v1/uploads/avatars/0123.png`, SERVICE, true],
    [`${API}/api/v1/users/me`, SERVICE, false],
    ['https://avatars.example.evil.test/9.x/x', SERVICE, false],
    ['https://user@avatars.example/9.x/x', SERVICE, false],
    ['http://avatars.example/9.x/x', SERVICE, false],
    ['https://tracker.example/pixel.png', SERVICE, false],
    ['data:image/svg+xml,<svg/>', SERVICE, false],
    ['javascript:alert(1)', SERVICE, false],
    ['/relative.png', SERVICE, false],
    [undefined, SERVICE, false],
  ])('%s under %s → %s', (url, service, ok) => expect(isAllowedPicture(url, service, API)).toBe(ok));
});

describe('identity operations', () => {
  it('reads the identity tolerantly and sends presets and uploads as the server takes them', async () => {
    const request = vi.fn(async (path: string, init?: RequestInit) => {
      void init;
      if (path === '/users/me') return { display_name: 'Mei', email: 'm@x', avatarUrl: '' };
      return { avatarUrl: 'https://a/x.png' };
    });
    const api = createIdentityApi(request);
    expect(await api.getMe()).toEqual({ displayName: 'Mei', email: 'm@x' });
    expect(await api.savePreset('https://a/p?seed=1')).toBe('https://a/x.png');
    expect(request.mock.calls[1]).toEqual([
      '/users/me/avatar/preset',
      { method: 'POST', body: JSON.stringify({ presetUrl: 'https://a/p?seed=1' }) },
    ]);
    await api.upload(new File([new Uint8Array([0xff, 0xd8, 0xff])], 'photo.jpeg', { type: 'image/jpeg' }));
    const [path, init] = request.mock.calls[2]!;
    expect([path, init!.method]).toEqual(['/users/me/avatar', 'POST']);
    const file = (init!.body as FormData).get('file') as File;
    expect(file.name).toBe('avatar.png');
    expect(file.size).toBe(3);
  });

  it('fails a save whose answer names no picture', async () => {
    const api = createIdentityApi(async () => ({}));
    await expect(api.savePreset('https://a/p')).rejects.toThrow();
  });
});

// The signed-in user's identity and avatar operations over the platform's request function.
import type { UserIdentity } from './avatarModel';

export type RequestFn = (path: string, init?: RequestInit) => Promise<unknown>;

export interface IdentityApi {
  getMe(): Promise<UserIdentity>;
  savePreset(url: string): Promise<string>;
  upload(picture: Blob): Promise<string>;
}

const text = (v: unknown) => (typeof v === 'string' ? v : undefined);

function readIdentity(raw: unknown): UserIdentity {
  const r = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
  const out: UserIdentity = {};
  const displayName = text(r.displayName ?? r.display_name);
  const email = text(r.email);
  const avatarUrl = text(r.avatarUrl ?? r.avatar_url);
  if (displayName !== undefined) out.displayName = displayName;
  if (email !== undefined) out.email = email;
  if (avatarUrl) out.avatarUrl = avatarUrl;
  return out;
}

function avatarUrlOf(raw: unknown): string {
  const url = text((raw as Record<string, unknown> | undefined)?.avatarUrl);
  if (!url) throw new Error('the answer names no picture');
  return url;
}

export function createIdentityApi(request: RequestFn): IdentityApi {
  return {
    async getMe() {
      return readIdentity(await request('/users/me'));
    },
    async savePreset(url) {
      return avatarUrlOf(
        await request('/users/me/avatar/preset', {
          method: 'POST',
          body: JSON.stringify({ presetUrl: url }),
        }),
      );
    },
    async upload(picture) {
      const form = new FormData();
      // The server names stored pictures itself; the field's file name is always this one.
      form.append('file', picture, 'avatar.png');
      return avatarUrlOf(await request('/users/me/avatar', { method: 'POST', body: form }));
    },
  };
}

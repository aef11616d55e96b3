// The user's own mark: the name shown, the initial, the preset galleries, upload checks, and which
// picture addresses the shell may load.

export interface UserIdentity {
  displayName?: string;
  email?: string;
  avatarUrl?: string;
}

export const AVATAR_SEEDS = [
  'Sara',
  'Alex',
  'Mia',
  'Leo',
  'Kenji',
  'Yui',
  'Tom',
  'Ana',
  'Bob',
  'Cara',
  'Dan',
  'Eve',
  'Finn',
  'Gigi',
  'Hana',
  'Ian',
  'Joy',
  'Kai',
  'Luna',
  'Max',
  'Nora',
  'Omar',
  'Pia',
  'Quin',
  'Rin',
  'Sky',
  'Tara',
  'Uma',
  'Vik',
  'Wren',
] as const;

export interface AvatarGallery {
  key: 'people' | 'abstract';
  labelKey: string;
  label: string;
  urls: string[];
}

const PEOPLE_BACKGROUNDS = 'ecfccb,d1fae5,e0e7ff,fae8ff,fee2e2,dbeafe,fef3c7';

export function avatarGalleries(service: string): AvatarGallery[] {
  const base = service.replace(/\/$/, '');
  return [
    {
      key: 'people',
      labelKey: 'avatar.people',
      label: '人物',
      urls: AVATAR_SEEDS.map(
        (seed) => `${base}/9.x/notionists/png?seed=${seed}&backgroundColor=${PEOPLE_BACKGROUNDS}`,
      ),
    },
    {
      key: 'abstract',
      labelKey: 'avatar.abstract',
      label: '抽象',
      urls: AVATAR_SEEDS.map((seed, i) => `${base}/9.x/${i % 2 === 0 ? 'shapes' : 'glass'}/png?seed=${seed}`),
    },
  ];
}

/** The identity's name, else the frame user's, else the e-mail's local part, else "用户". */
export function displayNameOf(identity: UserIdentity | null, frameUsername: string | undefined): string {
  const display = identity?.displayName?.trim();
  if (display) return display;
  const username = frameUsername?.trim();
  if (username) return username;
  const local = identity?.email?.split('@', 1)[0]?.trim();
  if (local) return local;
  return '用户';
}

export function initialOf(name: string): string {
  const first = Array.from(name || '用户')[0] ?? '用';
  return first.toUpperCase();
}

export const MAX_UPLOAD_BYTES = 2 * 1024 * 1024;
export const UPLOAD_TYPES = ['image/png', 'image/jpeg'] as const;

export type UploadCheck = { ok: true } | { ok: false; reason: 'type' | 'size' | 'empty' };

/** Checked in the page, before anything is sent. */
export function checkUpload(file: { type: string; size: number }): UploadCheck {
  if (!(UPLOAD_TYPES as readonly string[]).includes(file.type)) return { ok: false, reason: 'type' };
  if (file.size <= 0) return { ok: false, reason: 'empty' };
  if (file.size > MAX_UPLOAD_BYTES) return { ok: false, reason: 'size' };
  return { ok: true };
}

export const UPLOAD_REFUSAL: Record<'type' | 'size' | 'empty', string> = {
  type: '只支持 JPG 或 PNG 图片',
  size: '图片不能超过 2MB',
  empty: '图片是空的',
};

/**
 * Pictures come from two places only: the avatar service's galleries and the platform's own store
 * of uploads. Anything else (another site, data:, javascript:) shows the initial instead.
 */
export function isAllowedPicture(url: string | undefined, service: string, apiOrigin: string): boolean {
  if (!url) return false;
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return false;
  }
  if (parsed.protocol !== 'http:' && parsed.protocol !== 'https:') return false;
  if (parsed.username || parsed.password) return false;
  const under = (base: string) => {
    try {
      const b = new URL(base.replace(/\/$/, '') + '/');
      return parsed.origin === b.origin && parsed.pathname.startsWith(b.pathname);
    } catch {
      return false;
    }
  };
  return under(service) || under(`${apiOrigin}/api/v1/uploads/avatars/`);
}

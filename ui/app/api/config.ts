// The platform API base is fixed when the UI is built; the stand-in server listens here by default.
export const DEFAULT_API_BASE: string =
  (import.meta.env.VITE_ORVANE_API_BASE as string | undefined) || 'http://localhost:4200/api/v1';

export function apiOriginOf(base: string): string {
  return base.replace(/\/api\/v1\/?$/, '');
}

export const API_ORIGIN: string = apiOriginOf(DEFAULT_API_BASE);

/**
 * Where the avatar galleries' pictures come from, fixed when the UI is built. The stand-in server
 * serves the same paths, so the demo needs no internet; a shipped build names the real service.
 */
export const AVATAR_SERVICE: string =
  (import.meta.env.VITE_ORVANE_AVATAR_SERVICE as string | undefined) || `${API_ORIGIN}/api/v1/avatar-service`;

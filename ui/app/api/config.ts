// The platform API base is fixed when the UI is built; the stand-in server listens here by default.
export const DEFAULT_API_BASE: string =
  (import.meta.env.VITE_ORVANE_API_BASE as string | undefined) || 'http://localhost:4200/api/v1';

export function apiOriginOf(base: string): string {
  return base.replace(/\/api\/v1\/?$/, '');
}

export const API_ORIGIN: string = apiOriginOf(DEFAULT_API_BASE);

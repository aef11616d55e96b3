// A request to the platform with the current bearer token and organisation.
import { getValidTokens, resolveApiBase, type ApiOptions } from './tokenStore';

export function authFetch(path: string, init: RequestInit = {}, options: ApiOptions = {}): Promise<Response> {
  const headers = new Headers(init.headers);
  const record = getValidTokens();
  if (record) {
    headers.set('Authorization', `Bearer ${record.accessToken}`);
    if (record.orgId) headers.set('X-Enterprise-Id', record.orgId);
  }
  let url = path;
  if (!path.startsWith('http')) {
    const base = resolveApiBase(options);
    url = path.startsWith('/') ? base + path : `${base}/${path}`;
  }
  return fetch(url, { ...init, credentials: 'include', headers });
}

import { API_ORIGIN } from './config';

type Maybe<T> = T | null | undefined;

export interface ApiFetchConfig {
  baseUrl?: string;
  tokenProvider: () => Promise<Maybe<string>>;
  orgIdProvider?: () => Maybe<string> | Promise<Maybe<string>>;
}

/** A non-2xx answer of the platform request function. */
export class ApiRequestError extends Error {
  readonly status: number;
  // Left off entirely when the body is not JSON.
  declare readonly responseBody?: unknown;

  constructor(status: number, path: string, text: string, statusText: string, responseBody?: unknown) {
    super(`API ${status} ${path}: ${text || statusText}`);
    this.name = 'ApiRequestError';
    this.status = status;
    if (responseBody !== undefined) this.responseBody = responseBody;
  }
}

export type ApiRequest = <T = unknown>(path: string, init?: RequestInit) => Promise<T | undefined>;

async function settle<T>(value: () => T | Promise<T>): Promise<T | undefined> {
  try {
    return await value();
  } catch {
    return undefined;
  }
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

export function createApiFetch(config: ApiFetchConfig): ApiRequest {
  const origin = (config.baseUrl ?? API_ORIGIN).replace(/\/$/, '');

  return async function request<T>(path: string, init: RequestInit = {}): Promise<T | undefined> {
    const token = await settle(config.tokenProvider);
    const headers = new Headers(init.headers);
    if (token) headers.set('Authorization', `Bearer ${token}`);
    if (config.orgIdProvider) {
      const orgId = await settle(config.orgIdProvider);
      if (orgId) headers.set('X-Enterprise-Id', orgId);
    }
    const body = init.body;
    const isForm = typeof FormData !== 'undefined' && body instanceof FormData;
    if (body != null && !isForm && !headers.has('Content-Type')) {
      headers.set('Content-Type', 'application/json');
    }
    const url = path.startsWith('http') ? path : `${origin}/api/v1${path}`;
    const response = await fetch(url, { ...init, headers, credentials: 'include' });
    if (!response.ok) {
      // A body that cannot be read counts as empty; the status text stands in for it.
      const text = await response.text().catch(() => '');
      throw new ApiRequestError(response.status, path, text, response.statusText, parseJson(text));
    }
    if (response.status === 204) return undefined;
    return (await response.json()) as T;
  };
}

export { API_ORIGIN };

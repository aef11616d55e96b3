export type MonetizationPayload = unknown;

export class MonetizationApiError extends Error {
  readonly status: number;
  readonly payload: MonetizationPayload;

  constructor(message: string, status: number, payload: MonetizationPayload) {
    super(message);
    this.name = 'MonetizationApiError';
    this.status = status;
    this.payload = payload;
  }
}

/** The body as JSON when it parses, the raw text when it does not, null when empty. */
export async function readResponseBody(response: Response): Promise<MonetizationPayload> {
  const text = await response.text();
  if (text === '') return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

export function errorMessageOf(payload: MonetizationPayload, status: number): string {
  if (payload && typeof payload === 'object' && !Array.isArray(payload)) {
    const message = (payload as { message?: unknown }).message;
    if (typeof message === 'string') return message;
  }
  if (typeof payload === 'string' && payload.trim() !== '') return payload;
  return `Monetization API request failed with HTTP ${status}`;
}

export interface MonetizationCoreConfig {
  apiBase: string;
  fetch?: typeof fetch;
  getAccessToken?: () => string | null | undefined | Promise<string | null | undefined>;
}

export type MonetizationRequest = (path: string, init?: RequestInit) => Promise<MonetizationPayload>;

function headerEntries(headers: HeadersInit | undefined): [string, string][] {
  if (!headers) return [];
  if (headers instanceof Headers) return [...headers.entries()];
  if (Array.isArray(headers)) return headers.map(([k, v]) => [k, v] as [string, string]);
  return Object.entries(headers);
}

/** The one request function every monetization client method goes through. */
export function createMonetizationRequest(config: MonetizationCoreConfig): MonetizationRequest {
  const base = config.apiBase.replace(/\/+$/, '');
  const send = config.fetch ?? ((input: RequestInfo | URL, init?: RequestInit) => fetch(input, init));

  return async (path, init = {}) => {
    const token = config.getAccessToken ? await config.getAccessToken() : undefined;
    const headers = new Headers();
    if (init.body != null) headers.set('Content-Type', 'application/json');
    if (token) headers.set('Authorization', `Bearer ${token}`);
    for (const [name, value] of headerEntries(init.headers)) headers.set(name, value);
    const response = await send(`${base}${path}`, { ...init, headers });
    const payload = await readResponseBody(response);
    if (!response.ok)
      throw new MonetizationApiError(errorMessageOf(payload, response.status), response.status, payload);
    return payload;
  };
}

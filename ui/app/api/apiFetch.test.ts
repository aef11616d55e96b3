import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiRequestError, createApiFetch } from './apiFetch';
import { API_ORIGIN, DEFAULT_API_BASE, apiOriginOf } from './config';

interface Seen {
  url: string;
  init: RequestInit;
  headers: Headers;
}

function stubFetch(response: () => Response): Seen[] {
  const seen: Seen[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit) => {
      seen.push({ url, init, headers: new Headers(init.headers) });
      return response();
    }),
  );
  return seen;
}

afterEach(() => vi.unstubAllGlobals());

describe('api base', () => {
  it('points at the local development endpoint and strips /api/v1 for the origin', () => {
    expect(DEFAULT_API_BASE).toBe('http://localhost:4200/api/v1');
    expect(API_ORIGIN).toBe('http://localhost:4200');
  });

  it.each([
    ['https://api.example.test/api/v1', 'https://api.example.test'],
    ['https://api.example.test/api/v1/', 'https://api.example.test'],
    ['https://api.example.test/other', 'https://api.example.test/other'],
  ])('origin of %s is %s', (base, origin) => {
    expect(apiOriginOf(base)).toBe(origin);
  });
});

describe('createApiFetch', () => {
  it('drops one trailing slash of the base and adds /api/v1, the bearer token, org id and cookies', async () => {
    const seen = stubFetch(() => Response.json({ id: 'u1' }));
    const request = createApiFetch({
      baseUrl: 'http://api.test/',
      tokenProvider: async () => 'tok',
      orgIdProvider: () => 'org-7',
    });
    await expect(request('/users/me')).resolves.toEqual({ id: 'u1' });
    expect(seen[0]!.url).toBe('http://api.test/api/v1/users/me');
    expect(seen[0]!.headers.get('Authorization')).toBe('Bearer tok');
    expect(seen[0]!.headers.get('X-Enterprise-Id')).toBe('org-7');
    expect(seen[0]!.init.credentials).toBe('include');
    expect(seen[0]!.headers.has('Content-Type')).toBe(false);
  });

  it('sends an absolute URL unchanged, still with token and org header', async () => {
    const seen = stubFetch(() => Response.json([]));
    const request = createApiFetch({ tokenProvider: async () => 'tok', orgIdProvider: async () => 'o1' });
    await request('https://elsewhere.test/x?y=1');
    expect(seen[0]!.url).toBe('https://elsewhere.test/x?y=1');
    expect(seen[0]!.headers.get('Authorization')).toBe('Bearer tok');
    expect(seen[0]!.headers.get('X-Enterprise-Id')).toBe('o1');
  });

  it('uses the local development origin without a base', async () => {
    const seen = stubFetch(() => Response.json({}));
    await createApiFetch({ tokenProvider: async () => null })('/notifications');
    expect(seen[0]!.url).toBe('http://localhost:4200/api/v1/notifications');
    expect(seen[0]!.headers.has('Authorization')).toBe(false);
  });

  it('treats failing providers as absent and replaces a caller Authorization', async () => {
    const seen = stubFetch(() => Response.json({}));
    const request = createApiFetch({
      tokenProvider: () => Promise.reject(new Error('no token')),
      orgIdProvider: () => Promise.reject(new Error('no org')),
    });
    await request('/a', { headers: { Authorization: 'Basic x' } });
    expect(seen[0]!.headers.get('Authorization')).toBe('Basic x');
    expect(seen[0]!.headers.has('X-Enterprise-Id')).toBe(false);

    const withToken = createApiFetch({ tokenProvider: async () => 't2' });
    await withToken('/a', { headers: { Authorization: 'Basic x' } });
    expect(seen[1]!.headers.get('Authorization')).toBe('Bearer t2');
  });

  it.each([
    ['a JSON body', JSON.stringify({ a: 1 }), undefined, 'application/json'],
    [
      'a body with its own type',
      'a=1',
      'application/x-www-form-urlencoded',
      'application/x-www-form-urlencoded',
    ],
    ['a multipart form', new FormData(), undefined, null],
    ['no body', undefined, undefined, null],
  ])('content type for %s', async (_case, body, callerType, expected) => {
    const seen = stubFetch(() => Response.json({}));
    const headers: Record<string, string> = callerType ? { 'Content-Type': callerType } : {};
    await createApiFetch({ tokenProvider: async () => null })('/x', { method: 'POST', body, headers });
    const sent = seen[0]!.headers.get('Content-Type');
    if (expected === null) expect(sent === null || sent.startsWith('multipart/')).toBe(true);
    else expect(sent).toBe(expected);
  });

  it('resolves to nothing for 204', async () => {
    stubFetch(() => new Response(null, { status: 204 }));
    await expect(
      createApiFetch({ tokenProvider: async () => null })('/n', { method: 'DELETE' }),
    ).resolves.toBeUndefined();
  });

  it.each([
    [500, 'Internal Server Error', 'boom happened', 'API 500 /users/me: boom happened', undefined],
    [404, 'Not Found', '', 'API 404 /users/me: Not Found', undefined],
    [409, 'Conflict', '{"message":"taken"}', 'API 409 /users/me: {"message":"taken"}', { message: 'taken' }],
  ])('rejects %i with the status, path and detail', async (status, statusText, body, message, parsed) => {
    stubFetch(() => new Response(body, { status, statusText }));
    const error = await createApiFetch({ tokenProvider: async () => null })('/users/me').catch(
      (e: unknown) => e,
    );
    expect(error).toBeInstanceOf(ApiRequestError);
    const apiError = error as ApiRequestError;
    expect(apiError.message).toBe(message);
    expect(apiError.status).toBe(status);
    expect(apiError.responseBody).toEqual(parsed);
    expect('responseBody' in apiError).toBe(parsed !== undefined);
  });

  it('rejects a success body that is not JSON', async () => {
    stubFetch(() => new Response('<html>', { status: 200 }));
    await expect(createApiFetch({ tokenProvider: async () => null })('/x')).rejects.toThrow(SyntaxError);
  });

  it('passes a network failure through unchanged', async () => {
    const failure = new TypeError('Failed to fetch');
    vi.stubGlobal(
      'fetch',
      vi.fn(() => Promise.reject(failure)),
    );
    await expect(createApiFetch({ tokenProvider: async () => null })('/x')).rejects.toBe(failure);
  });
});

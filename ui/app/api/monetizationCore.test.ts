import { describe, expect, it, vi } from 'vitest';
import { MonetizationApiError, createMonetizationRequest, errorMessageOf } from './monetizationCore';

function fakeFetch(response: () => Response) {
  const calls: { url: string; init: RequestInit; headers: Headers }[] = [];
  const fn = vi.fn(async (url: RequestInfo | URL, init?: RequestInit) => {
    calls.push({ url: String(url), init: init ?? {}, headers: new Headers(init?.headers) });
    return response();
  });
  return { fetch: fn as unknown as typeof fetch, calls };
}

describe('monetization request core', () => {
  it('joins the base without trailing slashes, adds the bearer token and no cookies or org header', async () => {
    const { fetch, calls } = fakeFetch(() => Response.json([{ id: 'n1' }]));
    const request = createMonetizationRequest({
      apiBase: 'http://api.test/api/v1//',
      fetch,
      getAccessToken: () => 'tok',
    });
    await expect(request('/monetization/networks')).resolves.toEqual([{ id: 'n1' }]);
    expect(calls[0]!.url).toBe('http://api.test/api/v1/monetization/networks');
    expect(calls[0]!.headers.get('Authorization')).toBe('Bearer tok');
    expect(calls[0]!.headers.has('Content-Type')).toBe(false);
    expect(calls[0]!.headers.has('X-Enterprise-Id')).toBe(false);
    expect(calls[0]!.init.credentials).toBeUndefined();
  });

  it('sets JSON content type for a body and lets caller headers win', async () => {
    const { fetch, calls } = fakeFetch(() => Response.json({}));
    const request = createMonetizationRequest({
      apiBase: 'http://api.test',
      fetch,
      getAccessToken: async () => 'tok',
    });
    await request('/a', { method: 'POST', body: '{}' });
    expect(calls[0]!.headers.get('Content-Type')).toBe('application/json');
    await request('/a', {
      method: 'POST',
      body: 'x',
      headers: { 'Content-Type': 'text/csv', Authorization: 'Other' },
    });
    expect(calls[1]!.headers.get('Content-Type')).toBe('text/csv');
    expect(calls[1]!.headers.get('Authorization')).toBe('Other');
  });

  it('rejects when the token provider throws', async () => {
    const { fetch, calls } = fakeFetch(() => Response.json({}));
    const request = createMonetizationRequest({
      apiBase: 'http://api.test',
      fetch,
      getAccessToken: () => {
        throw new Error('renewal failed');
      },
    });
    await expect(request('/a')).rejects.toThrow('renewal failed');
    expect(calls).toHaveLength(0);
  });

  it.each([
    ['204', () => new Response(null, { status: 204 }), null],
    ['an empty body', () => new Response('', { status: 200 }), null],
    ['a non-JSON body', () => new Response('plain ok', { status: 200 }), 'plain ok'],
    ['a bare array', () => Response.json([1, 2]), [1, 2]],
  ])('resolves %s', async (_case, response, expected) => {
    const { fetch } = fakeFetch(response);
    await expect(createMonetizationRequest({ apiBase: 'http://api.test', fetch })('/a')).resolves.toEqual(
      expected,
    );
  });

  it.each([
    [
      'a JSON message',
      '{"message":"floor must be positive"}',
      'floor must be positive',
      { message: 'floor must be positive' },
    ],
    ['a numeric message', '{"message":42}', 'Monetization API request failed with HTTP 422', { message: 42 }],
    ['a blank body', '   ', 'Monetization API request failed with HTTP 422', '   '],
    ['an empty body', '', 'Monetization API request failed with HTTP 422', null],
    ['plain text', ' upstream down ', ' upstream down ', ' upstream down '],
  ])('rejects 422 with %s', async (_case, body, message, payload) => {
    const { fetch } = fakeFetch(() => new Response(body, { status: 422 }));
    const error = await createMonetizationRequest({ apiBase: 'http://api.test', fetch })('/a').catch(
      (e: unknown) => e,
    );
    expect(error).toBeInstanceOf(MonetizationApiError);
    const apiError = error as MonetizationApiError;
    expect(apiError.name).toBe('MonetizationApiError');
    expect(apiError.message).toBe(message);
    expect(apiError.status).toBe(422);
    expect(apiError.payload).toEqual(payload);
  });

  it('passes a network failure through unchanged', async () => {
    const failure = new TypeError('Load failed');
    const fetch = (() => Promise.reject(failure)) as unknown as typeof globalThis.fetch;
    await expect(createMonetizationRequest({ apiBase: 'http://api.test', fetch })('/a')).rejects.toBe(
      failure,
    );
  });
});

describe('errorMessageOf', () => {
  it.each([
    [{ message: 'x' }, 'x'],
    [{ message: '' }, ''],
    [['message'], 'Monetization API request failed with HTTP 500'],
    [null, 'Monetization API request failed with HTTP 500'],
    ['\n', 'Monetization API request failed with HTTP 500'],
    [{ error: 'nope' }, 'Monetization API request failed with HTTP 500'],
  ])('%j gives %j', (payload, message) => {
    expect(errorMessageOf(payload, 500)).toBe(message);
  });
});

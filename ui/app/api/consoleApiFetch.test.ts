import { afterEach, describe, expect, it, vi } from 'vitest';
import { SELECTED_ORG_STORAGE_KEY, createConsoleApiFetch, selectedOrgId } from './consoleApiFetch';

afterEach(() => vi.unstubAllGlobals());

describe('console apiFetch', () => {
  it.each([
    [{ orgId: 'org-token' }, 'org-stored', 'org-token'],
    [{ orgId: '' }, 'org-stored', 'org-stored'],
    [null, 'org-stored', 'org-stored'],
    [null, null, null],
  ])('tokens %j with stored %j select %j', (tokens, stored, expected) => {
    if (stored) localStorage.setItem(SELECTED_ORG_STORAGE_KEY, stored);
    expect(selectedOrgId(tokens)).toBe(expected);
  });

  it('calls the API origin with the current token and organisation', async () => {
    const seen: Headers[] = [];
    const urls: string[] = [];
    vi.stubGlobal(
      'fetch',
      vi.fn(async (url: string, init: RequestInit) => {
        urls.push(url);
        seen.push(new Headers(init.headers));
        return Response.json({ id: 'me' });
      }),
    );
    let token: string | null = 'a1';
    const apiFetch = createConsoleApiFetch({
      getAccessToken: () => token,
      getValidTokens: () => ({ orgId: 'o9' }),
    });
    await expect(apiFetch('/users/me')).resolves.toEqual({ id: 'me' });
    token = null;
    await apiFetch('/users/me');
    expect(urls[0]).toBe('http://localhost:4200/api/v1/users/me');
    expect(seen[0]!.get('Authorization')).toBe('Bearer a1');
    expect(seen[0]!.get('X-Enterprise-Id')).toBe('o9');
    expect(seen[1]!.has('Authorization')).toBe(false);
  });
});

// Which desktop product this UI is, the two access checks, and launcher handoff tickets.
import { hostBridge, writeHostSession, type TokenRecord } from './hostBridge';
import { userKeyOf } from './jwt';
import { readHostSession } from './hostSession';
import { authFetch } from './renewal';
import {
  advanceAuthGeneration,
  authGeneration,
  currentUserKey,
  getValidTokens,
  resolveApiBase,
  setTokens,
  type ApiOptions,
} from './tokenStore';

export const NOT_AUTHORIZED = '当前账号未获授权使用此应用，请联系管理员单独授权。';
export const ACCESS_UNVERIFIABLE = '暂时无法验证应用授权，请重试。';
export const ACCESS_INVALID = '应用授权验证失败，请重试。';
export const ACCESS_TIMEOUT = '应用授权验证超时，请重试。';

let defaultProductId = '';

export function setDefaultProductId(id: string): void {
  defaultProductId = id;
}

export function productIdOf(options: { productId?: string } = {}): string {
  return options.productId ?? defaultProductId;
}

export function assertProductScopes(scopes: readonly string[], productId: string = productIdOf()): void {
  if (!productId || productId === 'launcher') return;
  if (scopes.includes('platform:admin') || scopes.includes(`launcher:${productId}:read`)) return;
  throw new Error(NOT_AUTHORIZED);
}

/** The subject of an access check: the product, the user and the scopes of the valid record. */
export function accessKey(productId: string): string {
  return JSON.stringify([productId, currentUserKey(), getValidTokens()?.scopes ?? []]);
}

export async function checkProductAccess(
  productId: string,
  options: ApiOptions = {},
  signal?: AbortSignal,
): Promise<void> {
  const res = await authFetch(
    `/platform/products/${encodeURIComponent(productId)}/access`,
    { signal },
    options,
  );
  if (res.status === 403) throw new Error(NOT_AUTHORIZED);
  if (res.status < 200 || res.status > 299) throw new Error(ACCESS_UNVERIFIABLE);
  let answer: unknown;
  try {
    answer = await res.json();
  } catch {
    throw new Error(ACCESS_INVALID);
  }
  const a = answer as { productId?: unknown; authorized?: unknown } | null;
  if (!a || a.productId !== productId || a.authorized !== true) throw new Error(ACCESS_INVALID);
}

export interface HandoffOptions extends ApiOptions {
  productId?: string;
}

/** Signs the user in with a launcher ticket; false (changing nothing) whenever that cannot be done safely. */
export async function redeemLauncherHandoff(ticket: string, options: HandoffOptions = {}): Promise<boolean> {
  try {
    const g = advanceAuthGeneration();
    let expected;
    try {
      expected = await readHostSession(true);
    } catch {
      return false;
    }
    if (authGeneration() !== g) return false;
    const productId = productIdOf(options);
    const res = await fetch(`${resolveApiBase(options)}/auth/launcher-handoff`, {
      method: 'POST',
      credentials: 'include',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ ticket, productId }),
    });
    if (res.status < 200 || res.status > 299) return false;
    const answer = (await res.json()) as Record<string, unknown>;
    if (authGeneration() !== g) return false;
    const str = (v: unknown) => (typeof v === 'string' ? v : '');
    const expiresAt =
      answer.expires_at !== undefined && answer.expires_at !== null
        ? Number(answer.expires_at)
        : Date.now() + Number(answer.expires_in) * 1000;
    const record: TokenRecord = {
      accessToken: str(answer.access_token),
      refreshToken: str(answer.refresh_token),
      idToken: str(answer.id_token),
      expiresAt,
      orgId: str(answer.org_id),
      scopes: Array.isArray(answer.scopes)
        ? answer.scopes.filter((s): s is string => typeof s === 'string')
        : [],
    };
    if (!record.accessToken || !record.refreshToken || !record.orgId) return false;
    if (!Number.isFinite(expiresAt) || expiresAt <= Date.now()) return false;
    try {
      assertProductScopes(record.scopes, productId);
    } catch {
      return false;
    }
    // The machine's shared session belongs to someone else: a ticket must not take it over.
    if (expected?.userKey && expected.userKey !== userKeyOf(record.accessToken, record.orgId)) return false;
    if (hostBridge()) {
      try {
        await writeHostSession(record, expected ?? undefined);
      } catch {
        return false;
      }
    }
    if (authGeneration() !== g) return false;
    setTokens(record, null, false);
    return true;
  } catch {
    return false;
  }
}

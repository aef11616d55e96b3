// Which desktop product this UI is, the two access checks, and launcher handoff tickets.
import { authFetch } from './authFetch';
import { MESSAGES } from './errorText';
import { handoffNoticeOf, rememberHandoffNotice } from './handoffNotice';
import { hostBridge, writeHostSession } from './hostBridge';
import { readHostSession } from './hostSession';
import { userKeyOf } from './jwt';
import { decodeSignInAnswer } from './tokenRecord';
import {
  advanceAuthGeneration,
  authGeneration,
  currentUserKey,
  getValidTokens,
  resolveApiBase,
  setTokens,
  type ApiOptions,
} from './tokenStore';

export const NOT_AUTHORIZED = MESSAGES.notAuthorized.zh;
export const ACCESS_UNVERIFIABLE = MESSAGES.accessUnverifiable.zh;
export const ACCESS_INVALID = MESSAGES.accessInvalid.zh;
export const ACCESS_TIMEOUT = MESSAGES.accessTimeout.zh;

let defaultProductId = '';

export function setDefaultProductId(id: string): void {
  defaultProductId = id;
}

export function productIdOf(options: { productId?: string } = {}): string {
  return options.productId ?? defaultProductId;
}

/** The server's explicit denial (403): the only refusal that hides the data of a signed-in user. */
export class AccessDeniedError extends Error {
  constructor() {
    super(NOT_AUTHORIZED);
    this.name = 'AccessDeniedError';
  }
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
  if (res.status === 403) throw new AccessDeniedError();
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
    const answer: unknown = await res.json();
    if (authGeneration() !== g) return false;
    const record = decodeSignInAnswer(answer);
    if (!record || !record.refreshToken || !record.orgId) return false;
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
    // Nobody was signed in: the frame names who the ticket signed in, with a way out.
    const notice = expected?.userKey
      ? null
      : handoffNoticeOf(answer, userKeyOf(record.accessToken, record.orgId));
    if (notice) rememberHandoffNotice(notice);
    return true;
  } catch {
    return false;
  }
}

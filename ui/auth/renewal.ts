// Renewing the access token, signing out, and requests with the current bearer token.
import {
  errorText,
  hostBridge,
  invokeSessionCommand,
  writeHostSession,
  type TokenRecord,
} from './hostBridge';
import { adoptHostSession, readHostSession, syncFromHost } from './hostSession';
import { readKey, removeKey } from './storage';
import {
  authGeneration,
  advanceAuthGeneration,
  clearLocalAuth,
  getDisplayName,
  getValidTokens,
  GRACE_MS,
  isMockMode,
  mockTokens,
  REFRESH_TOKEN_KEY,
  RENEW_BEFORE_MS,
  resolveApiBase,
  SELECTED_ORG_KEY,
  setTokens,
  storedTokens,
  type ApiOptions,
} from './tokenStore';

export const STALE_REQUEST = '会话已变更，忽略旧续期请求';
export const STALE_RESPONSE = '会话已变更，忽略旧续期响应';
export const SESSION_EXPIRED = '会话已过期，请重新登录';
export const renewalFailed = (status: number) => `会话续期暂时失败（HTTP ${status}），请稍后重试`;

const inFlight = new Map<string, Promise<TokenRecord>>();

/** Callers with the same base, organisation, refresh token and generation share one renewal. */
export function renewalKey(
  base: string,
  org: string | undefined,
  refreshToken: string,
  generation: number,
): string {
  return JSON.stringify([base, org ?? null, refreshToken, generation]);
}

export function refreshTokens(orgId?: string, options: ApiOptions = {}): Promise<TokenRecord> {
  const stored = storedTokens();
  const rt = stored?.refreshToken || readKey('local', REFRESH_TOKEN_KEY) || '';
  const org = orgId !== undefined ? orgId : stored?.orgId || readKey('local', SELECTED_ORG_KEY) || undefined;
  const key = renewalKey(resolveApiBase(options), org, rt, authGeneration());
  const running = inFlight.get(key);
  if (running) return running;
  const renewal = renew(org, rt, options).finally(() => inFlight.delete(key));
  inFlight.set(key, renewal);
  return renewal;
}

const hasLife = (record: { expiresAt: number }) => record.expiresAt - Date.now() > GRACE_MS;

function text(value: unknown): string | undefined {
  return typeof value === 'string' && value ? value : undefined;
}

async function renew(org: string | undefined, initialRt: string, options: ApiOptions): Promise<TokenRecord> {
  let rt = initialRt;
  if (isMockMode(options)) return getValidTokens() ?? mockTokens(org);
  const host = hostBridge() !== null;
  if (host) {
    const before = authGeneration();
    const adopted = await adoptHostSession(org);
    if (adopted) {
      const record = storedTokens();
      if (record && hasLife(adopted)) return record;
      rt = adopted.refreshToken;
    } else if (authGeneration() !== before) {
      throw new Error(STALE_REQUEST);
    }
  }
  const g = authGeneration();
  const expected = host ? await readHostSession() : null;
  if (authGeneration() !== g) throw new Error(STALE_REQUEST);

  const body: Record<string, string> = {};
  if (org !== undefined) body.organizationId = org;
  if (rt) body.refreshToken = rt;
  const res = await fetch(`${resolveApiBase(options)}/auth/refresh`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    credentials: 'include',
    body: JSON.stringify(body),
  });
  if (res.status === 401 && authGeneration() === g) {
    const adopted = await adoptHostSession(org);
    if (adopted) {
      const record = storedTokens();
      if (record && hasLife(adopted)) return record;
      return refreshTokens(org, options);
    }
    if (authGeneration() !== g) throw new Error(STALE_RESPONSE);
    clearLocalAuth();
    removeKey('local', REFRESH_TOKEN_KEY);
    throw new Error(SESSION_EXPIRED);
  }
  if (res.status < 200 || res.status > 299) throw new Error(renewalFailed(res.status));
  const answer = (await res.json()) as Record<string, unknown>;
  if (authGeneration() !== g) throw new Error(STALE_RESPONSE);

  const stored = storedTokens();
  const expiresIn = Number(answer.expires_in);
  const next: TokenRecord = {
    accessToken: text(answer.access_token) ?? '',
    refreshToken: text(answer.refresh_token) ?? rt ?? '',
    idToken: text(answer.id_token) ?? stored?.idToken ?? '',
    expiresAt: Date.now() + expiresIn * 1000,
    orgId: text(answer.org_id) ?? org ?? '',
    scopes: Array.isArray(answer.scopes) ? (answer.scopes as string[]) : (stored?.scopes ?? []),
  };
  if (!next.accessToken || !Number.isFinite(next.expiresAt)) throw new Error(renewalFailed(res.status));
  try {
    await writeHostSession(next, expected ?? undefined);
  } catch (error) {
    if (errorText(error).includes('session changed') && authGeneration() === g) await syncFromHost(options);
    throw error;
  }
  if (authGeneration() !== g) throw new Error(STALE_RESPONSE);
  setTokens(next, getDisplayName(), false);
  return next;
}

/** The keep-alive step: renews when less than five minutes remain. Never rejects. */
export async function refreshIfNeeded(options: ApiOptions = {}): Promise<void> {
  const record = getValidTokens();
  if (!record) {
    await syncFromHost(options);
    return;
  }
  if (record.expiresAt - Date.now() <= RENEW_BEFORE_MS) {
    await refreshTokens(record.orgId, options).catch(() => undefined);
  }
}

export interface LogoutOptions extends ApiOptions {
  redirectTo?: string | null;
  onAfterClear?: () => unknown;
}

/** Loads a page in the web view; a seam for tests. */
export const navigation = {
  load(target: string): void {
    window.location.assign(target);
  },
};

/** Signs out here and in the shared session; rejects, changing nothing, when the host refuses the clear. */
export async function logout(options: LogoutOptions = {}): Promise<void> {
  const g = advanceAuthGeneration();
  await invokeSessionCommand('clear_session_credential');
  if (authGeneration() !== g) return;
  clearLocalAuth();
  const g2 = authGeneration();
  removeKey('local', SELECTED_ORG_KEY);
  removeKey('local', REFRESH_TOKEN_KEY);
  if (options.onAfterClear) await options.onAfterClear();
  if (authGeneration() !== g2) return;
  if (!isMockMode(options)) {
    try {
      await fetch(`${resolveApiBase(options)}/auth/logout`, { method: 'POST', credentials: 'include' });
    } catch {
      /* the local sign-out stands either way */
    }
  }
  const target = options.redirectTo === undefined ? '/login' : options.redirectTo;
  if (target && authGeneration() === g2) navigation.load(target);
}

/** A request with the current bearer token and organisation. */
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

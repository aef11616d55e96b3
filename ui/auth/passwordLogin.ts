// Password sign-in at the platform.
import { DEFAULT_API_BASE } from '../app/api/config';
import { storeLoginTokens } from './hostSession';
import type { TokenRecord } from './hostBridge';
import { assertProductScopes, productIdOf } from './productAccess';
import { navigation } from './renewal';
import { writeKey } from './storage';
import {
  advanceAuthGeneration,
  authGeneration,
  isMockMode,
  mockTokens,
  resolveApiBase,
  type ApiOptions,
} from './tokenStore';

export const LOGIN_REFUSED = '登录失败，请检查公司名称、用户名和密码';

export interface Credentials {
  companyName: string;
  username: string;
  password: string;
}

export interface LoginOptions extends ApiOptions {
  productId?: string;
  /** false: the caller loads the console itself once its own steps are done. */
  reload?: boolean;
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Tokens of a sign-in answer of the platform (password, SSO). */
export function tokensOfAnswer(answer: Record<string, unknown>, now = Date.now()): TokenRecord {
  const str = (v: unknown) => (typeof v === 'string' ? v : '');
  return {
    accessToken: str(answer.access_token),
    refreshToken: str(answer.refresh_token),
    idToken: str(answer.id_token),
    expiresAt: now + Number(answer.expires_in) * 1000,
    orgId: str(answer.org_id),
    scopes: Array.isArray(answer.scopes)
      ? answer.scopes.filter((s): s is string => typeof s === 'string')
      : [],
  };
}

export async function headlessLogin(
  credentials: Credentials,
  options: LoginOptions = {},
): Promise<TokenRecord> {
  const g = advanceAuthGeneration();
  if (isMockMode(options)) {
    await sleep(800);
    if (authGeneration() !== g) throw new Error('session changed');
    return mockTokens();
  }
  const res = await fetch(`${resolveApiBase(options)}/auth/headless-login`, {
    method: 'POST',
    credentials: 'include',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ ...credentials, productId: productIdOf(options) }),
  });
  if (res.status < 200 || res.status > 299) {
    let message = '';
    try {
      const body = (await res.json()) as { message?: unknown };
      if (typeof body?.message === 'string') message = body.message;
    } catch {
      /* not JSON */
    }
    throw new Error(message || LOGIN_REFUSED);
  }
  let answer: Record<string, unknown>;
  try {
    answer = (await res.json()) as Record<string, unknown>;
  } catch {
    throw new Error(LOGIN_REFUSED);
  }
  if (authGeneration() !== g) throw new Error('session changed');
  const tokens = tokensOfAnswer(answer ?? {});
  assertProductScopes(tokens.scopes, productIdOf(options));
  if (!tokens.accessToken || !Number.isFinite(tokens.expiresAt)) throw new Error(LOGIN_REFUSED);
  return tokens;
}

/** The console's sign-in: commit the tokens here and in the shared session, then load the console anew. */
export async function submitPasswordLogin(
  credentials: Credentials,
  options: LoginOptions = {},
): Promise<void> {
  const tokens = await headlessLogin(credentials, { apiBase: DEFAULT_API_BASE, ...options });
  await storeLoginTokens(tokens, `${credentials.companyName} · ${credentials.username}`);
  writeKey('local', 'company_name', credentials.companyName);
  if (options.reload !== false) navigation.load('/');
}

// Password sign-in at the platform.
import { DEFAULT_API_BASE } from '../app/api/config';
import { STORAGE_KEYS, writeKey } from '../app/storage';
import { MESSAGES, SESSION_CHANGED } from './errorText';
import { storeLoginTokens } from './hostSession';
import { navigation } from './logout';
import { assertProductScopes, productIdOf } from './productAccess';
import { clearSsoAttempt } from './ssoAttempt';
import { clearHandoffNotice } from './handoffNotice';
import { decodeSignInAnswer, type TokenRecord } from './tokenRecord';
import {
  advanceAuthGeneration,
  authGeneration,
  isMockMode,
  mockTokens,
  resolveApiBase,
  type ApiOptions,
} from './tokenStore';

export const LOGIN_REFUSED = MESSAGES.loginRefused.zh;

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

/** Tokens of a sign-in answer the caller has already checked; throws the refusal text otherwise. */
export function tokensOfAnswer(answer: unknown, now = Date.now()): TokenRecord {
  const tokens = decodeSignInAnswer(answer, now);
  if (!tokens) throw new Error(LOGIN_REFUSED);
  return tokens;
}

export async function headlessLogin(
  credentials: Credentials,
  options: LoginOptions = {},
): Promise<TokenRecord> {
  const g = advanceAuthGeneration();
  // Signing in by password ends any SSO attempt (its result, arriving later, must ask first) and the
  // notice of an earlier launcher hand-off.
  clearSsoAttempt();
  clearHandoffNotice();
  if (isMockMode(options)) {
    await sleep(800);
    if (authGeneration() !== g) throw new Error(SESSION_CHANGED);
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
  let answer: unknown;
  try {
    answer = await res.json();
  } catch {
    throw new Error(LOGIN_REFUSED);
  }
  if (authGeneration() !== g) throw new Error(SESSION_CHANGED);
  const tokens = decodeSignInAnswer(answer);
  if (!tokens) throw new Error(LOGIN_REFUSED);
  assertProductScopes(tokens.scopes, productIdOf(options));
  return tokens;
}

/** The console's sign-in: commit the tokens here and in the shared session, then load the console anew. */
export async function submitPasswordLogin(
  credentials: Credentials,
  options: LoginOptions = {},
): Promise<void> {
  const tokens = await headlessLogin(credentials, { apiBase: DEFAULT_API_BASE, ...options });
  await storeLoginTokens(tokens, `${credentials.companyName} · ${credentials.username}`);
  writeKey('local', STORAGE_KEYS.companyName, credentials.companyName);
  if (options.reload !== false) navigation.load('/');
}

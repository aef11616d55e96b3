// The signed-in user's token record in this window, its listeners and the auth generation.
import { DEFAULT_API_BASE } from '../app/api/config';
import { readKey, removeKey, STORAGE_KEYS, writeKey } from '../app/storage';
import { writeHostSession } from './hostBridge';
import { decodeTokenPayload, scopesOfToken, subjectOf, userKeyOf } from './jwt';
import type { TokenRecord } from './tokenRecord';

export type { TokenRecord } from './tokenRecord';
export { userKeyOf } from './jwt';

const { tokens: TOKENS_KEY, displayName: DISPLAY_NAME_KEY, avatarUrl: AVATAR_URL_KEY } = STORAGE_KEYS;
const { authSource: AUTH_SOURCE_KEY, refreshToken: REFRESH_TOKEN_KEY } = STORAGE_KEYS;
const { sessionUserKey: SESSION_USER_KEY, selectedOrgId: SELECTED_ORG_KEY } = STORAGE_KEYS;

export const GRACE_MS = 30000;
export const RENEW_BEFORE_MS = 300000;
export const KEEP_ALIVE_MS = 60000;
export const DEFAULT_DISPLAY_NAME = '用户';

let generation = 0;

/** The auth generation: every sign-in, sign-out and token change moves it. */
export function authGeneration(): number {
  return generation;
}

export function advanceAuthGeneration(): number {
  generation += 1;
  return generation;
}

type TokensListener = (tokens: TokenRecord | null) => void;
type UserListener = (newKey: string | null, oldKey: string | null) => void;
const tokenListeners = new Set<TokensListener>();
const userListeners = new Set<UserListener>();
let lastAnnouncedKey: string | null = null;

export function onTokensChanged(listener: TokensListener): () => void {
  tokenListeners.add(listener);
  return () => tokenListeners.delete(listener);
}

export function onUserChanged(listener: UserListener): () => void {
  userListeners.add(listener);
  return () => userListeners.delete(listener);
}

function announcedKeyOf(tokens: TokenRecord | null): string | null {
  if (!tokens || !tokens.accessToken) return null;
  return `${subjectOf(tokens.accessToken)}:${tokens.orgId ?? ''}`;
}

export function announce(tokens: TokenRecord | null): void {
  for (const listener of [...tokenListeners]) {
    try {
      listener(tokens);
    } catch (error) {
      console.error('[auth] onTokensChanged handler error:', error);
    }
  }
  const key = announcedKeyOf(tokens);
  if (key === lastAnnouncedKey) return;
  const old = lastAnnouncedKey;
  lastAnnouncedKey = key;
  for (const listener of [...userListeners]) {
    try {
      listener(key, old);
    } catch (error) {
      console.error('[auth] onUserChanged handler error:', error);
    }
  }
}

/** The stored record as it is, expired or not; null when there is none or it does not parse. */
export function storedTokens(): TokenRecord | null {
  const text = readKey('session', TOKENS_KEY);
  if (!text) return null;
  try {
    const value: unknown = JSON.parse(text);
    if (!value || typeof value !== 'object') return null;
    const record = value as TokenRecord;
    return typeof record.accessToken === 'string' && typeof record.expiresAt === 'number' ? record : null;
  } catch {
    return null;
  }
}

export function getValidTokens(now = Date.now()): TokenRecord | null {
  const record = storedTokens();
  if (!record || record.expiresAt <= now - GRACE_MS) return null;
  return record;
}

/**
 * Set while renewals fail only because the platform cannot be reached or answers 5xx: the user stays
 * signed in with the record held, expired or not, until a renewal succeeds or the platform refuses the
 * refresh token. The renewal module sets and ends it; a sign-out ends it too.
 */
let holdingThroughOutage = false;

export function holdSignInThroughOutage(holding: boolean): void {
  holdingThroughOutage = holding;
}

export function isAuthenticated(now = Date.now()): boolean {
  const record = getValidTokens(now);
  if (record && record.expiresAt > now) return true;
  if (!holdingThroughOutage) return false;
  const held = storedTokens();
  return !!held && !!held.accessToken && !!held.refreshToken;
}

export function getAccessToken(): string | null {
  return getValidTokens()?.accessToken ?? null;
}

export function getScopes(): string[] {
  const record = getValidTokens();
  if (!record) return [];
  if (Array.isArray(record.scopes)) return record.scopes;
  try {
    return scopesOfToken(record.accessToken);
  } catch {
    return [];
  }
}

/** Claims of the valid access token, for the frame's role and enterprise checks. */
export function getTokenClaims(): Record<string, unknown> | null {
  return decodeTokenPayload(getValidTokens()?.accessToken);
}

export function getDisplayName(): string {
  return readKey('session', DISPLAY_NAME_KEY) || readKey('local', DISPLAY_NAME_KEY) || DEFAULT_DISPLAY_NAME;
}

export function currentUserKey(): string {
  const record = storedTokens();
  if (record) return userKeyOf(record.accessToken, record.orgId);
  return readKey('local', SESSION_USER_KEY) ?? '';
}

export function setTokens(tokens: TokenRecord, displayName?: string | null, writeHost = true): void {
  advanceAuthGeneration();
  writeKey('session', TOKENS_KEY, JSON.stringify(tokens));
  if (displayName) {
    writeKey('local', DISPLAY_NAME_KEY, displayName);
    writeKey('session', DISPLAY_NAME_KEY, displayName);
  }
  if (tokens.refreshToken) writeKey('local', REFRESH_TOKEN_KEY, tokens.refreshToken);
  writeKey('local', SESSION_USER_KEY, userKeyOf(tokens.accessToken, tokens.orgId));
  if (tokens.orgId) writeKey('local', SELECTED_ORG_KEY, tokens.orgId);
  if (writeHost && tokens.accessToken && tokens.refreshToken && Number.isFinite(tokens.expiresAt)) {
    // Not awaited: callers that must know the outcome wait for the last host write.
    writeHostSession(tokens).catch(() => undefined);
  }
  announce(tokens);
}

export function clearLocalAuth(): void {
  advanceAuthGeneration();
  holdingThroughOutage = false;
  for (const key of [REFRESH_TOKEN_KEY, SELECTED_ORG_KEY, SESSION_USER_KEY]) removeKey('local', key);
  for (const key of [TOKENS_KEY, DISPLAY_NAME_KEY, AVATAR_URL_KEY, AUTH_SOURCE_KEY])
    removeKey('session', key);
  removeKey('local', DISPLAY_NAME_KEY);
  removeKey('local', AVATAR_URL_KEY);
  announce(null);
}

export interface ApiOptions {
  apiBase?: string;
  apiBaseEnv?: string;
  mockEnv?: string;
}

function buildSetting(name: string | undefined): string | undefined {
  if (!name) return undefined;
  const env = import.meta.env as Record<string, unknown>;
  const value = env[name];
  return typeof value === 'string' && value ? value : undefined;
}

export function resolveApiBase(options: ApiOptions = {}): string {
  return options.apiBase ?? buildSetting(options.apiBaseEnv) ?? DEFAULT_API_BASE;
}

export const MOCK_AUTH_ENV = 'VITE_ORVANE_MOCK_AUTH';
export const MOCK_ORG_ID = 'org_mock';

/** A development switch; the shipped build never sets it. */
export function isMockMode(options: ApiOptions = {}): boolean {
  return buildSetting(options.mockEnv ?? MOCK_AUTH_ENV) === 'true';
}

export function mockTokens(orgId: string = MOCK_ORG_ID): TokenRecord {
  return {
    accessToken: 'mock-access-token',
    refreshToken: 'mock-refresh-token',
    idToken: '',
    expiresAt: Date.now() + 86400000,
    orgId,
    scopes: ['platform:admin'],
  };
}

/** For tests: the announced user as a document starting now finds it. */
export function resetAnnouncedUserForTests(): void {
  lastAnnouncedKey = announcedKeyOf(storedTokens());
}

/** The display name as stored (session, else local), or null: the provider shows no default. */
export function storedDisplayName(): string | null {
  return readKey('session', DISPLAY_NAME_KEY) || readKey('local', DISPLAY_NAME_KEY);
}

/** Notes that this window's sign-in came through the password form. */
export function markPasswordSignIn(): void {
  writeKey('session', AUTH_SOURCE_KEY, 'login');
}

/** Whether a refresh token was kept across restarts. */
export function hasPersistedRefreshToken(): boolean {
  return !!readKey('local', REFRESH_TOKEN_KEY);
}

/** The refresh token and organisation a renewal starts from: the record's, else the persisted ones. */
export function renewalSource(): { refreshToken: string; orgId: string | undefined } {
  const stored = storedTokens();
  return {
    refreshToken: stored?.refreshToken || readKey('local', REFRESH_TOKEN_KEY) || '',
    orgId: stored?.orgId || readKey('local', SELECTED_ORG_KEY) || undefined,
  };
}

/** Forgets the persisted refresh token and organisation (sign-out, a refused refresh token). */
export function forgetPersistedRenewal(): void {
  removeKey('local', SELECTED_ORG_KEY);
  removeKey('local', REFRESH_TOKEN_KEY);
}

/** Display name, avatar and sign-in source as stored now, to put back when a sign-in is rolled back. */
export function snapshotProfileKeys(): () => void {
  const kinds = ['session', 'local'] as const;
  const keys = [DISPLAY_NAME_KEY, AVATAR_URL_KEY, AUTH_SOURCE_KEY];
  const saved = kinds.flatMap((kind) => keys.map((key) => [kind, key, readKey(kind, key)] as const));
  return () => {
    for (const [kind, key, value] of saved) {
      if (value === null) removeKey(kind, key);
      else writeKey(kind, key, value);
    }
  };
}

// A document that starts with a record (a reload, the console loaded anew after a sign-in) starts with its
// user: the first renewal then announces the same user, not a sign-in that rebuilds every screen.
lastAnnouncedKey = announcedKeyOf(storedTokens());

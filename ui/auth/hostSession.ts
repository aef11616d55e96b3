// Keeps this window's token record in step with the desktop host's shared session.
import {
  errorText,
  hostBridge,
  hostWritesSettled,
  lastHostWrite,
  NO_SESSION_GUARD,
  readSessionView,
  writeHostSession,
  type SessionView,
  type TokenRecord,
  type WriteGuard,
} from './hostBridge';
import { userKeyOf } from './jwt';
import { refreshTokens } from './renewal';
import { readKey, removeKey, writeKey, type StorageKind } from './storage';
import {
  announce,
  authGeneration,
  AUTH_SOURCE_KEY,
  AVATAR_URL_KEY,
  clearLocalAuth,
  currentUserKey,
  DISPLAY_NAME_KEY,
  getDisplayName,
  getValidTokens,
  isAuthenticated,
  REFRESH_TOKEN_KEY,
  setTokens,
  storedTokens,
  type ApiOptions,
} from './tokenStore';

export { invokeSessionCommand, lastHostWrite, writeHostSession } from './hostBridge';

export const SESSION_CHANGED = 'session changed';

function viewUserKey(view: SessionView): string {
  return view.userKey || userKeyOf(view.accessToken, view.orgId);
}

function recordOfView(view: SessionView, idToken: string): TokenRecord {
  return {
    ...view,
    idToken,
    orgId: view.orgId ?? '',
  };
}

/** The write guard of the shared session as it is now; rejects with "session changed" on a sign-out or another user. */
export async function readHostSession(allowIdentityChange = false): Promise<WriteGuard | null> {
  if (!hostBridge()) return null;
  await hostWritesSettled();
  const view = await readSessionView();
  if (view) {
    const current = currentUserKey();
    const otherUser =
      !allowIdentityChange &&
      !!view.accessToken &&
      !!current &&
      userKeyOf(view.accessToken, view.orgId) !== current;
    if (view.loggedOut || otherUser) {
      if (!allowIdentityChange) clearLocalAuth();
      throw new Error(SESSION_CHANGED);
    }
  }
  return {
    accessToken: view ? view.accessToken : null,
    refreshToken: view ? view.refreshToken : null,
    updatedAt: view ? view.updatedAt : null,
    userKey: view && view.accessToken ? viewUserKey(view) : null,
  };
}

/** Takes over a newer pair that another window or process wrote for the same user and organisation. */
export async function adoptHostSession(orgId: string | null | undefined): Promise<SessionView | null> {
  const current = currentUserKey();
  if (!hostBridge() || !current || !orgId) return null;
  const before = authGeneration();
  let view: SessionView | null;
  try {
    view = await readSessionView();
  } catch {
    return null;
  }
  if (!view || authGeneration() !== before) return null;
  const stored = storedTokens();
  if (
    !view.refreshToken ||
    !view.accessToken ||
    userKeyOf(view.accessToken, view.orgId) !== currentUserKey() ||
    view.orgId !== orgId ||
    view.expiresAt < (stored?.expiresAt ?? 0) ||
    view.refreshToken === stored?.refreshToken
  ) {
    return null;
  }
  setTokens(recordOfView(view, view.idToken || stored?.idToken || ''), getDisplayName(), false);
  return view;
}

function differs(stored: TokenRecord | null, view: SessionView): boolean {
  if (!stored) return true;
  return (
    stored.accessToken !== view.accessToken ||
    stored.refreshToken !== view.refreshToken ||
    stored.orgId !== view.orgId ||
    stored.expiresAt !== view.expiresAt ||
    (stored.idToken ?? '') !== (view.idToken ?? '') ||
    JSON.stringify(stored.scopes) !== JSON.stringify(view.scopes)
  );
}

/** Brings this window in line with the shared session; true when signed in afterwards. Never rejects. */
export async function syncFromHost(options: ApiOptions = {}): Promise<boolean> {
  const before = authGeneration();
  if (hostBridge()) {
    try {
      await hostWritesSettled();
      const view = await readSessionView();
      if (authGeneration() !== before) return isAuthenticated();
      if (view?.loggedOut) {
        clearLocalAuth();
        return false;
      }
      const valid = getValidTokens();
      if (!view && isAuthenticated() && valid) {
        await writeHostSession(valid, NO_SESSION_GUARD);
        return true;
      }
      if (view && view.accessToken && view.refreshToken && view.orgId && Number.isFinite(view.expiresAt)) {
        if (differs(storedTokens(), view)) {
          if (currentUserKey() !== viewUserKey(view)) clearLocalAuth();
          setTokens(recordOfView(view, view.idToken ?? ''), null, false);
        }
        if (isAuthenticated()) return true;
      }
    } catch {
      /* fall through to the local state */
    }
  }
  if (authGeneration() !== before && !storedTokens()) return false;
  if (isAuthenticated()) return true;
  if (!readKey('local', REFRESH_TOKEN_KEY)) return false;
  try {
    await refreshTokens(undefined, options);
    return true;
  } catch {
    return false;
  }
}

/** Follows the host's session and identity events; answers the removal of both subscriptions. */
export async function listenHostSessionEvents(options: ApiOptions = {}): Promise<() => void> {
  const bridge = hostBridge();
  if (!bridge) return () => undefined;
  let first: (() => void) | null = null;
  try {
    first = await bridge.listen('orvane-identity-changed', () => void syncFromHost(options));
    const second = await bridge.listen('orvane-session-changed', () => void syncFromHost(options));
    const removeFirst = first;
    return () => {
      removeFirst();
      second();
    };
  } catch {
    try {
      first?.();
    } catch {
      /* already gone */
    }
    return () => undefined;
  }
}

const REMEMBERED_KEYS = [DISPLAY_NAME_KEY, AVATAR_URL_KEY, AUTH_SOURCE_KEY];
const KINDS: StorageKind[] = ['session', 'local'];

/** Commits a fresh sign-in here and in the shared session; rolls this window back when the host refuses it. */
export async function storeLoginTokens(tokens: TokenRecord, displayName?: string | null): Promise<void> {
  const previous = storedTokens();
  const remembered = KINDS.map((kind) =>
    REMEMBERED_KEYS.map((key) => [kind, key, readKey(kind, key)] as const),
  ).flat();
  setTokens(tokens, displayName);
  const after = authGeneration();
  try {
    await lastHostWrite();
  } catch (error) {
    if (authGeneration() === after) {
      if (previous) setTokens(previous, null, false);
      else clearLocalAuth();
      for (const [kind, key, value] of remembered) {
        if (value === null) removeKey(kind, key);
        else writeKey(kind, key, value);
      }
      announce(previous);
    }
    throw errorText(error);
  }
}

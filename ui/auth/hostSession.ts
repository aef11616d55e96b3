// Keeps this window's token record in step with the desktop host's shared session: reading the write
// guard, adopting a renewal made elsewhere, following the host's record, and committing a fresh sign-in.
// Falling back to a renewal when the host has nothing is the renewal layer's (`syncFromHost`).
import { errorText, SESSION_CHANGED } from './errorText';
import {
  hostBridge,
  hostWritesSettled,
  lastHostWrite,
  NO_SESSION_GUARD,
  readSessionView,
  writeHostSession,
  type SessionView,
  type WriteGuard,
} from './hostBridge';
import { userKeyOf } from './jwt';
import type { TokenRecord } from './tokenRecord';
import {
  announce,
  authGeneration,
  clearLocalAuth,
  currentUserKey,
  getDisplayName,
  getValidTokens,
  isAuthenticated,
  setTokens,
  snapshotProfileKeys,
  storedTokens,
} from './tokenStore';

export { invokeSessionCommand, lastHostWrite, writeHostSession } from './hostBridge';
export { SESSION_CHANGED } from './errorText';

export function viewUserKey(view: SessionView): string {
  return view.userKey || userKeyOf(view.accessToken, view.orgId);
}

export function recordOfView(view: SessionView, idToken: string): TokenRecord {
  return { ...view, idToken, orgId: view.orgId ?? '' };
}

/** The guard that expects the shared session exactly as the view shows it. */
export function guardOfView(view: SessionView | null): WriteGuard {
  return {
    accessToken: view ? view.accessToken : null,
    refreshToken: view ? view.refreshToken : null,
    updatedAt: view ? view.updatedAt : null,
    userKey: view && view.accessToken ? viewUserKey(view) : null,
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
  return guardOfView(view);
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

/**
 * Decides, before this window takes the host's record, whether it should instead write its own:
 * a pair renewed here that the host never received. Answers true when it handled the view.
 */
export type UnwrittenPairHook = (view: SessionView) => Promise<boolean>;

/**
 * Follows the shared session once: true or false when the host decided (signed in, signed out), null
 * when this window must decide by itself (outside the host, no usable record, a failed read).
 */
export async function followHostSession(keepOwnPair?: UnwrittenPairHook): Promise<boolean | null> {
  if (!hostBridge()) return null;
  const before = authGeneration();
  try {
    await hostWritesSettled();
    const view = await readSessionView();
    if (authGeneration() !== before) return isAuthenticated();
    if (view?.loggedOut) {
      // Signed out here already (the echo of this window's own sign-out, say): nothing to clear, and
      // clearing would abort a sign-in under way here as if the session had changed elsewhere.
      if (storedTokens() || currentUserKey()) clearLocalAuth();
      return false;
    }
    const valid = getValidTokens();
    if (!view && isAuthenticated() && valid) {
      await writeHostSession(valid, NO_SESSION_GUARD);
      return true;
    }
    if (view && view.accessToken && view.refreshToken && view.orgId && Number.isFinite(view.expiresAt)) {
      if (differs(storedTokens(), view) && !(keepOwnPair && (await keepOwnPair(view)))) {
        if (currentUserKey() !== viewUserKey(view)) clearLocalAuth();
        setTokens(recordOfView(view, view.idToken ?? ''), null, false);
      }
      if (isAuthenticated()) return true;
    }
  } catch {
    /* the caller falls back to the local state */
  }
  return null;
}

/** Commits a fresh sign-in here and in the shared session; rolls this window back when the host refuses it. */
export async function storeLoginTokens(tokens: TokenRecord, displayName?: string | null): Promise<void> {
  const previous = storedTokens();
  const restoreProfile = snapshotProfileKeys();
  setTokens(tokens, displayName);
  const after = authGeneration();
  try {
    await lastHostWrite();
  } catch (error) {
    if (authGeneration() === after) {
      if (previous) setTokens(previous, null, false);
      else clearLocalAuth();
      restoreProfile();
      announce(previous);
    }
    throw errorText(error);
  }
}

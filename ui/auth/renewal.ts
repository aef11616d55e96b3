// Renewing the access token, and catching up with the shared session (which ends in a renewal when the
// host has nothing better). A pair the server issued is never thrown away: once the old refresh token is
// spent, the next renewal with it would sign the user out.
import { errorText, MESSAGES, renewalFailedMessage, SESSION_CHANGED } from './errorText';
import { hostBridge, readSessionView, writeHostSession, type SessionView } from './hostBridge';
import {
  adoptHostSession,
  followHostSession,
  guardOfView,
  readHostSession,
  viewUserKey,
} from './hostSession';
import { userKeyOf } from './jwt';
import { decodeSignInAnswer, type TokenRecord } from './tokenRecord';
import {
  authGeneration,
  clearLocalAuth,
  currentUserKey,
  forgetPersistedRenewal,
  getDisplayName,
  getValidTokens,
  GRACE_MS,
  hasPersistedRefreshToken,
  isAuthenticated,
  isMockMode,
  mockTokens,
  renewalSource,
  RENEW_BEFORE_MS,
  resolveApiBase,
  setTokens,
  storedTokens,
  type ApiOptions,
} from './tokenStore';

// Callers outside the sign-in module import these from here.
export { logout, navigation, type LogoutOptions } from './logout';
export { authFetch } from './authFetch';

export const STALE_REQUEST = MESSAGES.staleRequest.zh;
export const STALE_RESPONSE = MESSAGES.staleResponse.zh;
export const SESSION_EXPIRED = MESSAGES.sessionExpired.zh;
export const renewalFailed = (status: number) => renewalFailedMessage(status).zh;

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

/**
 * A pair the server issued for a refresh token this window spent, which did not reach the record or the
 * host: a sign-out or hand-off moved the generation while the renewal ran and was then refused, or the
 * host refused the write for a reason other than "session changed".
 */
interface KeptPair {
  spent: string;
  record: TokenRecord;
}
let kept: KeptPair | null = null;

const sameUser = (a: TokenRecord, b: TokenRecord) =>
  userKeyOf(a.accessToken, a.orgId) === userKeyOf(b.accessToken, b.orgId);

/** Puts the kept pair in place of the record that still holds the spent refresh token. */
function swapInKeptPair(): void {
  const stored = storedTokens();
  if (!kept || !stored || stored.refreshToken !== kept.spent || !sameUser(stored, kept.record)) return;
  setTokens(kept.record, getDisplayName(), false);
}

/** Writes the kept pair over a host record that still holds the spent refresh token. */
async function writeKeptPair(view: SessionView): Promise<boolean> {
  const pair = kept;
  const stored = storedTokens();
  if (!pair || view.loggedOut || view.refreshToken !== pair.spent) return false;
  if (!stored || stored.refreshToken !== pair.record.refreshToken || viewUserKey(view) !== currentUserKey())
    return false;
  try {
    await writeHostSession(pair.record, guardOfView(view));
    if (kept === pair) kept = null;
  } catch {
    /* the host still holds the spent pair; the next event or keep-alive tries again */
  }
  return true;
}

/** Brings the kept pair into the record and the host, when it still belongs there. */
async function settleKeptPair(): Promise<void> {
  swapInKeptPair();
  const pair = kept;
  if (!pair) return;
  if (storedTokens()?.refreshToken !== pair.record.refreshToken || !hostBridge()) {
    kept = null;
    return;
  }
  let view: SessionView | null;
  try {
    view = await readSessionView();
  } catch {
    return;
  }
  if (!view || !(await writeKeptPair(view))) kept = null;
}

export function refreshTokens(orgId?: string, options: ApiOptions = {}): Promise<TokenRecord> {
  swapInKeptPair();
  const source = renewalSource();
  const rt = source.refreshToken;
  const org = orgId !== undefined ? orgId : source.orgId;
  const key = renewalKey(resolveApiBase(options), org, rt, authGeneration());
  const running = inFlight.get(key);
  if (running) return running;
  const renewal = renew(org, rt, options).finally(() => inFlight.delete(key));
  inFlight.set(key, renewal);
  return renewal;
}

const hasLife = (record: { expiresAt: number }) => record.expiresAt - Date.now() > GRACE_MS;

/**
 * A renewed pair expires `expires_in` seconds after its answer arrived. The server's `expires_at` has
 * whole seconds only: two renewals answered within one second would carry the same expiry, and the
 * host silently keeps the stored pair over a new one that does not expire later, leaving everyone
 * with a refresh token that is already spent.
 */
function countFromArrival(answer: unknown): unknown {
  if (!answer || typeof answer !== 'object' || Array.isArray(answer)) return answer;
  const seconds = (answer as Record<string, unknown>).expires_in;
  if (typeof seconds !== 'number' || !Number.isFinite(seconds) || seconds <= 0) return answer;
  const rest: Record<string, unknown> = { ...answer };
  delete rest.expires_at;
  return rest;
}

/**
 * How long a renewal refused with 401 inside the host waits for a pair to adopt before it signs out.
 * The refusal mostly means that another window or product spent the same refresh token a moment ago
 * and has not written its new pair yet: it may be slow, or wait up to 5 s for the session lock.
 */
export const SPENT_TOKEN_WAIT_MS = 10000;
const SPENT_TOKEN_POLL_MS = 250;

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Adopts the pair of whoever spent our refresh token, waiting for it to reach the shared session. */
async function adoptSpentTokenPair(
  org: string | undefined,
  g: number,
  host: boolean,
): Promise<SessionView | null> {
  const deadline = Date.now() + (host ? SPENT_TOKEN_WAIT_MS : 0);
  for (;;) {
    const adopted = await adoptHostSession(org);
    // A moved generation: a host event brought the pair, a sign-out, or a sign-in here; it decides.
    if (adopted || authGeneration() !== g || Date.now() >= deadline) return adopted;
    await pause(SPENT_TOKEN_POLL_MS);
  }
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
    const adopted = await adoptSpentTokenPair(org, g, host);
    if (adopted) {
      const record = storedTokens();
      if (record && hasLife(adopted)) return record;
      return refreshTokens(org, options);
    }
    if (authGeneration() !== g) throw new Error(STALE_RESPONSE);
    clearLocalAuth();
    forgetPersistedRenewal();
    throw new Error(SESSION_EXPIRED);
  }
  if (res.status < 200 || res.status > 299) throw new Error(renewalFailed(res.status));
  const answer = countFromArrival(await res.json());
  const stored = storedTokens();
  const next = decodeSignInAnswer(answer, Date.now(), {
    refreshToken: rt,
    idToken: stored?.idToken,
    orgId: org,
    scopes: stored?.scopes,
  });
  if (!next) throw new Error(renewalFailed(res.status));
  // From here on the old refresh token is spent at the server.
  kept = { spent: rt, record: next };
  if (authGeneration() !== g) throw new Error(STALE_RESPONSE);
  try {
    await writeHostSession(next, expected ?? undefined);
  } catch (error) {
    if (errorText(error).includes(SESSION_CHANGED)) {
      if (authGeneration() === g) await syncFromHost(options);
      throw error;
    }
    // The host did not take the pair (busy, unwritable): this window uses it and writes it later.
    if (authGeneration() !== g) throw error;
    setTokens(next, getDisplayName(), false);
    return next;
  }
  if (authGeneration() !== g) throw new Error(STALE_RESPONSE);
  if (kept?.record === next) kept = null;
  setTokens(next, getDisplayName(), false);
  return next;
}

/** Brings this window in line with the shared session; true when signed in afterwards. Never rejects. */
export async function syncFromHost(options: ApiOptions = {}): Promise<boolean> {
  const before = authGeneration();
  const decided = await followHostSession(writeKeptPair);
  if (decided !== null) return decided;
  if (authGeneration() !== before && !storedTokens()) return false;
  if (isAuthenticated()) return true;
  if (!hasPersistedRefreshToken()) return false;
  try {
    await refreshTokens(undefined, options);
    return true;
  } catch {
    return false;
  }
}

/** The keep-alive step: renews when less than five minutes remain. Never rejects. */
export async function refreshIfNeeded(options: ApiOptions = {}): Promise<void> {
  await settleKeptPair();
  const record = getValidTokens();
  if (!record) {
    await syncFromHost(options);
    return;
  }
  if (record.expiresAt - Date.now() <= RENEW_BEFORE_MS) {
    await refreshTokens(record.orgId, options).catch(() => undefined);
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

/** For tests: forget a kept pair between cases. */
export function forgetKeptPairForTests(): void {
  kept = null;
}

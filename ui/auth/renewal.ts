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
import { isTemporary, troubleAfter, type RenewalFailure, type RenewalTrouble } from './renewalBackoffModel';
import { decodeSignInAnswer, type TokenRecord } from './tokenRecord';
import {
  authGeneration,
  clearLocalAuth,
  currentUserKey,
  forgetPersistedRenewal,
  getDisplayName,
  getValidTokens,
  GRACE_MS,
  holdSignInThroughOutage,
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

/** A renewal the platform answered with a status other than 2xx or 401 (message as renewalFailed). */
export class RenewalFailedError extends Error {
  constructor(readonly status: number) {
    super(renewalFailed(status));
    this.name = 'RenewalFailedError';
  }
}

/** Failures of the renewal request that got no answer (the web view's own errors, passed on as they are). */
const unanswered = new WeakSet<object>();

function failureOf(error: unknown): RenewalFailure | null {
  if (error instanceof RenewalFailedError) return { kind: 'status', status: error.status };
  if (typeof error === 'object' && error !== null && unanswered.has(error)) return { kind: 'unreachable' };
  return null;
}

/**
 * While renewals fail for a temporary reason this window keeps its sign-in (the token store holds it)
 * and tries again on a timer with growing pauses; listeners (the frame's notice) hear every change.
 */
let trouble: RenewalTrouble | null = null;
let retryTimer: ReturnType<typeof setTimeout> | null = null;
const troubleListeners = new Set<(trouble: RenewalTrouble | null) => void>();

export function renewalTrouble(): RenewalTrouble | null {
  return trouble;
}

export function onRenewalTroubleChanged(listener: (trouble: RenewalTrouble | null) => void): () => void {
  troubleListeners.add(listener);
  return () => troubleListeners.delete(listener);
}

function setTrouble(next: RenewalTrouble | null, options: ApiOptions): void {
  if (retryTimer !== null) clearTimeout(retryTimer);
  retryTimer = null;
  if (next === null && trouble === null) return;
  trouble = next;
  holdSignInThroughOutage(next !== null);
  if (next) {
    retryTimer = setTimeout(
      () => {
        retryTimer = null;
        void retryRenewal(options);
      },
      Math.max(0, next.nextAt - Date.now()),
    );
  }
  for (const listener of [...troubleListeners]) {
    try {
      listener(next);
    } catch (error) {
      console.error('[auth] renewal trouble listener error:', error);
    }
  }
}

/** Notes how a renewal ended: success ends the trouble, a temporary failure prolongs it. */
function noteOutcome(error: unknown, options: ApiOptions): void {
  if (error === undefined) {
    setTrouble(null, options);
    return;
  }
  const failure = failureOf(error);
  if (failure && isTemporary(failure) && storedTokens()) {
    setTrouble(troubleAfter(trouble, failure, Date.now()), options);
  } else if (!storedTokens()) {
    // Signed out meanwhile (the refresh token refused, or a sign-out): nothing to hold any more.
    setTrouble(null, options);
  }
}

async function retryRenewal(options: ApiOptions): Promise<void> {
  if (!trouble) return;
  if (!storedTokens()) {
    setTrouble(null, options);
    return;
  }
  await refreshTokens(storedTokens()?.orgId, options).catch(() => undefined);
}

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
  const renewal = renew(org, rt, options)
    .then(
      (record) => {
        noteOutcome(undefined, options);
        return record;
      },
      (error: unknown) => {
        noteOutcome(error, options);
        throw error;
      },
    )
    .finally(() => inFlight.delete(key));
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
  let res: Response;
  try {
    res = await fetch(`${resolveApiBase(options)}/auth/refresh`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      credentials: 'include',
      body: JSON.stringify(body),
    });
  } catch (error) {
    if (typeof error === 'object' && error !== null) unanswered.add(error);
    throw error;
  }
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
  if (res.status < 200 || res.status > 299) throw new RenewalFailedError(res.status);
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
    // A platform that is away leaves a held record signed in.
    return isAuthenticated();
  }
}

/** The keep-alive step: renews when less than five minutes remain. Never rejects. */
export async function refreshIfNeeded(options: ApiOptions = {}): Promise<void> {
  await settleKeptPair();
  if (trouble) {
    // Renewal is failing: try again only when the pause is over (the timer does it too), and follow the
    // shared session meanwhile, which may bring a pair renewed elsewhere.
    if (Date.now() >= trouble.nextAt) await retryRenewal(options);
    else await syncFromHost(options);
    return;
  }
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
  setTrouble(null, {});
}

// The SSO sign-in this window started, and the decision whether an arriving SSO result may sign it in.
// Any page or program can open "orvane-monetization://sso/result?ticket=…" with a ticket of its own
// account; taken blindly, that would sign the whole machine into a stranger's account. So each attempt
// sends a random state to the server, which hands it back in the result: a result is taken at once only
// when it carries the state of this window's fresh attempt (kept in the session storage, which survives
// the provider's round trip in this web view and nothing else).
import { readKey, removeKey, STORAGE_KEYS, writeKey } from '../app/storage';

export interface SsoAttempt {
  provider: string;
  /** Random id of the attempt, so that a newer start is never mistaken for the one a result claimed. */
  state: string;
  startedAt: number;
  /** The ticket of the result that took this attempt; the same ticket arriving again is that result. */
  ticket?: string;
}

/** As long as the provider's own sign-in state lives at the server: a result after that is not ours. */
export const SSO_ATTEMPT_TTL_MS = 10 * 60 * 1000;

function randomState(): string {
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

export function readSsoAttempt(): SsoAttempt | null {
  const text = readKey('session', STORAGE_KEYS.pendingSso);
  if (!text) return null;
  try {
    const v = JSON.parse(text) as Partial<SsoAttempt> | null;
    if (!v || typeof v.provider !== 'string' || typeof v.state !== 'string') return null;
    if (typeof v.startedAt !== 'number' || !Number.isFinite(v.startedAt)) return null;
    if (v.ticket !== undefined && typeof v.ticket !== 'string') return null;
    return { provider: v.provider, state: v.state, startedAt: v.startedAt, ticket: v.ticket };
  } catch {
    return null;
  }
}

function writeAttempt(attempt: SsoAttempt): void {
  writeKey('session', STORAGE_KEYS.pendingSso, JSON.stringify(attempt));
}

/** Notes that this window is leaving for the provider; replaces any older attempt. */
export function rememberSsoAttempt(provider: string, now: number = Date.now()): SsoAttempt {
  const attempt: SsoAttempt = { provider, state: randomState(), startedAt: now };
  writeAttempt(attempt);
  return attempt;
}

/** Forgets the pending attempt: it failed, was cancelled, or the user signed in another way. */
export function clearSsoAttempt(): void {
  removeKey('session', STORAGE_KEYS.pendingSso);
}

/** Whether a result's state is that of the attempt this window has in flight (fresh, not yet used). */
export function isOwnResult(state: string, attempt: SsoAttempt | null, now: number): boolean {
  if (!attempt || !state || attempt.ticket !== undefined || attempt.state !== state) return false;
  const age = now - attempt.startedAt;
  return age >= 0 && age <= SSO_ATTEMPT_TTL_MS;
}

export type SsoAdmission =
  /** Exchange the ticket: this window started the sign-in, or already took this very result. */
  | { kind: 'take' }
  /** Nobody is signed in and this window did not start it: only the user's confirmation lets it in. */
  | { kind: 'confirm' }
  /** Someone is signed in and this window did not start it: the result changes nothing. */
  | { kind: 'ignore' };

/** Whether a result carrying `ticket` and `state` may be exchanged, asked for, or must be left alone. */
export function admitSsoResult(
  ticket: string,
  state: string,
  attempt: SsoAttempt | null,
  signedIn: boolean,
  now: number,
): SsoAdmission {
  // The very result this window already took (or the user confirmed), arriving again.
  if (attempt && ticket && attempt.ticket === ticket) return { kind: 'take' };
  if (isOwnResult(state, attempt, now)) return { kind: 'take' };
  return signedIn ? { kind: 'ignore' } : { kind: 'confirm' };
}

/**
 * Binds `ticket` to this window: the pending attempt (when it is the one the decision saw) is used up by
 * it, or, after the user's confirmation, a record of the confirmed ticket takes its place.
 */
export function claimSsoTicket(ticket: string, seen: SsoAttempt | null, now: number = Date.now()): void {
  const current = readSsoAttempt();
  if (seen && current && current.state === seen.state) {
    writeAttempt({ ...current, ticket });
    return;
  }
  writeAttempt({ provider: '', state: randomState(), startedAt: now, ticket });
}

/** After the exchange: whether the answer's user may replace the one signed in here. */
export function exchangedUserAllowed(newUserKey: string, signedInUserKey: string | null): boolean {
  return !signedInUserKey || signedInUserKey === newUserKey;
}

// The desktop host's command bridge and this window's ordered chain of session writes and clears.
// The bottom of the sign-in stack: it knows the host's commands, not the token store.
import { errorText, SESSION_LOCK_BUSY } from './errorText';
import { userKeyOf } from './jwt';
import type { TokenRecord } from './tokenRecord';

export type { TokenRecord } from './tokenRecord';

export interface HostEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface HostBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: HostEvent) => void): Promise<() => void>;
  appVersion?: () => Promise<string>;
  /** What the host knew when it built the window (true of the window's first document). */
  startFacts?: { sharedSession?: boolean };
}

declare global {
  interface Window {
    __ORVANE_HOST__?: HostBridge;
  }
}

/** The bridge when the page runs inside the desktop host, else null. */
export function hostBridge(): HostBridge | null {
  if (typeof window === 'undefined') return null;
  const bridge = window.__ORVANE_HOST__;
  return bridge && typeof bridge.invoke === 'function' && typeof bridge.listen === 'function' ? bridge : null;
}

/** Whether the host found a sign-in in the shared file when it built the window. */
export function hostHadSharedSession(): boolean {
  return hostBridge()?.startFacts?.sharedSession === true;
}

/** A host without the session commands: treated as having no shared session at all. */
export function isMissingCommandError(error: unknown): boolean {
  const text = errorText(error).toLowerCase();
  return /unknown command|command.*not found|not found.*command/.test(text);
}

/** What `read_session_credential` answers. */
export interface SessionView {
  loggedOut: boolean;
  accessToken: string;
  refreshToken: string;
  idToken: string | null;
  expiresAt: number;
  orgId: string | null;
  userKey: string;
  scopes: string[];
  updatedBy: string;
  updatedAt: number;
}

export interface WriteGuard {
  accessToken: string | null;
  refreshToken: string | null;
  userKey: string | null;
  updatedAt: number | null;
}

export const NO_SESSION_GUARD: WriteGuard = {
  accessToken: null,
  refreshToken: null,
  userKey: null,
  updatedAt: null,
};

const isText = (v: unknown): v is string => typeof v === 'string';
const isTextOrNull = (v: unknown): v is string | null =>
  v === null || v === undefined || typeof v === 'string';

/** Checks the host's answer; a malformed one is an error rather than "no session". */
export function parseSessionView(value: unknown): SessionView | null {
  if (value === null || value === undefined) return null;
  if (typeof value !== 'object' || Array.isArray(value))
    throw new Error('malformed session answer from the host');
  const v = value as Record<string, unknown>;
  const ok =
    typeof v.loggedOut === 'boolean' &&
    isText(v.accessToken) &&
    isText(v.refreshToken) &&
    isTextOrNull(v.idToken) &&
    typeof v.expiresAt === 'number' &&
    isTextOrNull(v.orgId) &&
    isTextOrNull(v.userKey) &&
    Array.isArray(v.scopes) &&
    v.scopes.every(isText) &&
    typeof v.updatedAt === 'number';
  if (!ok) throw new Error('malformed session answer from the host');
  return {
    loggedOut: v.loggedOut as boolean,
    accessToken: v.accessToken as string,
    refreshToken: v.refreshToken as string,
    idToken: (v.idToken as string | null | undefined) ?? null,
    expiresAt: v.expiresAt as number,
    orgId: (v.orgId as string | null | undefined) ?? null,
    userKey: (v.userKey as string | null | undefined) ?? '',
    scopes: v.scopes as string[],
    updatedBy: isText(v.updatedBy) ? v.updatedBy : '',
    updatedAt: v.updatedAt as number,
  };
}

/** Reads the shared session directly, not waiting for this window's writes. */
export async function readSessionView(): Promise<SessionView | null> {
  const bridge = hostBridge();
  if (!bridge) return null;
  try {
    return parseSessionView(await bridge.invoke('read_session_credential'));
  } catch (error) {
    if (isMissingCommandError(error)) return null;
    throw error;
  }
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const BUSY_RETRY_DELAYS = [100, 200];

let lastWrite: Promise<void> = Promise.resolve();
let settledWrite: Promise<void> = Promise.resolve();

async function attempt(command: string, args: Record<string, unknown> | undefined): Promise<void> {
  const bridge = hostBridge();
  if (!bridge) return;
  for (let i = 0; ; i += 1) {
    try {
      await bridge.invoke(command, args ?? {});
      return;
    } catch (error) {
      if (isMissingCommandError(error)) return;
      const delay = BUSY_RETRY_DELAYS[i];
      if (delay === undefined || !errorText(error).includes(SESSION_LOCK_BUSY)) throw errorText(error);
      await sleep(delay);
    }
  }
}

/** Runs a session write or clear after every earlier one of this window; rejects with the host's text. */
export function invokeSessionCommand(command: string, args?: Record<string, unknown>): Promise<void> {
  const run = settledWrite.then(() => attempt(command, args));
  lastWrite = run;
  settledWrite = run.then(
    () => undefined,
    () => undefined,
  );
  return run;
}

/** The promise of the last host write or clear started by this window. */
export function lastHostWrite(): Promise<void> {
  return lastWrite;
}

/** Resolves once every write and clear started so far has settled, whatever its outcome. */
export function hostWritesSettled(): Promise<void> {
  return settledWrite;
}

export function writerName(): string {
  try {
    return window.location.hostname || 'desktop';
  } catch {
    return 'desktop';
  }
}

export function writeHostSession(tokens: TokenRecord, expected?: WriteGuard): Promise<void> {
  const args: Record<string, unknown> = {
    accessToken: tokens.accessToken,
    refreshToken: tokens.refreshToken,
    idToken: tokens.idToken ?? null,
    expiresAt: Math.round(tokens.expiresAt),
    orgId: tokens.orgId ?? null,
    userKey: userKeyOf(tokens.accessToken, tokens.orgId),
    scopes: Array.isArray(tokens.scopes) ? tokens.scopes : [],
    updatedBy: writerName(),
  };
  if (expected) args.expectedSession = expected;
  return invokeSessionCommand('write_session_credential', args);
}

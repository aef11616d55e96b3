// An in-memory desktop host for unit tests: the session commands with the write guard, a logout
// marker, scripted failures, and events.
import type { HostBridge, HostEvent, SessionView } from '../auth/hostBridge';

/** The stored session: what `read_session_credential` answers, less the logout flag. */
export type FakeSession = Omit<SessionView, 'loggedOut'>;

type Guard = { accessToken?: unknown; refreshToken?: unknown; userKey?: unknown; updatedAt?: unknown } | null;

export class FakeHost implements HostBridge {
  session: FakeSession | null = null;
  loggedOut = false;
  calls: { command: string; args: Record<string, unknown> }[] = [];
  /** Errors to throw, per command, one per call, before the command runs. */
  failures: Record<string, string[]> = {};
  /** Delays (ms) per command, one per call. */
  delays: Record<string, number[]> = {};
  /** Answer to return from read_session_credential instead of the real view. */
  readOverride: (() => unknown) | null = null;
  listeners = new Map<string, Set<(e: HostEvent) => void>>();
  private clock = 1000;

  install(): this {
    window.__ORVANE_HOST__ = this;
    return this;
  }

  static remove(): void {
    delete window.__ORVANE_HOST__;
  }

  view() {
    if (this.session) return { loggedOut: false, ...this.session };
    if (this.loggedOut) {
      return {
        loggedOut: true,
        accessToken: '',
        refreshToken: '',
        idToken: null,
        expiresAt: 0,
        orgId: null,
        userKey: '',
        scopes: [],
        updatedBy: 'logout',
        updatedAt: 0,
      };
    }
    return null;
  }

  seed(session: Omit<FakeSession, 'updatedAt' | 'updatedBy'> & { updatedBy?: string }): FakeSession {
    this.clock += 1;
    this.session = { updatedBy: 'other-product', ...session, updatedAt: this.clock };
    this.loggedOut = false;
    return this.session;
  }

  private guardMatches(guard: Guard): boolean {
    const g = guard ?? {};
    const none = (v: unknown) => v === null || v === undefined;
    if (!this.session)
      return (
        none(g.accessToken) && none(g.refreshToken) && none(g.userKey) && none(g.updatedAt) && !this.loggedOut
      );
    return (
      g.accessToken === this.session.accessToken &&
      g.refreshToken === this.session.refreshToken &&
      g.userKey === this.session.userKey &&
      g.updatedAt === this.session.updatedAt
    );
  }

  async invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
    this.calls.push({ command, args });
    const delay = this.delays[command]?.shift();
    if (delay) await new Promise((r) => setTimeout(r, delay));
    const failure = this.failures[command]?.shift();
    if (failure) throw failure;
    switch (command) {
      case 'read_session_credential':
        return this.readOverride ? this.readOverride() : this.view();
      case 'write_session_credential': {
        if ('expectedSession' in args && !this.guardMatches(args.expectedSession as Guard))
          throw 'session changed';
        this.clock += 1;
        this.session = {
          accessToken: args.accessToken as string,
          refreshToken: args.refreshToken as string,
          idToken: (args.idToken as string | null) ?? null,
          expiresAt: args.expiresAt as number,
          orgId: (args.orgId as string | null) ?? null,
          userKey: args.userKey as string,
          scopes: args.scopes as string[],
          updatedBy: args.updatedBy as string,
          updatedAt: this.clock,
        };
        this.loggedOut = false;
        return null;
      }
      case 'clear_session_credential':
        this.session = null;
        this.loggedOut = true;
        return null;
      default:
        throw `command ${command} not found`;
    }
  }

  async listen(event: string, handler: (e: HostEvent) => void): Promise<() => void> {
    const set = this.listeners.get(event) ?? new Set();
    set.add(handler);
    this.listeners.set(event, set);
    return () => set.delete(handler);
  }

  emit(event: string, payload: unknown = null): void {
    for (const handler of this.listeners.get(event) ?? []) handler({ event, payload });
  }

  commands(name?: string): string[] {
    return this.calls.map((c) => c.command).filter((c) => !name || c === name);
  }
}

/** A signed token whose payload carries `sub` (and anything else given); the signature is not checked. */
export function fakeJwt(payload: Record<string, unknown>): string {
  const enc = (v: unknown) =>
    btoa(String.fromCharCode(...new TextEncoder().encode(JSON.stringify(v))))
      .replace(/=+$/, '')
      .replace(/\+/g, '-')
      .replace(/\//g, '_');
  return `${enc({ alg: 'HS256' })}.${enc(payload)}.sig`;
}

export function tokenRecord(sub: string, orgId: string, overrides: Record<string, unknown> = {}) {
  return {
    accessToken: fakeJwt({ sub, n: Math.random() }),
    refreshToken: `rt-${sub}-${Math.random().toString(36).slice(2)}`,
    idToken: '',
    expiresAt: Date.now() + 3600000,
    orgId,
    scopes: ['launcher:monetization:read'],
    ...overrides,
  };
}

export function jsonResponse(status: number, body: unknown): Response {
  return new Response(typeof body === 'string' ? body : JSON.stringify(body), {
    status,
    headers: { 'Content-Type': typeof body === 'string' ? 'text/html' : 'application/json' },
  });
}

// What the product access gate draws, decided from its state alone.

export interface AccessResult {
  key: string;
  allowed: boolean;
  error?: string;
  /** The server denied access outright (403), as opposed to a failed or slow check. */
  denied?: boolean;
}

export type GateView =
  | { kind: 'children' }
  | { kind: 'status'; error: string | null }
  /** The console stays mounted (typed input survives) and the refusal is shown over it. */
  | { kind: 'overlay'; error: string };

export interface GateState {
  /** The key that an earlier check of this gate allowed, if any. */
  allowedKey?: string | null;
  /** The start-up catch-up with the shared session did not answer in time. */
  startError?: string | null;
}

export function gateView(
  ready: boolean,
  authed: boolean,
  key: string,
  result: AccessResult | null,
  state: GateState = {},
): GateView {
  if (!ready) return { kind: 'status', error: state.startError ?? null };
  if (!authed) return { kind: 'children' };
  if (!result || result.key !== key) return { kind: 'status', error: null };
  if (result.allowed) return { kind: 'children' };
  const error = result.error ?? '';
  if (!result.denied && state.allowedKey === key) return { kind: 'overlay', error };
  return { kind: 'status', error };
}

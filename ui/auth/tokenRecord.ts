// The token record and the one decoder of the platform's sign-in answers (password, SSO, renewal,
// launcher hand-off): a record comes out only when the answer carries a token and a sound expiry.

export interface TokenRecord {
  accessToken: string;
  refreshToken: string;
  idToken: string;
  expiresAt: number;
  orgId: string;
  scopes: string[];
  // Members of an adopted host view, kept and otherwise ignored.
  loggedOut?: boolean;
  userKey?: string;
  updatedBy?: string;
  updatedAt?: number;
}

/** What a renewal keeps from the record it renews when the answer leaves a member out. */
export interface AnswerDefaults {
  refreshToken?: string;
  idToken?: string;
  orgId?: string;
  scopes?: string[];
}

const text = (value: unknown): string | undefined => (typeof value === 'string' && value ? value : undefined);

const textList = (value: unknown): string[] | undefined =>
  Array.isArray(value) ? value.filter((s): s is string => typeof s === 'string') : undefined;

const positive = (value: unknown): value is number =>
  typeof value === 'number' && Number.isFinite(value) && value > 0;

/**
 * The record of a sign-in answer, or null when it has no access token or no sound expiry: `expires_at`
 * (milliseconds, after `now`) when present, else `expires_in` (seconds, a positive number).
 */
export function decodeSignInAnswer(
  answer: unknown,
  now: number = Date.now(),
  defaults: AnswerDefaults = {},
): TokenRecord | null {
  if (!answer || typeof answer !== 'object' || Array.isArray(answer)) return null;
  const a = answer as Record<string, unknown>;
  const accessToken = text(a.access_token);
  if (!accessToken) return null;
  let expiresAt: number;
  if (a.expires_at !== undefined && a.expires_at !== null) {
    if (!positive(a.expires_at) || a.expires_at <= now) return null;
    expiresAt = a.expires_at;
  } else {
    if (!positive(a.expires_in)) return null;
    expiresAt = now + a.expires_in * 1000;
  }
  return {
    accessToken,
    refreshToken: text(a.refresh_token) ?? defaults.refreshToken ?? '',
    idToken: text(a.id_token) ?? defaults.idToken ?? '',
    expiresAt,
    orgId: text(a.org_id) ?? defaults.orgId ?? '',
    scopes: textList(a.scopes) ?? defaults.scopes ?? [],
  };
}

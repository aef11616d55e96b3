// Reading the payload of a signed access token. The UI never verifies signatures: the server does.

function base64UrlToBytes(part: string): Uint8Array {
  let b64 = part.replace(/-/g, '+').replace(/_/g, '/');
  while (b64.length % 4 !== 0) b64 += '=';
  const binary = atob(b64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** The token's payload object, or null when it does not decode. */
export function decodeTokenPayload(token: string | null | undefined): Record<string, unknown> | null {
  if (!token) return null;
  const part = token.split('.')[1];
  if (!part) return null;
  try {
    const text = new TextDecoder('utf-8', { fatal: true }).decode(base64UrlToBytes(part));
    const value: unknown = JSON.parse(text);
    return value && typeof value === 'object' && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : null;
  } catch {
    return null;
  }
}

export function subjectOf(token: string | null | undefined): string {
  const sub = decodeTokenPayload(token)?.sub;
  return typeof sub === 'string' ? sub : '';
}

/** "{sub}:{orgId}", with "" for either part that is missing. */
export function userKeyOf(accessToken: string | null | undefined, orgId: string | null | undefined): string {
  return `${subjectOf(accessToken)}:${orgId ?? ''}`;
}

/** Scopes carried by the token itself: `scopes` when a list, else `scope` split at blanks. */
export function scopesOfToken(token: string | null | undefined): string[] {
  const payload = decodeTokenPayload(token);
  if (!payload) return [];
  if (Array.isArray(payload.scopes)) return payload.scopes.filter((s): s is string => typeof s === 'string');
  if (typeof payload.scope === 'string') return payload.scope.split(/\s+/).filter(Boolean);
  return [];
}

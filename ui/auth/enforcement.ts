// Whether a company requires SSO: asked after the company field rests for 600 ms.
export interface Enforcement {
  enforced: boolean;
  provider?: string | null;
}

export const ENFORCEMENT_DELAY_MS = 600;

export async function fetchEnforcement(
  ssoApiBase: string,
  company: string,
  signal?: AbortSignal,
): Promise<Enforcement> {
  try {
    const res = await fetch(`${ssoApiBase}/auth/sso/enforce-status?company=${encodeURIComponent(company)}`, {
      signal,
    });
    if (res.status < 200 || res.status > 299) return { enforced: false };
    const body = (await res.json()) as { enforced?: unknown; provider?: unknown } | null;
    return {
      enforced: !!body?.enforced,
      provider: typeof body?.provider === 'string' ? body.provider : null,
    };
  } catch {
    return { enforced: false };
  }
}

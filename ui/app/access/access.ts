export type RoleView = 'platform' | 'agent' | 'merchant' | 'advertiser';

export interface AccessModel {
  scopes: ReadonlySet<string>;
  roles: ReadonlySet<string>;
  isPlatformAdmin: boolean;
  hasPlatformOpenclaw: boolean;
  hasEnterprise: boolean;
  has(scope: string): boolean;
  hasAny(...scopes: string[]): boolean;
}

export function createAccessModel(
  scopes: Iterable<string>,
  roles: Iterable<string>,
  hasEnterprise: boolean,
): AccessModel {
  const scopeSet = new Set(scopes);
  const roleSet = new Set(roles);
  const isPlatformAdmin = roleSet.has('platform_admin') || scopeSet.has('platform:openclaw:admin');
  return {
    scopes: scopeSet,
    roles: roleSet,
    isPlatformAdmin,
    hasPlatformOpenclaw:
      isPlatformAdmin || scopeSet.has('platform:openclaw:manage') || scopeSet.has('platform:openclaw:read'),
    hasEnterprise,
    has: (scope) => scopeSet.has(scope),
    hasAny: (...wanted) => wanted.some((scope) => scopeSet.has(scope)),
  };
}

/** Access-token claims the model reads besides the scope list. */
export interface AccessClaims {
  organization_roles?: unknown;
  roles?: unknown;
  organization_id?: unknown;
  org_id?: unknown;
}

function textList(value: unknown): string[] | null {
  return Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : null;
}

export function rolesOfClaims(claims: AccessClaims | null | undefined): string[] {
  return textList(claims?.organization_roles) ?? textList(claims?.roles) ?? [];
}

export function hasEnterpriseOfClaims(claims: AccessClaims | null | undefined): boolean {
  if (!claims) return false;
  if (typeof claims.organization_id === 'string' || typeof claims.org_id === 'string') return true;
  return Array.isArray(claims.organization_roles) && claims.organization_roles.length > 0;
}

export interface ScopeSource {
  /** True while a valid access token is held. */
  hasValidToken: boolean;
  scopes: readonly string[];
  claims?: AccessClaims | null;
}

/**
 * The frame's scope check. Without a valid token or with an empty scope list nothing is allowed;
 * roles and enterprise membership feed the model but never change this answer.
 */
export function hasAnyScopeOf(source: ScopeSource, ...wanted: string[]): boolean {
  if (!source.hasValidToken || source.scopes.length === 0) return false;
  const model = createAccessModel(
    source.scopes,
    rolesOfClaims(source.claims),
    hasEnterpriseOfClaims(source.claims),
  );
  return model.hasAny(...wanted);
}

/** Binds the check to a source read afresh on every call (the current token). */
export function createHasAnyScope(read: () => ScopeSource): (...scopes: string[]) => boolean {
  return (...scopes) => hasAnyScopeOf(read(), ...scopes);
}

export function payeeRoleOf(scopes: readonly string[]): RoleView {
  return roleViewOf(scopes);
}

export function roleViewOf(scopes: readonly string[], payeeRole?: string | null): RoleView {
  if (scopes.some((scope) => scope.startsWith('platform:monetization:'))) return 'platform';
  if (scopes.includes('monetization:downline:read')) return 'agent';
  if (payeeRole === 'advertiser' || scopes.some((scope) => scope.startsWith('monetization:campaign:'))) {
    return 'advertiser';
  }
  return 'merchant';
}

let currentScopeSource: () => ScopeSource = () => ({ hasValidToken: false, scopes: [] });

/** The sign-in module registers where the current token's scopes come from. */
export function setScopeSource(read: () => ScopeSource): void {
  currentScopeSource = read;
}

/** The frame's `hasAnyScope` callback over the registered source (nothing allowed until one is set). */
export function hasAnyScope(...scopes: string[]): boolean {
  return hasAnyScopeOf(currentScopeSource(), ...scopes);
}

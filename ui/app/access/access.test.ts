import { describe, expect, it } from 'vitest';
import {
  createAccessModel,
  createHasAnyScope,
  hasAnyScope,
  hasAnyScopeOf,
  hasEnterpriseOfClaims,
  payeeRoleOf,
  roleViewOf,
  rolesOfClaims,
  setScopeSource,
  type RoleView,
} from './access';
import { NAV_GROUPS, ROLE_ROUTES, filterNavByScopes, resolveRoleRoute } from './navigation';

function visibleNav(scopes: string[]) {
  const check = createHasAnyScope(() => ({ hasValidToken: true, scopes }));
  return filterNavByScopes(NAV_GROUPS, check).map(
    (group) => `${group.id}:${group.items.map((i) => i.path).join(',')}`,
  );
}

describe('createAccessModel', () => {
  it.each([
    [[], ['platform_admin'], true, true],
    [['platform:openclaw:admin'], [], true, true],
    [['platform:openclaw:read'], [], false, true],
    [['platform:openclaw:manage'], ['member'], false, true],
    [['monetization:revenue:read'], [], false, false],
  ])('scopes %j roles %j: admin %s, openclaw %s', (scopes, roles, admin, openclaw) => {
    const model = createAccessModel(scopes, roles, false);
    expect(model.isPlatformAdmin).toBe(admin);
    expect(model.hasPlatformOpenclaw).toBe(openclaw);
  });

  it('answers has and hasAny, false for none', () => {
    const model = createAccessModel(['a:b:c'], [], true);
    expect(model.has('a:b:c')).toBe(true);
    expect(model.hasAny('x:y:z', 'a:b:c')).toBe(true);
    expect(model.hasAny()).toBe(false);
    expect(model.hasEnterprise).toBe(true);
  });
});

describe('claims', () => {
  it.each([
    [{ organization_roles: ['owner'], roles: ['x'] }, ['owner'], true],
    [{ roles: ['x'], org_id: 'o1' }, ['x'], true],
    [{ organization_id: 'o1' }, [], true],
    [{ organization_roles: [] }, [], false],
    [{ organization_id: 7 }, [], false],
    [null, [], false],
  ])('%j gives roles %j and enterprise %s', (claims, roles, enterprise) => {
    expect(rolesOfClaims(claims)).toEqual(roles);
    expect(hasEnterpriseOfClaims(claims)).toBe(enterprise);
  });
});

describe('hasAnyScope', () => {
  it.each([
    [false, ['monetization:revenue:read'], false],
    [true, [], false],
    [true, ['monetization:revenue:read'], true],
    [true, ['platform:openclaw:admin'], false],
  ])('valid token %s with %j allows revenue read: %s', (hasValidToken, scopes, expected) => {
    const source = { hasValidToken, scopes, claims: { roles: ['platform_admin'] } };
    expect(hasAnyScopeOf(source, 'monetization:revenue:read')).toBe(expected);
  });

  it('module check allows nothing until the sign-in module registers its source', () => {
    expect(hasAnyScope('monetization:revenue:read')).toBe(false);
    setScopeSource(() => ({ hasValidToken: true, scopes: ['monetization:revenue:read'] }));
    expect(hasAnyScope('monetization:revenue:read')).toBe(true);
    setScopeSource(() => ({ hasValidToken: false, scopes: [] }));
  });

  it('reads the source afresh on every call', () => {
    let scopes = ['monetization:revenue:read'];
    const check = createHasAnyScope(() => ({ hasValidToken: true, scopes }));
    expect(check('monetization:revenue:read')).toBe(true);
    scopes = [];
    expect(check('monetization:revenue:read')).toBe(false);
  });
});

describe('filterNavByScopes', () => {
  it.each([
    ['only the product access scope', ['monetization:app:access'], []],
    [
      'platform read only',
      ['platform:monetization:read'],
      ['overview:/,/report', 'distribution:/downline', 'finance:/settlements'],
    ],
    ['network read only: the supply group has no item left', ['monetization:network:read'], []],
    [
      'agent with campaign read',
      ['monetization:downline:read', 'monetization:campaign:read'],
      ['distribution:/downline,/agent-relations,/commission-rules', 'advertiser:/campaigns'],
    ],
    [
      'merchant',
      ['monetization:revenue:read', 'monetization:ad-unit:read', 'monetization:settlement:read'],
      ['overview:/,/report', 'supply:/media-apps,/ad-spaces,/ad-units', 'finance:/settlements'],
    ],
  ])('%s', (_case, scopes, expected) => {
    expect(visibleNav(scopes)).toEqual(expected);
  });

  it('keeps everything in order for a platform manager', () => {
    const all = visibleNav([
      'platform:monetization:manage',
      'platform:monetization:read',
      'platform:monetization:approve',
      'monetization:revenue:read',
      'monetization:campaign:read',
      'monetization:creative:create',
      'monetization:recharge:create',
      'monetization:alert:read',
    ]);
    expect(all.map((g) => g.split(':')[0])).toEqual([
      'overview',
      'supply',
      'distribution',
      'finance',
      'advertiser',
      'platformOps',
    ]);
    expect(NAV_GROUPS.flatMap((g) => g.items)).toHaveLength(23);
  });
});

describe('role views', () => {
  it.each([
    [['platform:monetization:read'], undefined, 'platform'],
    [['monetization:downline:read', 'monetization:campaign:read'], undefined, 'agent'],
    [['monetization:campaign:create'], undefined, 'advertiser'],
    [['monetization:revenue:read'], 'advertiser', 'advertiser'],
    [['monetization:revenue:read'], 'merchant', 'merchant'],
    [[], undefined, 'merchant'],
    [['platform:openclaw:admin'], undefined, 'merchant'],
  ])('%j with payee role %s is %s', (scopes, payeeRole, view) => {
    expect(roleViewOf(scopes, payeeRole)).toBe(view);
  });

  it('payee role of a scope list follows the same rule', () => {
    expect(payeeRoleOf(['monetization:campaign:read'])).toBe('advertiser');
    expect(payeeRoleOf(['monetization:downline:read'])).toBe('agent');
  });

  it.each([
    ['merchant', '/networks', '/', '首页'],
    ['agent', '/campaigns', '/', '首页'],
    ['platform', '/campaigns', '/campaigns', '广告活动'],
    ['advertiser', '/prepay', '/prepay', '预充值'],
    ['merchant', '/reconcile', '/reconcile', '收益对账'],
    ['platform', '/unknown', '/', '首页'],
    ['agent', '/report/', '/', '首页'],
  ] as [RoleView, string, string, string][])('%s at %s sees %s (%s)', (view, path, routePath, label) => {
    const route = resolveRoleRoute(view, path);
    expect(route.path).toBe(routePath);
    expect(route.label).toBe(label);
  });

  it('every platform path opens its own page', () => {
    for (const route of ROLE_ROUTES) expect(resolveRoleRoute('platform', route.path)).toBe(route);
  });
});

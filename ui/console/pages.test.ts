import type { LucideIcon } from 'lucide-react';
import { describe, expect, it } from 'vitest';
import type { RoleView } from '../app/access/access';
import { NAV_GROUPS, ROLE_ROUTES, navGroupsOf, roleRoutesOf } from '../app/access/navigation';
import { CONSOLE_PATHS } from '../root/AppRoutes';
import { CONSOLE_GROUPS, CONSOLE_PAGES, type ConsolePageRow } from './pages';

const PM = 'platform:monetization:manage';
const PR = 'platform:monetization:read';

// Icons by name, so the tables read as the product defines them.
const iconName = (icon: LucideIcon) => icon.displayName;

// The navigation groups as the product defines them, in rail order: id, label key, icon, scopes.
const GROUP_TABLE: [string, string, string, string[]][] = [
  ['overview', 'groups.overview', 'PanelsTopLeft', ['monetization:revenue:read', PR]],
  [
    'supply',
    'groups.supply',
    'Network',
    [
      'monetization:network:read',
      'monetization:account:manage',
      'monetization:ad-unit:read',
      'monetization:placement:read',
      PM,
    ],
  ],
  [
    'distribution',
    'groups.distribution',
    'GitBranch',
    ['monetization:downline:read', 'monetization:agent:read', PR, PM],
  ],
  [
    'finance',
    'groups.finance',
    'BadgeDollarSign',
    [
      'monetization:settlement:read',
      'monetization:withdrawal:read',
      'monetization:withdrawal:create',
      'monetization:reconcile:read',
      PR,
      'platform:monetization:approve',
      PM,
    ],
  ],
  [
    'advertiser',
    'groups.advertiser',
    'Megaphone',
    [
      'monetization:campaign:read',
      'monetization:campaign:create',
      'monetization:creative:create',
      'monetization:recharge:create',
    ],
  ],
  [
    'platformOps',
    'groups.ops',
    'ShieldCheck',
    [
      'monetization:alert:read',
      'monetization:alert:configure',
      'monetization:ai-skill:act',
      'monetization:webhook:manage',
      PM,
    ],
  ],
];

// The navigation items in display order: group, path, label key, icon, scopes (null: none).
const ITEM_TABLE: [string, string, string, string, string[] | null][] = [
  ['overview', '/', 'items.dashboard', 'ChartColumn', null],
  ['overview', '/report', 'items.report', 'FileChartColumn', ['monetization:revenue:read', PR]],
  ['supply', '/networks', 'items.networks', 'Database', [PM]],
  ['supply', '/accounts', 'items.accounts', 'CreditCard', ['monetization:account:manage', PM]],
  ['supply', '/media-apps', 'items.mediaApps', 'AppWindow', ['monetization:ad-unit:read', PM]],
  ['supply', '/ad-spaces', 'items.adSpaces', 'Rows3', ['monetization:ad-unit:read', PM]],
  ['supply', '/ad-units', 'items.adUnits', 'Network', ['monetization:ad-unit:read', PM]],
  ['supply', '/settings', 'items.settings', 'Settings', [PM]],
  ['supply', '/mediation', 'items.mediation', 'TrendingUp', ['monetization:placement:read', PM]],
  ['distribution', '/downline', 'items.downline', 'Landmark', ['monetization:downline:read', PR]],
  [
    'distribution',
    '/agent-relations',
    'items.agentRelations',
    'GitBranch',
    ['monetization:agent:read', 'monetization:downline:read', PM],
  ],
  [
    'distribution',
    '/commission-rules',
    'items.commissionRules',
    'Percent',
    ['monetization:downline:read', PM],
  ],
  ['finance', '/settlements', 'items.settlements', 'BadgeDollarSign', ['monetization:settlement:read', PR]],
  [
    'finance',
    '/withdrawal',
    'items.withdrawal',
    'Landmark',
    ['monetization:withdrawal:read', 'monetization:withdrawal:create', 'platform:monetization:approve'],
  ],
  ['finance', '/reconcile', 'items.reconcile', 'FileChartColumn', ['monetization:reconcile:read', PM]],
  [
    'advertiser',
    '/campaigns',
    'items.campaigns',
    'Megaphone',
    ['monetization:campaign:read', 'monetization:campaign:create'],
  ],
  ['advertiser', '/creatives', 'items.creatives', 'Palette', ['monetization:creative:create']],
  ['advertiser', '/prepay', 'items.prepay', 'Receipt', ['monetization:recharge:create']],
  [
    'platformOps',
    '/alerts',
    'items.alerts',
    'BellRing',
    ['monetization:alert:read', 'monetization:alert:configure'],
  ],
  ['platformOps', '/ai-copilot', 'items.aiCopilot', 'Bot', [PM, 'monetization:ai-skill:act']],
  [
    'platformOps',
    '/yield-proposals',
    'items.yieldProposals',
    'TrendingUp',
    [PM, 'monetization:ai-skill:act'],
  ],
  ['platformOps', '/open-api', 'items.openApi', 'FileKey', [PM, 'monetization:webhook:manage']],
  ['platformOps', '/audit-trail', 'items.auditTrail', 'ShieldCheck', [PM]],
];

const ALL: RoleView[] = ['platform', 'agent', 'merchant', 'advertiser'];

// The route table in its own order: path, title, role views.
const ROUTE_TABLE: [string, string, RoleView[]][] = [
  ['/', '首页', ALL],
  ['/report', '报表', ['platform', 'agent', 'merchant']],
  ['/networks', '广告源库', ['platform']],
  ['/accounts', '授权账户', ['platform', 'merchant']],
  ['/media-apps', '应用管理', ['platform', 'merchant']],
  ['/ad-spaces', '广告管理', ['platform', 'merchant']],
  ['/ad-units', '广告位', ['platform', 'merchant']],
  ['/downline', '下游伙伴', ['platform', 'agent']],
  ['/agent-relations', '代理关系', ['platform', 'agent']],
  ['/commission-rules', '分成规则', ['platform', 'agent']],
  ['/settlements', '结算单', ['platform', 'agent', 'merchant']],
  ['/withdrawal', '提现', ['platform', 'agent', 'merchant']],
  ['/reconcile', '收益对账', ['platform', 'merchant']],
  ['/alerts', '预警', ['platform', 'agent', 'merchant']],
  ['/settings', '授权设置', ['platform']],
  ['/campaigns', '广告活动', ['advertiser', 'platform']],
  ['/creatives', '素材', ['advertiser', 'platform']],
  ['/prepay', '预充值', ['advertiser', 'platform']],
  ['/mediation', '收益排序', ['platform']],
  ['/open-api', '接口与通知', ['platform']],
  ['/ai-copilot', 'AI 助手', ['platform']],
  ['/audit-trail', '操作记录', ['platform']],
  ['/yield-proposals', '收益优化建议', ['platform']],
];

function rowAt(path: string): ConsolePageRow {
  const rows = CONSOLE_PAGES.filter((row) => row.path === path);
  expect(rows, `rows for ${path}`).toHaveLength(1);
  return rows[0]!;
}

describe('the page registry', () => {
  it('holds exactly the routes of the route table, each once, home first', () => {
    expect(CONSOLE_PAGES.map((row) => row.path).sort()).toEqual(ROUTE_TABLE.map(([path]) => path).sort());
    expect(CONSOLE_PAGES[0]?.path).toBe('/');
  });

  it.each(ROUTE_TABLE)('route %s: title %s, views %j', (path, label, views) => {
    const row = rowAt(path);
    expect(row.label).toBe(label);
    expect([...row.views].sort()).toEqual([...views].sort());
  });

  it.each(ITEM_TABLE)('%s item %s: label key %s, icon and scopes', (group, path, labelKey, icon, scopes) => {
    const row = rowAt(path);
    expect(row.group).toBe(group);
    expect(row.labelKey).toBe(labelKey);
    expect(iconName(row.icon)).toBe(icon);
    expect(row.requiredScopes ?? null).toEqual(scopes);
  });

  it('lists the groups in rail order with their label keys, icons and scopes', () => {
    expect(CONSOLE_GROUPS.map((g) => [g.id, g.labelKey, iconName(g.icon), g.requiredScopes])).toEqual(
      GROUP_TABLE,
    );
  });
});

describe('what is worked out from the registry', () => {
  it('the rail and flyouts follow the navigation table in display order', () => {
    expect(NAV_GROUPS.map((g) => [g.id, g.labelKey, iconName(g.icon), g.requiredScopes])).toEqual(
      GROUP_TABLE,
    );
    const items = NAV_GROUPS.flatMap((g) =>
      g.items.map((item) => [
        g.id,
        item.path,
        item.labelKey,
        iconName(item.icon),
        item.requiredScopes ?? null,
      ]),
    );
    expect(items).toEqual(ITEM_TABLE);
  });

  it('role routes carry every route with its title and views', () => {
    const byPath = new Map(ROLE_ROUTES.map((route) => [route.path, route]));
    expect(ROLE_ROUTES).toHaveLength(ROUTE_TABLE.length);
    for (const [path, label, views] of ROUTE_TABLE) {
      expect(byPath.get(path)).toMatchObject({ path, label });
      expect([...(byPath.get(path)?.views ?? [])].sort()).toEqual([...views].sort());
    }
  });

  it('the router lists every route below "/" by its relative path', () => {
    expect([...CONSOLE_PATHS].sort()).toEqual(
      ROUTE_TABLE.filter(([path]) => path !== '/')
        .map(([path]) => path.slice(1))
        .sort(),
    );
  });

  it('a group without pages is left out of the rail, and a new row lands in its group', () => {
    const extra: ConsolePageRow = {
      path: '/extra',
      labelKey: 'items.extra',
      label: '额外',
      group: 'overview',
      icon: CONSOLE_PAGES[0]!.icon,
      views: ['platform'],
    };
    const onlyOverview = CONSOLE_PAGES.filter((row) => row.group === 'overview');
    const groups = navGroupsOf(CONSOLE_GROUPS, [...onlyOverview, extra]);
    expect(groups.map((g) => g.id)).toEqual(['overview']);
    expect(groups[0]?.items.map((item) => item.path)).toEqual(['/', '/report', '/extra']);
    expect(roleRoutesOf([extra])).toEqual([{ path: '/extra', label: '额外', views: ['platform'] }]);
  });
});

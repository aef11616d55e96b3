import {
  AppWindow,
  BadgeDollarSign,
  BellRing,
  Bot,
  ChartColumn,
  CreditCard,
  Database,
  FileChartColumn,
  FileKey,
  GitBranch,
  Landmark,
  Megaphone,
  Network,
  Palette,
  PanelsTopLeft,
  Percent,
  Receipt,
  Rows3,
  Settings,
  ShieldCheck,
  TrendingUp,
  type LucideIcon,
} from 'lucide-react';
import type { RoleView } from './access';

export interface NavItem {
  path: string;
  labelKey: string;
  icon: LucideIcon;
  requiredScopes?: readonly string[];
}

export interface NavGroup {
  id: string;
  labelKey: string;
  icon: LucideIcon;
  requiredScopes: readonly string[];
  items: readonly NavItem[];
}

const PLATFORM_MANAGE = 'platform:monetization:manage';
const PLATFORM_READ = 'platform:monetization:read';

export const NAV_GROUPS: readonly NavGroup[] = [
  {
    id: 'overview',
    labelKey: 'groups.overview',
    icon: PanelsTopLeft,
    requiredScopes: ['monetization:revenue:read', PLATFORM_READ],
    items: [
      { path: '/', labelKey: 'items.dashboard', icon: ChartColumn },
      {
        path: '/report',
        labelKey: 'items.report',
        icon: FileChartColumn,
        requiredScopes: ['monetization:revenue:read', PLATFORM_READ],
      },
    ],
  },
  {
    id: 'supply',
    labelKey: 'groups.supply',
    icon: Network,
    requiredScopes: [
      'monetization:network:read',
      'monetization:account:manage',
      'monetization:ad-unit:read',
      'monetization:placement:read',
      PLATFORM_MANAGE,
    ],
    items: [
      { path: '/networks', labelKey: 'items.networks', icon: Database, requiredScopes: [PLATFORM_MANAGE] },
      {
        path: '/accounts',
        labelKey: 'items.accounts',
        icon: CreditCard,
        requiredScopes: ['monetization:account:manage', PLATFORM_MANAGE],
      },
      {
        path: '/media-apps',
        labelKey: 'items.mediaApps',
        icon: AppWindow,
        requiredScopes: ['monetization:ad-unit:read', PLATFORM_MANAGE],
      },
      {
        path: '/ad-spaces',
        labelKey: 'items.adSpaces',
        icon: Rows3,
        requiredScopes: ['monetization:ad-unit:read', PLATFORM_MANAGE],
      },
      {
        path: '/ad-units',
        labelKey: 'items.adUnits',
        icon: Network,
        requiredScopes: ['monetization:ad-unit:read', PLATFORM_MANAGE],
      },
      { path: '/settings', labelKey: 'items.settings', icon: Settings, requiredScopes: [PLATFORM_MANAGE] },
      {
        path: '/mediation',
        labelKey: 'items.mediation',
        icon: TrendingUp,
        requiredScopes: ['monetization:placement:read', PLATFORM_MANAGE],
      },
    ],
  },
  {
    id: 'distribution',
    labelKey: 'groups.distribution',
    icon: GitBranch,
    requiredScopes: ['monetization:downline:read', 'monetization:agent:read', PLATFORM_READ, PLATFORM_MANAGE],
    items: [
      {
        path: '/downline',
        labelKey: 'items.downline',
        icon: Landmark,
        requiredScopes: ['monetization:downline:read', PLATFORM_READ],
      },
      {
        path: '/agent-relations',
        labelKey: 'items.agentRelations',
        icon: GitBranch,
        requiredScopes: ['monetization:agent:read', 'monetization:downline:read', PLATFORM_MANAGE],
      },
      {
        path: '/commission-rules',
        labelKey: 'items.commissionRules',
        icon: Percent,
        requiredScopes: ['monetization:downline:read', PLATFORM_MANAGE],
      },
    ],
  },
  {
    id: 'finance',
    labelKey: 'groups.finance',
    icon: BadgeDollarSign,
    requiredScopes: [
      'monetization:settlement:read',
      'monetization:withdrawal:read',
      'monetization:withdrawal:create',
      'monetization:reconcile:read',
      PLATFORM_READ,
      'platform:monetization:approve',
      PLATFORM_MANAGE,
    ],
    items: [
      {
        path: '/settlements',
        labelKey: 'items.settlements',
        icon: BadgeDollarSign,
        requiredScopes: ['monetization:settlement:read', PLATFORM_READ],
      },
      {
        path: '/withdrawal',
        labelKey: 'items.withdrawal',
        icon: Landmark,
        requiredScopes: [
          'monetization:withdrawal:read',
          'monetization:withdrawal:create',
          'platform:monetization:approve',
        ],
      },
      {
        path: '/reconcile',
        labelKey: 'items.reconcile',
        icon: FileChartColumn,
        requiredScopes: ['monetization:reconcile:read', PLATFORM_MANAGE],
      },
    ],
  },
  {
    id: 'advertiser',
    labelKey: 'groups.advertiser',
    icon: Megaphone,
    requiredScopes: [
      'monetization:campaign:read',
      'monetization:campaign:create',
      'monetization:creative:create',
      'monetization:recharge:create',
    ],
    items: [
      {
        path: '/campaigns',
        labelKey: 'items.campaigns',
        icon: Megaphone,
        requiredScopes: ['monetization:campaign:read', 'monetization:campaign:create'],
      },
      {
        path: '/creatives',
        labelKey: 'items.creatives',
        icon: Palette,
        requiredScopes: ['monetization:creative:create'],
      },
      {
        path: '/prepay',
        labelKey: 'items.prepay',
        icon: Receipt,
        requiredScopes: ['monetization:recharge:create'],
      },
    ],
  },
  {
    id: 'platformOps',
    labelKey: 'groups.ops',
    icon: ShieldCheck,
    requiredScopes: [
      'monetization:alert:read',
      'monetization:alert:configure',
      'monetization:ai-skill:act',
      'monetization:webhook:manage',
      PLATFORM_MANAGE,
    ],
    items: [
      {
        path: '/alerts',
        labelKey: 'items.alerts',
        icon: BellRing,
        requiredScopes: ['monetization:alert:read', 'monetization:alert:configure'],
      },
      {
        path: '/ai-copilot',
        labelKey: 'items.aiCopilot',
        icon: Bot,
        requiredScopes: [PLATFORM_MANAGE, 'monetization:ai-skill:act'],
      },
      {
        path: '/yield-proposals',
        labelKey: 'items.yieldProposals',
        icon: TrendingUp,
        requiredScopes: [PLATFORM_MANAGE, 'monetization:ai-skill:act'],
      },
      {
        path: '/open-api',
        labelKey: 'items.openApi',
        icon: FileKey,
        requiredScopes: [PLATFORM_MANAGE, 'monetization:webhook:manage'],
      },
      {
        path: '/audit-trail',
        labelKey: 'items.auditTrail',
        icon: ShieldCheck,
        requiredScopes: [PLATFORM_MANAGE],
      },
    ],
  },
];

export interface RoleRoute {
  path: string;
  label: string;
  views: readonly RoleView[];
}

const ALL: readonly RoleView[] = ['platform', 'agent', 'merchant', 'advertiser'];

export const ROLE_ROUTES: readonly RoleRoute[] = [
  { path: '/', label: '首页', views: ALL },
  { path: '/report', label: '报表', views: ['platform', 'agent', 'merchant'] },
  { path: '/networks', label: '广告源库', views: ['platform'] },
  { path: '/accounts', label: '授权账户', views: ['platform', 'merchant'] },
  { path: '/media-apps', label: '应用管理', views: ['platform', 'merchant'] },
  { path: '/ad-spaces', label: '广告管理', views: ['platform', 'merchant'] },
  { path: '/ad-units', label: '广告位', views: ['platform', 'merchant'] },
  { path: '/downline', label: '下游伙伴', views: ['platform', 'agent'] },
  { path: '/agent-relations', label: '代理关系', views: ['platform', 'agent'] },
  { path: '/commission-rules', label: '分成规则', views: ['platform', 'agent'] },
  { path: '/settlements', label: '结算单', views: ['platform', 'agent', 'merchant'] },
  { path: '/withdrawal', label: '提现', views: ['platform', 'agent', 'merchant'] },
  { path: '/reconcile', label: '收益对账', views: ['platform', 'merchant'] },
  { path: '/alerts', label: '预警', views: ['platform', 'agent', 'merchant'] },
  { path: '/settings', label: '授权设置', views: ['platform'] },
  { path: '/campaigns', label: '广告活动', views: ['advertiser', 'platform'] },
  { path: '/creatives', label: '素材', views: ['advertiser', 'platform'] },
  { path: '/prepay', label: '预充值', views: ['advertiser', 'platform'] },
  { path: '/mediation', label: '收益排序', views: ['platform'] },
  { path: '/open-api', label: '接口与通知', views: ['platform'] },
  { path: '/ai-copilot', label: 'AI 助手', views: ['platform'] },
  { path: '/audit-trail', label: '操作记录', views: ['platform'] },
  { path: '/yield-proposals', label: '收益优化建议', views: ['platform'] },
];

function allowed(
  required: readonly string[] | undefined,
  hasAnyScope: (...scopes: string[]) => boolean,
): boolean {
  return !required || required.length === 0 || hasAnyScope(...required);
}

export function filterNavByScopes(
  groups: readonly NavGroup[],
  hasAnyScope: (...scopes: string[]) => boolean,
): NavGroup[] {
  return groups
    .filter((group) => allowed(group.requiredScopes, hasAnyScope))
    .map((group) => ({
      ...group,
      items: group.items.filter((item) => allowed(item.requiredScopes, hasAnyScope)),
    }))
    .filter((group) => group.items.length > 0);
}

/** The route a role view sees at a path: its exact route when open to the view, else its home. */
export function resolveRoleRoute(view: RoleView, path: string): RoleRoute {
  const open = ROLE_ROUTES.filter((route) => route.views.includes(view));
  return open.find((route) => route.path === path) ?? open[0]!;
}

// The one list of console pages. Routes, the rail and its flyouts, the role routes and the page
// shell's lazy pages are all worked out from these rows; adding a page is one row and its folder.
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
import type { ComponentType } from 'react';
import type { RoleView } from '../app/access/access';
import type { ConsolePageProps } from './pageContract';

export type NavGroupId = 'overview' | 'supply' | 'distribution' | 'finance' | 'advertiser' | 'platformOps';

export interface ConsoleGroupRow {
  id: NavGroupId;
  /** Key in the "nav" namespace. */
  labelKey: string;
  icon: LucideIcon;
  /** The group shows when the user holds any of these. */
  requiredScopes: readonly string[];
}

export type ConsolePageModule = { default: ComponentType<ConsolePageProps> };

/**
 * Something a page can be asked to do from outside (the command palette): the page opens at
 * `?action=<id>` and starts it, as if its own button had been pressed.
 */
export interface ConsolePageAction {
  id: string;
  label: string;
  labelEn: string;
  /** Besides the page's own access: the action shows when the user holds any of these. */
  requiredScopes?: readonly string[];
}

export interface ConsolePageRow {
  /** The route, also the navigation item's target. */
  path: string;
  /** Key in the "nav" namespace. */
  labelKey: string;
  /** The page title. */
  label: string;
  group: NavGroupId;
  icon: LucideIcon;
  /** The navigation item shows when the user holds any of these; absent means always. */
  requiredScopes?: readonly string[];
  /** Role views that open this page; the others see their home page at this path. */
  views: readonly RoleView[];
  /** The page's own chunk; absent while the page is not built. */
  load?: () => Promise<ConsolePageModule>;
  /** What the page can be asked to start from the command palette. */
  actions?: readonly ConsolePageAction[];
}

const PLATFORM_MANAGE = 'platform:monetization:manage';
const PLATFORM_READ = 'platform:monetization:read';
const PLATFORM_APPROVE = 'platform:monetization:approve';

const ALL_VIEWS: readonly RoleView[] = ['platform', 'agent', 'merchant', 'advertiser'];

/** Navigation groups in rail order. */
export const CONSOLE_GROUPS: readonly ConsoleGroupRow[] = [
  {
    id: 'overview',
    labelKey: 'groups.overview',
    icon: PanelsTopLeft,
    requiredScopes: ['monetization:revenue:read', PLATFORM_READ],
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
  },
  {
    id: 'distribution',
    labelKey: 'groups.distribution',
    icon: GitBranch,
    requiredScopes: ['monetization:downline:read', 'monetization:agent:read', PLATFORM_READ, PLATFORM_MANAGE],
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
      PLATFORM_APPROVE,
      PLATFORM_MANAGE,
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
  },
];

/**
 * Console pages in navigation order (group by group, each group's items in flyout order). The home
 * page comes first: a path that a role view does not open shows the first row open to it.
 */
export const CONSOLE_PAGES: readonly ConsolePageRow[] = [
  {
    path: '/',
    labelKey: 'items.dashboard',
    label: '首页',
    group: 'overview',
    icon: ChartColumn,
    views: ALL_VIEWS,
    load: () => import('./dashboard/DashboardPage'),
  },
  {
    path: '/report',
    labelKey: 'items.report',
    label: '报表',
    group: 'overview',
    icon: FileChartColumn,
    requiredScopes: ['monetization:revenue:read', PLATFORM_READ],
    views: ['platform', 'agent', 'merchant'],
    load: () => import('./reports/ReportPage'),
  },
  {
    path: '/networks',
    labelKey: 'items.networks',
    label: '广告源库',
    group: 'supply',
    icon: Database,
    requiredScopes: [PLATFORM_MANAGE],
    views: ['platform'],
    load: () => import('./supply/NetworksPage'),
  },
  {
    path: '/accounts',
    labelKey: 'items.accounts',
    label: '授权账户',
    group: 'supply',
    icon: CreditCard,
    requiredScopes: ['monetization:account:manage', PLATFORM_MANAGE],
    views: ['platform', 'merchant'],
    load: () => import('./supply/AccountsPage'),
  },
  {
    path: '/media-apps',
    labelKey: 'items.mediaApps',
    label: '应用管理',
    group: 'supply',
    icon: AppWindow,
    requiredScopes: ['monetization:ad-unit:read', PLATFORM_MANAGE],
    views: ['platform', 'merchant'],
    load: () => import('./inventory/MediaAppsPage'),
  },
  {
    path: '/ad-spaces',
    labelKey: 'items.adSpaces',
    label: '广告管理',
    group: 'supply',
    icon: Rows3,
    requiredScopes: ['monetization:ad-unit:read', PLATFORM_MANAGE],
    views: ['platform', 'merchant'],
    load: () => import('./inventory/AdSpacesPage'),
  },
  {
    path: '/ad-units',
    labelKey: 'items.adUnits',
    label: '广告位',
    group: 'supply',
    icon: Network,
    requiredScopes: ['monetization:ad-unit:read', PLATFORM_MANAGE],
    views: ['platform', 'merchant'],
    load: () => import('./inventory/AdUnitsPage'),
  },
  {
    path: '/settings',
    labelKey: 'items.settings',
    label: '授权设置',
    group: 'supply',
    icon: Settings,
    requiredScopes: [PLATFORM_MANAGE],
    views: ['platform'],
    load: () => import('./supply/SettingsPage'),
  },
  {
    path: '/mediation',
    labelKey: 'items.mediation',
    label: '收益排序',
    group: 'supply',
    icon: TrendingUp,
    requiredScopes: ['monetization:placement:read', PLATFORM_MANAGE],
    views: ['platform'],
    load: () => import('./mediation/MediationPage'),
  },
  {
    path: '/downline',
    labelKey: 'items.downline',
    label: '下游伙伴',
    group: 'distribution',
    icon: Landmark,
    requiredScopes: ['monetization:downline:read', PLATFORM_READ],
    views: ['platform', 'agent'],
    load: () => import('./distribution/DownlinePage'),
  },
  {
    path: '/agent-relations',
    labelKey: 'items.agentRelations',
    label: '代理关系',
    group: 'distribution',
    icon: GitBranch,
    requiredScopes: ['monetization:agent:read', 'monetization:downline:read', PLATFORM_MANAGE],
    views: ['platform', 'agent'],
    load: () => import('./distribution/AgentRelationsPage'),
  },
  {
    path: '/commission-rules',
    labelKey: 'items.commissionRules',
    label: '分成规则',
    group: 'distribution',
    icon: Percent,
    requiredScopes: ['monetization:downline:read', PLATFORM_MANAGE],
    views: ['platform', 'agent'],
    load: () => import('./distribution/CommissionRulesPage'),
  },
  {
    path: '/settlements',
    labelKey: 'items.settlements',
    label: '结算单',
    group: 'finance',
    icon: BadgeDollarSign,
    requiredScopes: ['monetization:settlement:read', PLATFORM_READ],
    views: ['platform', 'agent', 'merchant'],
    load: () => import('./finance/SettlementsPage'),
  },
  {
    path: '/withdrawal',
    labelKey: 'items.withdrawal',
    label: '提现',
    group: 'finance',
    icon: Landmark,
    requiredScopes: ['monetization:withdrawal:read', 'monetization:withdrawal:create', PLATFORM_APPROVE],
    views: ['platform', 'agent', 'merchant'],
    load: () => import('./finance/WithdrawalPage'),
    actions: [
      {
        id: 'request-withdrawal',
        label: '申请提现',
        labelEn: 'Request a withdrawal',
        requiredScopes: ['monetization:withdrawal:create'],
      },
    ],
  },
  {
    path: '/reconcile',
    labelKey: 'items.reconcile',
    label: '收益对账',
    group: 'finance',
    icon: FileChartColumn,
    requiredScopes: ['monetization:reconcile:read', PLATFORM_MANAGE],
    views: ['platform', 'merchant'],
    load: () => import('./finance/ReconcilePage'),
  },
  {
    path: '/campaigns',
    labelKey: 'items.campaigns',
    label: '广告活动',
    group: 'advertiser',
    icon: Megaphone,
    requiredScopes: ['monetization:campaign:read', 'monetization:campaign:create'],
    views: ['advertiser', 'platform'],
    load: () => import('./advertiser/CampaignsPage'),
  },
  {
    path: '/creatives',
    labelKey: 'items.creatives',
    label: '素材',
    group: 'advertiser',
    icon: Palette,
    requiredScopes: ['monetization:creative:create'],
    views: ['advertiser', 'platform'],
    load: () => import('./advertiser/CreativesPage'),
  },
  {
    path: '/prepay',
    labelKey: 'items.prepay',
    label: '预充值',
    group: 'advertiser',
    icon: Receipt,
    requiredScopes: ['monetization:recharge:create'],
    views: ['advertiser', 'platform'],
    load: () => import('./advertiser/PrepayPage'),
  },
  {
    path: '/alerts',
    labelKey: 'items.alerts',
    label: '预警',
    group: 'platformOps',
    icon: BellRing,
    requiredScopes: ['monetization:alert:read', 'monetization:alert:configure'],
    views: ['platform', 'agent', 'merchant'],
    load: () => import('./alerts/AlertsPage'),
    actions: [
      {
        id: 'new-alert-rule',
        label: '新建预警规则',
        labelEn: 'New alert rule',
        requiredScopes: ['monetization:alert:configure'],
      },
    ],
  },
  {
    path: '/ai-copilot',
    labelKey: 'items.aiCopilot',
    label: 'AI 助手',
    group: 'platformOps',
    icon: Bot,
    requiredScopes: [PLATFORM_MANAGE, 'monetization:ai-skill:act'],
    views: ['platform'],
    load: () => import('./ai/CopilotPage'),
  },
  {
    path: '/yield-proposals',
    labelKey: 'items.yieldProposals',
    label: '收益优化建议',
    group: 'platformOps',
    icon: TrendingUp,
    requiredScopes: [PLATFORM_MANAGE, 'monetization:ai-skill:act'],
    views: ['platform'],
    load: () => import('./ai/YieldPage'),
  },
  {
    path: '/open-api',
    labelKey: 'items.openApi',
    label: '接口与通知',
    group: 'platformOps',
    icon: FileKey,
    requiredScopes: [PLATFORM_MANAGE, 'monetization:webhook:manage'],
    views: ['platform'],
    load: () => import('./openApi/OpenApiPage'),
  },
  {
    path: '/audit-trail',
    labelKey: 'items.auditTrail',
    label: '操作记录',
    group: 'platformOps',
    icon: ShieldCheck,
    requiredScopes: [PLATFORM_MANAGE],
    views: ['platform'],
    load: () => import('./audit/AuditPage'),
  },
];

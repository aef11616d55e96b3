// The home page's figures, computed from one report and four lists. Pure: no fetching, no DOM.
import type { RoleView } from '../../app/access/access';
import { resolveRoleRoute } from '../../app/access/navigation';
import { formatMoneyFigure, formatPeriod, numberOf, type Tone } from '../../app/blocks';
import {
  campaignTotalSpend,
  normalizeAdvertiserBalance,
  normalizePayeeBalance,
  normalizeReportResult,
  rowCountOf,
  type NormalizedReport,
} from '../api/normalize';
import type { AdvertiserBalance, Campaign, PayeeBalance, ReportResult, Withdrawal } from '../api/types';
import { displayLocale, type UiLanguage } from '../../app/i18n/language';
import { nonBlank } from '../shared/fieldText';

export interface DashboardInput {
  view: RoleView;
  report: ReportResult | null | undefined;
  balances: readonly PayeeBalance[];
  withdrawals: readonly Withdrawal[];
  advertiserBalances: readonly AdvertiserBalance[];
  campaigns: readonly Campaign[];
}

export interface DashboardCommand {
  roleLabel: string;
  basis: string;
  currency: string;
  /** The days the figures cover, as the server names them; null when it names none. */
  period: { from: string; to: string } | null;
  freshness: string;
  scope: string;
}

export interface DashboardKpi {
  label: string;
  value: string;
  delta: string;
  tone: Tone;
}

export interface FlowStage {
  label: string;
  value: string;
  rate: string;
  exceptions: 0 | 1;
  tone: Tone;
}

export interface QueueItem {
  severity: Tone;
  label: string;
  object: string;
  impact: string;
  action: string;
  /** The page the action opens for this view; absent when none of its pages is open to the view. */
  to?: string;
}

export interface FinancialItem {
  label: string;
  value: string;
  hint: string;
}

export interface MixRow {
  id: string;
  cells: [string, string, string, string];
  tone: Tone;
}

export interface DashboardModel {
  command: DashboardCommand;
  kpis: DashboardKpi[];
  flow: { title: string; stages: FlowStage[] };
  queue: QueueItem[];
  financial: FinancialItem[];
  mix: {
    title: string;
    columns: [string, string, string, string];
    rows: MixRow[];
    /** How many rows the server has for the period; `rows` holds the first of them. */
    total: number;
    /** The column whose cells are status words (drawn as labels), if any. */
    statusColumn?: number;
  };
  opportunities: { label: string; detail: string; action: string; to?: string }[];
  confidence: { label: string; value: string; tone: Tone }[];
  /** The command bar's actions menu: refresh, and the pages open to the view. */
  menu: { key: 'refresh' | 'report' | 'alerts'; label: string; to?: string }[];
}

// Where each action of the cockpit leads, in order of preference: the first page open to the view.
const ACTION_PAGES: Record<string, readonly string[]> = {
  'Approve payout': ['/withdrawal'],
  Review: ['/ad-units', '/report'],
  'Open report': ['/report'],
  'Review alerts': ['/alerts'],
  Recharge: ['/prepay'],
  'View campaign': ['/campaigns'],
  'Open settlement': ['/settlements'],
  'Open balance': ['/withdrawal'],
};

/** The page an action of the cockpit opens for `view`, or undefined when none is open to it. */
export function actionPage(action: string, view: RoleView): string | undefined {
  return (ACTION_PAGES[action] ?? []).find((path) => resolveRoleRoute(view, path).path === path);
}

function withDestinations(model: Omit<DashboardModel, 'menu'>, view: RoleView): DashboardModel {
  const report = actionPage('Open report', view);
  const alerts = actionPage('Review alerts', view);
  return {
    ...model,
    queue: model.queue.map((item) => ({ ...item, to: actionPage(item.action, view) })),
    opportunities: model.opportunities.map((item) => ({ ...item, to: actionPage(item.action, view) })),
    menu: [
      { key: 'refresh', label: 'Refresh data' },
      ...(report ? [{ key: 'report' as const, label: 'Open report', to: report }] : []),
      ...(alerts ? [{ key: 'alerts' as const, label: 'Review alerts', to: alerts }] : []),
    ],
  };
}

// ---- number texts ----

export function ratioText(part: number, whole: number): string {
  return whole <= 0 ? '0.0%' : `${((part / whole) * 100).toFixed(1)}%`;
}

export function countText(value: number): string {
  return value.toLocaleString(displayLocale(), { maximumFractionDigits: 0 });
}

// ---- the model ----

const ROLE_LABEL: Record<RoleView, string> = {
  platform: 'Platform cockpit',
  agent: 'Agent cockpit',
  advertiser: 'Advertiser cockpit',
  merchant: 'Merchant cockpit',
};

const SCOPE: Record<RoleView, string> = {
  platform: 'All monetization',
  agent: 'Subtree',
  advertiser: 'Own campaigns',
  merchant: 'Own inventory',
};

interface Sums {
  requests: number;
  fills: number;
  impressions: number;
  clicks: number;
  gross: number;
  net: number;
  margin: number;
  /** What the agent earns on its merchants (its override). */
  agentOverride: number;
  /** What an advertiser paid for its delivery in the period. */
  spend: number;
  ecpm: number;
}

/**
 * The period's figures: the server's totals over every row (the top list the page draws holds only 20),
 * else, from a server without totals, the sums of the rows it sent.
 */
function sumsOf(report: NormalizedReport): Sums {
  const totals = report.totals;
  const sum = (key: string) =>
    totals ? numberOf(totals[key]) : report.rows.reduce((total, row) => total + numberOf(row[key]), 0);
  const impressions = sum('quantity_show');
  const net = sum('fee_received');
  return {
    requests: sum('quantity_request'),
    fills: sum('quantity_fill'),
    impressions,
    clicks: sum('quantity_click'),
    gross: sum('gross_revenue'),
    net,
    margin: sum('platform_margin'),
    agentOverride: sum('agent_override'),
    spend: sum('spend'),
    ecpm: impressions > 0 ? (net / impressions) * 1000 : 0,
  };
}

function currencyOf(input: DashboardInput): string {
  const advertiser = nonBlank(input.advertiserBalances[0]?.currency);
  if (input.view === 'advertiser') return advertiser ?? 'USD';
  return nonBlank(input.balances[0]?.currency) ?? advertiser ?? 'USD';
}

function commandOf(input: DashboardInput, report: NormalizedReport, currency: string): DashboardCommand {
  const { from, to } = report.query.dateRange;
  return {
    roleLabel: ROLE_LABEL[input.view],
    // A word of the page (the query's code read 'estimated' on an English screen).
    basis: report.query.revenueBasis === 'settled' ? 'Settled' : 'Estimated',
    currency,
    period: from !== undefined && to !== undefined ? { from, to } : null,
    freshness: 'Synced just now',
    scope: SCOPE[input.view],
  };
}

/** The days of the figures in the screen's language, as the kit's time cells write them. */
export function periodText(period: DashboardCommand['period'], language: UiLanguage): string | undefined {
  if (!period) return undefined;
  return formatPeriod(period.from, period.to, language);
}

export function buildDashboardModel(input: DashboardInput): DashboardModel {
  const report = normalizeReportResult(input.report);
  const currency = currencyOf(input);
  const command = commandOf(input, report, currency);
  const sums = sumsOf(report);
  return withDestinations(
    input.view === 'advertiser'
      ? advertiserModel(input, command, sums)
      : supplyModel(input, report, command, sums),
    input.view,
  );
}

function advertiserModel(
  input: DashboardInput,
  command: DashboardCommand,
  sums: Sums,
): Omit<DashboardModel, 'menu'> {
  const money = (value: number) => formatMoneyFigure(value, command.currency);
  const wallet = input.advertiserBalances[0]
    ? normalizeAdvertiserBalance(input.advertiserBalances[0])
    : { currency: 'USD', available: 0, spentTotal: 0 };
  const campaigns = input.campaigns;
  // The campaigns' own spend counts from their start; the header's window is the report's.
  const lifetime =
    campaigns.length > 0
      ? campaigns.reduce((total, campaign) => total + campaignTotalSpend(campaign), 0)
      : wallet.spentTotal;
  const today = campaigns.reduce((total, campaign) => total + numberOf(campaign.today_spend), 0);
  const funded = wallet.available > 0;
  const active = campaigns.filter((campaign) => campaign.status === 'active').length;
  const { impressions, clicks, spend } = sums;
  // What the advertiser paid per thousand impressions (it has no publisher revenue to divide).
  const ecpm = impressions > 0 ? (spend / impressions) * 1000 : 0;

  return {
    command,
    kpis: [
      {
        label: 'Spend',
        value: money(spend),
        delta: 'in period',
        tone: spend > 0 ? 'good' : 'warning',
      },
      {
        label: 'Prepaid balance',
        value: money(wallet.available),
        delta: 'available',
        tone: funded ? 'good' : 'danger',
      },
      {
        label: 'Impressions',
        value: countText(impressions),
        delta: 'delivery',
        tone: impressions > 0 ? 'good' : 'warning',
      },
      { label: 'Clicks', value: countText(clicks), delta: 'traffic', tone: clicks > 0 ? 'good' : 'neutral' },
      {
        label: 'CTR',
        value: ratioText(clicks, impressions),
        delta: 'click / impression',
        tone: clicks > 0 ? 'good' : 'warning',
      },
      { label: 'Avg eCPM', value: money(ecpm), delta: 'delivery cost', tone: 'neutral' },
      {
        label: 'Active campaigns',
        value: String(active),
        delta: `${campaigns.length} campaigns tracked`,
        tone: active > 0 ? 'good' : 'warning',
      },
    ],
    flow: {
      title: 'Delivery flow',
      stages: [
        {
          label: 'Budget',
          value: money(wallet.available),
          rate: 'funded',
          exceptions: funded ? 0 : 1,
          tone: funded ? 'good' : 'danger',
        },
        {
          label: 'Spend',
          value: money(spend),
          rate: 'active',
          exceptions: 0,
          tone: spend > 0 ? 'good' : 'warning',
        },
        {
          label: 'Impressions',
          value: countText(impressions),
          rate: 'served',
          exceptions: impressions <= 0 ? 1 : 0,
          tone: impressions > 0 ? 'good' : 'warning',
        },
        {
          label: 'Clicks',
          value: countText(clicks),
          rate: ratioText(clicks, impressions),
          exceptions: 0,
          tone: 'neutral',
        },
        { label: 'Conversion', value: '--', rate: 'not connected', exceptions: 0, tone: 'neutral' },
      ],
    },
    queue: [
      {
        severity: funded ? 'good' : 'danger',
        label: 'Prepaid balance',
        object: 'Wallet',
        impact: `${money(wallet.available)} available`,
        action: 'Recharge',
      },
      {
        severity: active > 0 ? 'good' : 'warning',
        label: 'Campaign delivery',
        object: `${active} active`,
        impact: `${campaigns.length} campaigns tracked`,
        action: 'View campaign',
      },
    ],
    financial: [
      { label: 'Available', value: money(wallet.available), hint: 'prepaid wallet' },
      { label: 'Spent', value: money(lifetime), hint: 'lifetime direct spend' },
      { label: 'Today', value: money(today), hint: 'campaign spend' },
    ],
    mix: {
      title: 'Campaign mix',
      columns: ['Campaign', 'Total spend', 'Bid', 'Status'],
      total: campaigns.length,
      statusColumn: 3,
      rows: campaigns.map((campaign, index) => ({
        id: nonBlank(campaign.id) ?? String(index),
        cells: [
          nonBlank(campaign.name) ?? '--',
          money(campaignTotalSpend(campaign)),
          money(numberOf(campaign.bid)),
          nonBlank(campaign.status) ?? '--',
        ],
        tone: campaign.status === 'active' ? 'good' : 'warning',
      })),
    },
    opportunities: [
      {
        label: 'Review under-delivery',
        detail: 'Check campaigns with spend below daily budget.',
        action: 'View campaign',
      },
      {
        label: 'Protect delivery',
        detail: 'Recharge before prepaid balance blocks spend.',
        action: 'Recharge',
      },
    ],
    confidence: [
      { label: 'Campaign sync', value: 'Current', tone: 'good' },
      { label: 'Conversion data', value: 'Not connected', tone: 'neutral' },
      { label: 'Wallet state', value: funded ? 'Funded' : 'Needs funds', tone: funded ? 'good' : 'danger' },
    ],
  };
}

function rowText(row: Record<string, unknown>, ...keys: string[]): string | undefined {
  for (const key of keys) {
    const value = row[key];
    if (value !== undefined && value !== null && value !== '') return String(value);
  }
  return undefined;
}

/**
 * The agent's report is grouped by merchant, so its row count is the number of merchants with revenue
 * in the period (the server's count before the top-list limit). Rows of any other grouping name no
 * merchants and count none.
 */
export function activeMerchants(report: NormalizedReport): number {
  if (!report.query.groupByList.includes('downstream_merchant')) {
    const named = report.rows.map((row) => rowText(row, 'downstream_merchant'));
    return new Set(named.filter((name) => name !== undefined)).size;
  }
  return rowCountOf(report);
}

/** Below this share of requests filled, a row (an ad unit, a merchant) needs review. */
const FILL_TARGET = 0.9;

function rowFillIsLow(row: Record<string, unknown>): boolean {
  return numberOf(row.quantity_fill) < FILL_TARGET * numberOf(row.quantity_request);
}

/**
 * The report's rows filled below the target: a count of ad units (or merchants), never a yes/no. `cut`
 * when the server has more rows than it sent, so the count is of the rows shown.
 */
export function lowFillRows(report: NormalizedReport): { count: number; cut: boolean } {
  return {
    count: report.rows.filter(rowFillIsLow).length,
    cut: rowCountOf(report) > report.rows.length,
  };
}

/** What all payees have pending in `currency` (balances in other currencies are not added in). */
export function payeesPending(balances: readonly PayeeBalance[], currency: string): number {
  return balances
    .map(normalizePayeeBalance)
    .filter((figures) => (figures.currency ?? 'USD') === currency)
    .reduce((total, figures) => total + figures.pending, 0);
}

function supplyModel(
  input: DashboardInput,
  report: NormalizedReport,
  command: DashboardCommand,
  sums: Sums,
): Omit<DashboardModel, 'menu'> {
  const view = input.view;
  const money = (value: number) => formatMoneyFigure(value, command.currency);
  const balance = input.balances[0]
    ? normalizePayeeBalance(input.balances[0])
    : { currency: 'USD', available: 0, pending: 0, withdrawnTotal: 0 };
  // The platform reads every payee's balance: what waits for settlement is theirs together.
  const pending = view === 'platform' ? payeesPending(input.balances, command.currency) : balance.pending;
  const { requests, fills, impressions, clicks, gross, net, margin, ecpm } = sums;
  const healthy = fills >= FILL_TARGET * requests;
  const low = lowFillRows(report);
  const approved = input.withdrawals.filter((withdrawal) => withdrawal.status === 'approved').length;
  const openExceptions = approved + low.count;
  const fillRatio = ratioText(fills, requests);
  const fillTone: Tone = healthy ? 'good' : 'warning';
  const lowTone: Tone = low.count > 0 ? 'warning' : 'good';
  const lowDelta = low.cut ? 'of rows shown' : 'needs review';

  let kpis: DashboardKpi[];
  if (view === 'platform') {
    kpis = [
      { label: 'Gross revenue', value: money(gross), delta: 'all supply', tone: 'good' },
      { label: 'Net payable', value: money(net), delta: 'payee share', tone: 'good' },
      { label: 'Platform margin', value: money(margin), delta: 'retained', tone: 'good' },
      { label: 'Take rate', value: ratioText(margin, gross), delta: 'margin / gross', tone: 'neutral' },
      { label: 'eCPM', value: money(ecpm), delta: 'net / impressions', tone: 'neutral' },
      { label: 'Fill rate', value: fillRatio, delta: 'fills / requests', tone: fillTone },
      {
        label: 'Open exceptions',
        value: String(openExceptions),
        delta: 'needs review',
        tone: openExceptions > 0 ? 'warning' : 'good',
      },
    ];
  } else if (view === 'agent') {
    kpis = [
      { label: 'Downline net', value: money(net), delta: 'subtree revenue', tone: 'good' },
      {
        label: 'Agent commission',
        value: money(sums.agentOverride),
        delta: 'commission estimate',
        tone: 'neutral',
      },
      {
        label: 'Active merchants',
        value: countText(activeMerchants(report)),
        delta: 'subtree',
        tone: 'good',
      },
      { label: 'Average fill', value: fillRatio, delta: 'subtree fill', tone: 'neutral' },
      { label: 'eCPM', value: money(ecpm), delta: 'subtree', tone: 'neutral' },
      { label: 'Pending exposure', value: money(balance.pending), delta: 'settlement', tone: 'warning' },
      { label: 'Downline exceptions', value: String(low.count), delta: lowDelta, tone: lowTone },
    ];
  } else {
    kpis = [
      { label: 'Net revenue', value: money(net), delta: 'earned', tone: 'good' },
      {
        label: 'Available balance',
        value: money(balance.available),
        delta: 'withdrawable',
        tone: balance.available > 0 ? 'good' : 'neutral',
      },
      {
        label: 'Pending settlement',
        value: money(balance.pending),
        delta: 'not yet available',
        tone: 'warning',
      },
      { label: 'eCPM', value: money(ecpm), delta: 'net / impressions', tone: 'neutral' },
      { label: 'Fill rate', value: fillRatio, delta: 'fills / requests', tone: fillTone },
      { label: 'Impressions', value: countText(impressions), delta: 'served', tone: 'neutral' },
      { label: 'Low ad units', value: String(low.count), delta: lowDelta, tone: lowTone },
    ];
  }

  const impressionsHealthy = impressions >= 0.75 * fills;
  const stages: FlowStage[] = [
    { label: 'Requests', value: countText(requests), rate: '100%', exceptions: 0, tone: 'neutral' },
    { label: 'Fills', value: countText(fills), rate: fillRatio, exceptions: healthy ? 0 : 1, tone: fillTone },
    {
      label: 'Impressions',
      value: countText(impressions),
      rate: ratioText(impressions, fills),
      exceptions: impressionsHealthy ? 0 : 1,
      tone: impressionsHealthy ? 'good' : 'warning',
    },
    {
      label: 'Clicks',
      value: countText(clicks),
      rate: ratioText(clicks, impressions),
      exceptions: 0,
      tone: 'neutral',
    },
    {
      label: 'Revenue',
      value: money(view === 'platform' ? gross : net),
      rate: money(ecpm),
      exceptions: 0,
      tone: 'good',
    },
  ];

  const queue: QueueItem[] = [];
  if (view === 'platform')
    queue.push({
      severity: approved > 0 ? 'warning' : 'good',
      label: 'Payout approvals',
      object: `${approved} approved`,
      impact: 'cash movement waiting',
      action: 'Approve payout',
    });
  queue.push(
    {
      severity: fillTone,
      label: 'Fill health',
      object: 'Supply funnel',
      impact: `${fillRatio} fill rate`,
      action: 'Review',
    },
    {
      severity: 'neutral',
      label: view === 'agent' ? 'Downline review' : 'Revenue sync',
      object: command.scope,
      impact: command.freshness,
      action: 'Open report',
    },
  );

  const financial: FinancialItem[] =
    view === 'platform'
      ? [
          { label: 'Net payable', value: money(net), hint: 'payee share' },
          { label: 'Pending', value: money(pending), hint: 'settlement' },
          { label: 'Margin retained', value: money(margin), hint: 'platform' },
        ]
      : [
          { label: 'Available', value: money(balance.available), hint: 'withdrawable' },
          { label: 'Pending', value: money(balance.pending), hint: 'settlement' },
          { label: 'Withdrawn', value: money(balance.withdrawnTotal), hint: 'lifetime' },
        ];

  return {
    command,
    kpis,
    flow: { title: 'Revenue flow', stages },
    queue,
    financial,
    mix: mixOf(view, report, money),
    opportunities: [
      {
        label: 'Review low fill',
        detail: 'Open placements or networks below the target fill rate.',
        action: 'Review',
      },
      {
        label: 'Check settlement readiness',
        detail: 'Confirm pending settlement and withdrawal state before close.',
        action: view === 'platform' ? 'Open settlement' : 'Open balance',
      },
    ],
    confidence: [
      { label: 'Revenue sync', value: 'Current', tone: 'good' },
      { label: 'Estimated basis', value: command.basis, tone: 'neutral' },
      { label: 'Credential coverage', value: 'Configured', tone: 'good' },
    ],
  };
}

// The mix table of each view: what a row is named by (its grouping's parts, joined) and the two amounts
// beside its fill rate.
const MIX_TABLES: Readonly<
  Record<
    'platform' | 'agent' | 'other',
    {
      title: string;
      columns: DashboardModel['mix']['columns'];
      name: string[];
      amounts: [string, string];
    }
  >
> = {
  platform: {
    title: 'Network mix',
    columns: ['Network', 'Gross', 'Net', 'Fill'],
    name: ['network', 'ad_unit'],
    amounts: ['gross_revenue', 'fee_received'],
  },
  agent: {
    title: 'Downline mix',
    columns: ['Merchant', 'Net', 'Commission', 'Fill'],
    name: ['downstream_merchant'],
    amounts: ['fee_received', 'agent_override'],
  },
  other: {
    title: 'Ad unit mix',
    columns: ['Placement', 'Net revenue', 'eCPM', 'Fill'],
    name: ['ad_unit', 'network'],
    amounts: ['fee_received', 'cpm'],
  },
};

function mixOf(
  view: RoleView,
  report: NormalizedReport,
  money: (value: number) => string,
): DashboardModel['mix'] {
  const { title, columns, name, amounts } =
    MIX_TABLES[view === 'platform' || view === 'agent' ? view : 'other'];
  const rows = report.rows.map((row, index): MixRow => {
    const requests = numberOf(row.quantity_request);
    const fills = numberOf(row.quantity_fill);
    // Rows are one per network and ad unit: either name alone repeats ("admob" three times).
    const parts = name.map((key) => rowText(row, key)).filter((part) => part !== undefined);
    return {
      id: rowText(row, 'ad_unit', 'downstream_merchant', 'network') ?? String(index),
      tone: rowFillIsLow(row) ? 'warning' : 'good',
      cells: [
        parts.length > 0 ? parts.join(' · ') : '--',
        money(numberOf(row[amounts[0]])),
        money(numberOf(row[amounts[1]])),
        ratioText(fills, requests),
      ],
    };
  });
  return { title, columns, rows, total: rowCountOf(report) };
}

// ---- what the view derives from the model ----

export type KpiFamily = 'risk' | 'delivery' | 'efficiency' | 'cash';
export type KpiIcon = 'dollar' | 'wallet' | 'gauge' | 'warning' | 'activity';

function firstMatch<T>(label: string, table: readonly [readonly string[], T][], fallback: T): T {
  const lower = label.toLowerCase();
  for (const [words, result] of table) if (words.some((word) => lower.includes(word))) return result;
  return fallback;
}

export function kpiFamily(label: string): KpiFamily {
  return firstMatch<KpiFamily>(
    label,
    [
      [['exception', 'low', 'pending'], 'risk'],
      [['fill', 'impression', 'click', 'campaign'], 'delivery'],
      [['ecpm', 'ctr', 'take'], 'efficiency'],
    ],
    'cash',
  );
}

export function kpiIcon(label: string): KpiIcon {
  return firstMatch<KpiIcon>(
    label,
    [
      [['revenue', 'margin', 'spend', 'payable'], 'dollar'],
      [['balance', 'pending', 'withdraw'], 'wallet'],
      [['fill', 'ecpm', 'ctr', 'take'], 'gauge'],
      [['exception', 'low'], 'warning'],
    ],
    'activity',
  );
}

const RING: Record<Tone, number> = { good: 92, neutral: 64, warning: 42, danger: 18 };

export function toneRing(tone: Tone): number {
  return RING[tone];
}

/** The stage bar: the first number in the rate text, clamped to 0..100, else the tone's ring value. */
export function stageProgress(stage: Pick<FlowStage, 'rate' | 'tone'>): number {
  const match = /-?\d+(?:\.\d+)?/.exec(stage.rate);
  if (!match) return toneRing(stage.tone);
  return Math.min(100, Math.max(0, Number(match[0])));
}

export function stageHoverText(stage: Pick<FlowStage, 'rate' | 'exceptions'>): string {
  return `${stage.rate} at this step, ${stage.exceptions} ${stage.exceptions === 1 ? 'exception' : 'exceptions'} detected.`;
}

export function urgentCount(queue: readonly Pick<QueueItem, 'severity'>[]): number {
  return queue.filter((item) => item.severity === 'warning' || item.severity === 'danger').length;
}

/** Up to two initials of the words of a cell ("M" when it has none). */
export function initialsOf(text: string): string {
  const letters = text
    .split(/[\s_-]+/)
    // Words only: the mix names a row "admob · Lumen Puzzle Banner", whose dot is no initial.
    .filter((word) => /^[\p{L}\p{N}]/u.test(word))
    .slice(0, 2)
    .map((word) => word[0]!.toUpperCase())
    .join('');
  return letters || 'M';
}

/** The loading preview: the full layout over an empty report and empty lists. */
export function previewDashboardModel(
  view: RoleView,
  dateRange: { from: string; to: string },
): DashboardModel {
  return buildDashboardModel({
    view,
    report: {
      rows: [],
      query: { groupByList: ['network'], metrics: [], revenueBasis: 'estimated', dateRange },
    },
    balances: [],
    withdrawals: [],
    advertiserBalances: [],
    campaigns: [],
  });
}

/** The command bar's lenses: each shows the cards that answer its question, "overview" all of them. */
export type DashboardLens = 'overview' | 'yield' | 'cash' | 'risk';
export type DashboardPart =
  'kpis' | 'decision-rail' | 'flow' | 'financial' | 'mix' | 'opportunities' | 'confidence';

export const LENS_PARTS: Record<DashboardLens, readonly DashboardPart[]> = {
  overview: ['kpis', 'decision-rail', 'flow', 'financial', 'mix', 'opportunities', 'confidence'],
  yield: ['kpis', 'flow', 'mix', 'opportunities'],
  cash: ['kpis', 'decision-rail', 'financial'],
  risk: ['decision-rail', 'opportunities', 'confidence'],
};

export function isDashboardLens(key: unknown): key is DashboardLens {
  return typeof key === 'string' && Object.hasOwn(LENS_PARTS, key);
}

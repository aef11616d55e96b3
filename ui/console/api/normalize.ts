// Tolerant readers of the monetization answers: where the server may name a field in camel or snake
// case, the first name present wins; counts and amounts that are not finite read as 0.
import { numberOf } from '../../app/blocks/formatters';
import type {
  AdvertiserBalance,
  AlertRule,
  Campaign,
  ColumnTemplate,
  IntegrationSetting,
  MediationRule,
  NetworkRank,
  OpenApiKey,
  PayeeBalance,
  ReportResult,
  ReportRow,
  ReportTemplate,
  WebhookDelivery,
  WebhookSubscription,
} from './types';
import { nonBlank } from '../shared/fieldText';

type Loose = Record<string, unknown>;

function isRecord(value: unknown): value is Loose {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The value of the first of `keys` that is present (not undefined and not null). */
export function firstPresent(record: unknown, ...keys: string[]): unknown {
  if (!isRecord(record)) return undefined;
  for (const key of keys) {
    const value = record[key];
    if (value !== undefined && value !== null) return value;
  }
  return undefined;
}

function textOf(value: unknown): string | undefined {
  return typeof value === 'string' ? value : undefined;
}

function stringList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];
}

function nonBlankStrings(value: unknown): string[] {
  return stringList(value).filter((item) => item.trim() !== '');
}

/** A list answer as a list of records; anything else as an empty list. */
export function listOf<T extends object>(payload: unknown): T[] {
  return Array.isArray(payload) ? (payload.filter(isRecord) as T[]) : [];
}

export interface NormalizedReport {
  projection: { view: string; columns: string[] };
  rows: ReportRow[];
  /** The caller's organisation, when the server names it. */
  enterpriseId?: string;
  /** Each metric over the whole period, however many rows the limit kept (when the server sends it). */
  totals?: ReportRow;
  /** How many rows the grouping gives before the limit (when the server sends it). */
  totalRows?: number;
  query: {
    groupByList: string[];
    metrics: string[];
    revenueBasis: string | undefined;
    dateRange: { from: string | undefined; to: string | undefined };
    dateCompare: string | undefined;
  };
}

/** How many rows the grouping has in all (the server says; else the rows it sent). */
export function rowCountOf(report: NormalizedReport): number {
  return Math.max(report.totalRows ?? 0, report.rows.length);
}

export function normalizeReportResult(payload: unknown): NormalizedReport {
  const result: ReportResult = isRecord(payload) ? payload : {};
  const query = isRecord(result.query) ? result.query : {};
  const range = isRecord(query.dateRange) ? query.dateRange : {};
  const projection = isRecord(result.projection) ? result.projection : {};
  return {
    projection: { view: textOf(projection.view) ?? '', columns: stringList(projection.columns) },
    rows: listOf<ReportRow>(result.rows),
    ...(textOf(result.enterpriseId) ? { enterpriseId: textOf(result.enterpriseId) } : {}),
    ...(isRecord(result.totals) ? { totals: result.totals } : {}),
    ...(typeof result.totalRows === 'number' && Number.isFinite(result.totalRows)
      ? { totalRows: result.totalRows }
      : {}),
    query: {
      groupByList: stringList(query.groupByList),
      metrics: stringList(query.metrics),
      revenueBasis: textOf(query.revenueBasis),
      dateRange: { from: textOf(range.from), to: textOf(range.to) },
      dateCompare: textOf(query.dateCompare) || undefined,
    },
  };
}

export interface SavedColumnTemplate {
  id: string;
  pageCode: string;
  columns: string[];
  updatedAt: string | undefined;
}

function columnKeyOf(item: unknown): string {
  if (typeof item === 'string') return item;
  const key = firstPresent(item, 'key', 'metric', 'field');
  return typeof key === 'string' ? key : '';
}

export function normalizeColumnTemplates(
  payload: unknown,
  pageCode = 'revenue_detail',
): SavedColumnTemplate[] {
  return listOf<ColumnTemplate>(payload).map((template, index) => ({
    id: nonBlank(template.id) ?? `column-template-${index + 1}`,
    pageCode: nonBlank(firstPresent(template, 'pageCode', 'page_code')) ?? pageCode,
    columns: (Array.isArray(template.columns) ? template.columns : [])
      .map(columnKeyOf)
      .filter((key) => key.trim() !== ''),
    updatedAt: nonBlank(firstPresent(template, 'updatedAt', 'updated_at')),
  }));
}

export interface SavedReportTemplate {
  id: string;
  name: string;
  pageCode: string;
  groupByList: string[];
  metrics: string[];
  revenueBasis: string | undefined;
  updatedAt: string | undefined;
}

export function normalizeReportTemplates(
  payload: unknown,
  pageCode = 'revenue_detail',
): SavedReportTemplate[] {
  return listOf<ReportTemplate>(payload).map((template, index) => {
    const filters = isRecord(template.filters) ? template.filters : {};
    return {
      id: nonBlank(template.id) ?? `report-template-${index + 1}`,
      name: nonBlank(template.name) ?? 'Untitled report',
      pageCode: nonBlank(firstPresent(template, 'pageCode', 'page_code')) ?? pageCode,
      groupByList: nonBlankStrings(firstPresent(filters, 'groupByList', 'group_by_list')),
      metrics: nonBlankStrings(filters.metrics),
      revenueBasis: nonBlank(filters.revenueBasis),
      updatedAt: nonBlank(firstPresent(template, 'updatedAt', 'updated_at')),
    };
  });
}

export interface PayeeBalanceFigures {
  currency: string | undefined;
  available: number;
  pending: number;
  withdrawnTotal: number;
}

/** Amounts read by their camel-case names, or else the snake-case ones; missing or unreadable is 0. */
function amounts<K extends string>(record: object, names: Readonly<Record<K, string>>): Record<K, number> {
  const entries = Object.entries<string>(names).map(([key, name]) => {
    const snake = name.replace(/[A-Z]/g, (letter) => `_${letter.toLowerCase()}`);
    return [key, numberOf(firstPresent(record, name, snake))];
  });
  return Object.fromEntries(entries) as Record<K, number>;
}

export function normalizePayeeBalance(balance: PayeeBalance): PayeeBalanceFigures {
  return {
    currency: textOf(balance.currency),
    ...amounts(balance, {
      available: 'availableAmount',
      pending: 'pendingAmount',
      withdrawnTotal: 'withdrawnTotal',
    }),
  };
}

export interface AdvertiserBalanceFigures {
  currency: string | undefined;
  available: number;
  spentTotal: number;
}

export function normalizeAdvertiserBalance(balance: AdvertiserBalance): AdvertiserBalanceFigures {
  return {
    currency: textOf(balance.currency),
    ...amounts(balance, { available: 'availableAmount', spentTotal: 'spentTotal' }),
  };
}

/** A campaign's lifetime spend: the snake-case name is the one the server writes first. */
export function campaignTotalSpend(campaign: Campaign): number {
  return numberOf(firstPresent(campaign, 'total_spend', 'totalSpend'));
}

export interface IntegrationSettingRecord {
  id: string | undefined;
  ownerType: string | undefined;
  network: string | undefined;
  credentialRef: string | undefined;
  provider: string | undefined;
  mode: string | undefined;
  credType: string | undefined;
  enabled: boolean;
  updatedAt: string | undefined;
}

export function normalizeIntegrationSetting(setting: IntegrationSetting): IntegrationSettingRecord {
  return {
    id: textOf(setting.id),
    ownerType: textOf(firstPresent(setting, 'ownerType', 'owner_type')),
    network: textOf(setting.network),
    credentialRef: textOf(firstPresent(setting, 'credentialRef', 'credential_ref')),
    provider: textOf(setting.provider),
    mode: textOf(setting.mode),
    credType: textOf(firstPresent(setting, 'credType', 'cred_type')),
    enabled: setting.enabled !== false,
    updatedAt: textOf(firstPresent(setting, 'updatedAt', 'updated_at')),
  };
}

export interface MediationRuleRecord {
  enabledNetworks: string[];
  floorEcpm: string | null;
  updatedAt: string | undefined;
}

export function normalizeMediationRule(payload: unknown): MediationRuleRecord | null {
  if (!isRecord(payload)) return null;
  const rule = payload as MediationRule;
  const floor = firstPresent(rule, 'floorEcpm', 'floor_ecpm');
  return {
    enabledNetworks: stringList(firstPresent(rule, 'enabledNetworks', 'enabled_networks')),
    floorEcpm: typeof floor === 'string' ? floor : floor == null ? null : String(floor),
    updatedAt: textOf(
      firstPresent(rule, 'updatedAt', 'updated_at') ?? firstPresent(rule.metadata, 'updatedAt', 'updated_at'),
    ),
  };
}

export interface NetworkRankRecord {
  network: string;
  ecpm: string;
  fillRate: string;
  score: number;
}

function textValue(value: unknown): string {
  return value === undefined || value === null ? '' : String(value);
}

export function normalizeNetworkRank(rank: NetworkRank): NetworkRankRecord {
  return {
    network: textValue(rank.network),
    ecpm: textValue(firstPresent(rank, 'ecpm', 'cpm', 'estimatedEcpm')),
    fillRate: textValue(firstPresent(rank, 'fillRate', 'rate_fill')),
    score: numberOf(rank.score),
  };
}

export interface AlertRuleRecord {
  id: string | undefined;
  metric: string | undefined;
  op: string | undefined;
  threshold: string | undefined;
  windowSpec: string | undefined;
  channels: string[];
  enabled: boolean;
  updatedAt: string | undefined;
}

export function normalizeAlertRule(rule: AlertRule): AlertRuleRecord {
  return {
    id: textOf(rule.id),
    metric: textOf(rule.metric),
    op: textOf(rule.op),
    threshold: rule.threshold === undefined ? undefined : textValue(rule.threshold),
    windowSpec: textOf(firstPresent(rule, 'windowSpec', 'window_spec')),
    channels: stringList(rule.channels),
    enabled: rule.enabled !== false,
    updatedAt: textOf(firstPresent(rule, 'updatedAt', 'updated_at')),
  };
}

export interface OpenApiKeyRecord {
  id: string | undefined;
  name: string | undefined;
  keyPrefix: string | undefined;
  scopes: string[];
  status: string | undefined;
  expiresAt: string | undefined;
  revokedAt: string | undefined;
  createdAt: string | undefined;
}

export function normalizeOpenApiKey(key: OpenApiKey): OpenApiKeyRecord {
  return {
    id: textOf(key.id),
    name: textOf(key.name),
    keyPrefix: textOf(firstPresent(key, 'keyPrefix', 'key_prefix')),
    scopes: stringList(key.scopes),
    status: textOf(key.status),
    expiresAt: textOf(firstPresent(key, 'expiresAt', 'expires_at')),
    revokedAt: textOf(firstPresent(key, 'revokedAt', 'revoked_at')),
    createdAt: textOf(firstPresent(key, 'createdAt', 'created_at')),
  };
}

export interface WebhookSubscriptionRecord {
  id: string | undefined;
  url: string | undefined;
  events: string[];
  isActive: boolean;
  createdAt: string | undefined;
  updatedAt: string | undefined;
}

export function normalizeWebhookSubscription(hook: WebhookSubscription): WebhookSubscriptionRecord {
  return {
    id: textOf(hook.id),
    url: textOf(hook.url),
    events: stringList(hook.events),
    isActive: firstPresent(hook, 'isActive', 'is_active') !== false,
    createdAt: textOf(firstPresent(hook, 'createdAt', 'created_at')),
    updatedAt: textOf(firstPresent(hook, 'updatedAt', 'updated_at')),
  };
}

export interface WebhookDeliveryRecord {
  id: string | undefined;
  event: string | undefined;
  status: string | undefined;
  /** "success" and "failed" are final; any other word means still in progress. */
  final: boolean;
  attempts: number;
  statusCode: number | undefined;
  createdAt: string | undefined;
}

export function normalizeWebhookDelivery(delivery: WebhookDelivery): WebhookDeliveryRecord {
  const code = firstPresent(delivery, 'statusCode', 'status_code');
  const status = textOf(delivery.status);
  return {
    id: textOf(delivery.id),
    event: textOf(delivery.event),
    status,
    final: status === 'success' || status === 'failed',
    attempts: numberOf(delivery.attempts),
    statusCode: code === undefined ? undefined : numberOf(code),
    createdAt: textOf(firstPresent(delivery, 'createdAt', 'created_at')),
  };
}

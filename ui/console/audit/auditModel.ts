// Everything the audit page decides: labels of sources, actions and resources, the evidence entries
// built from the five lists, the packet, the figures and the export's file name.
import type { MetricItem } from '../../app/blocks/MetricStrip';
import { columnLabel, fixedDecimals, formatValue, numberOf } from '../../app/blocks/formatters';
import { listOf } from '../api/normalize';
import type { AuditFacets, AuditLogEntry, AuditLogPage, AuditLogParams, Withdrawal } from '../api/types';
import type { AlertRuleView } from '../alerts/alertsModel';
import type { ApiKeyView, WebhookView } from '../openApi/openApiModel';
import { keyStatusColor } from '../openApi/openApiModel';
import { enabledLabel, statusLabel, statusTone, type StatusColor } from '../shared/status';
import { neutralizeCsv } from '../../app/blocks/csvFormula';
import { nonBlank } from '../shared/fieldText';
import { translateText } from '../../app/i18n/translate';
import type { UiLanguage } from '../../app/i18n/language';

/**
 * The page's own words inside cells that hold data too ("提现记录 / wd_1004"): such a cell is kept from
 * the in-place translator, so its words come in the UI language from here.
 */
function uiWords(zh: string, language: UiLanguage): string {
  return language === 'en-US' ? translateText(zh, 'en-US') : zh;
}

export const EXPORT_FALLBACK = '操作记录导出失败';
export const AUDIT_LIST_LIMIT = 50;
export const AUDIT_EXPORT_LIMIT = 10000;
export const WITHDRAWAL_LIMIT = 20;

const SOURCE_LABELS: Readonly<Record<string, string>> = {
  enterprise: '核心审计',
  'openclaw-runtime': 'AI 执行',
  chatwoot: '客服系统',
  logto: '身份系统',
};

const ACTION_LABELS: Readonly<Record<string, string>> = {
  'withdrawal.approve': '提现审批',
  'withdrawal.pay': '提现付款',
  'withdrawal.request': '提现申请',
  'mon.placement.optimize': '广告位优化建议',
  'open_api_key.revoke': '停用 API Key',
  'ad_unit.create': '创建广告位',
  'webhook.update': '更新通知地址',
  'user.sign_in': '用户登录',
  'user.password-reset': '重置密码',
  'conversation.assign': '分配会话',
  'conversation.resolve': '解决会话',
  'skill.run': '运行 AI 技能',
  'sso.connector_update': '更新 SSO 连接器',
};

/**
 * True when the page has no words of its own for an action: its code, spaced out, is the server's
 * data and never translated word by word ("open api key revoke" read "未处理 api key revoke").
 */
export function auditActionIsData(action: unknown): boolean {
  const key = nonBlank(action);
  return key !== undefined && own(ACTION_LABELS, key) === undefined;
}

const RESOURCE_LABELS: Readonly<Record<string, string>> = {
  mon_withdrawals: '提现记录',
  mon_ad_units: '广告位',
  mon_open_api_keys: '开放 API key',
  mon_webhook_subscriptions: '系统通知地址',
};

function own(table: Readonly<Record<string, string>>, key: string): string | undefined {
  return Object.hasOwn(table, key) ? table[key] : undefined;
}

export function auditSourceLabel(source: unknown): string {
  const key = nonBlank(source);
  return key === undefined ? formatValue(source) : (own(SOURCE_LABELS, key) ?? key);
}

export function auditActionLabel(action: unknown): string {
  const key = nonBlank(action);
  return key === undefined ? formatValue(action) : (own(ACTION_LABELS, key) ?? key.replace(/[._-]/g, ' '));
}

export function auditResourceLabel(resourceType: unknown): string {
  const key = nonBlank(resourceType);
  return key === undefined ? '审计记录' : (own(RESOURCE_LABELS, key) ?? key);
}

export interface EvidenceEntry {
  id: string;
  family: string;
  action: string;
  record: string;
  object: string;
  title: string;
  detail: string;
  status: string;
  /** The action (and title) is the server's code rather than the page's words: shown untranslated. */
  actionIsData?: boolean;
  /** When it happened, as the server wrote it; absent when the record holds no valid time. */
  at: string | undefined;
  tone: StatusColor;
}

/** A time the record holds, or nothing: ids, prefixes and other words are never shown as times. */
export function timeOf(...values: unknown[]): string | undefined {
  for (const value of values) {
    if (typeof value === 'string' && value !== '' && !Number.isNaN(Date.parse(value))) return value;
  }
  return undefined;
}

export interface AuditInput {
  audit: unknown;
  withdrawals: unknown;
  keys: readonly ApiKeyView[];
  webhooks: readonly WebhookView[];
  rules: readonly AlertRuleView[];
}

export function auditRows(page: unknown): AuditLogEntry[] {
  return listOf<AuditLogEntry>((page as AuditLogPage | null)?.data);
}

/** The audit log's total, else the number of rows it sent. */
export function auditTotal(page: unknown): number {
  const total = (page as AuditLogPage | null)?.total;
  return total === undefined || total === null ? auditRows(page).length : numberOf(total);
}

export function auditEntry(row: AuditLogEntry, index: number, language: UiLanguage = 'zh-CN'): EvidenceEntry {
  const source = auditSourceLabel(row.source);
  const action = auditActionLabel(row.action);
  const resourceType = nonBlank(row.resourceType);
  // A record type the page names is its word; any other is the server's own name, shown as it came.
  const record =
    resourceType === undefined || own(RESOURCE_LABELS, resourceType) !== undefined
      ? uiWords(auditResourceLabel(row.resourceType), language)
      : resourceType;
  const sourceText =
    nonBlank(row.source) && own(SOURCE_LABELS, String(row.source)) ? uiWords(source, language) : source;
  const resourceId = nonBlank(row.resourceId);
  return {
    id: `audit-${index}-${String(row.id ?? '')}`,
    family: source,
    action,
    record,
    object: formatValue(resourceId ?? nonBlank(row.actorEmail) ?? nonBlank(row.actorUserId) ?? row.id),
    title: action,
    ...(auditActionIsData(row.action) ? { actionIsData: true } : {}),
    detail: resourceId ? `${record} / ${resourceId}` : sourceText,
    status: sourceText,
    at: timeOf(row.occurredAt),
    tone: row.source === 'enterprise' ? 'success' : 'warning',
  };
}

const WITHDRAWAL_ACTIONS: Readonly<Record<string, string>> = {
  requested: '创建',
  approved: '通过',
  paid: '付款',
};

function withdrawalEntry(row: Withdrawal, index: number, language: UiLanguage): EvidenceEntry {
  const payee = formatValue(row.payeeEnterpriseId);
  const label = statusLabel(row.status);
  return {
    id: `withdrawal-${index}-${String(row.id ?? '')}`,
    family: '提现结算',
    action: (typeof row.status === 'string' && own(WITHDRAWAL_ACTIONS, row.status)) || '更新',
    record: uiWords('提现申请', language),
    object: payee,
    title: `提现${label}`,
    detail: `${fixedDecimals(row.amount)} ${formatValue(row.currency)} / ${payee}`,
    status: uiWords(label, language),
    at: timeOf(row.paidAt, row.approvedAt, row.requestedAt),
    tone: statusTone(row.status),
  };
}

const KEY_ACTIONS: Readonly<Record<string, string>> = { active: '创建', revoked: '停用', expired: '过期' };

function keyEntry(key: ApiKeyView, index: number, language: UiLanguage): EvidenceEntry {
  const label = statusLabel(key.status);
  return {
    id: `key-${index}-${key.id}`,
    family: '接口与通知',
    action: own(KEY_ACTIONS, key.status) ?? '更新',
    record: 'API Key',
    object: key.name,
    title: `API Key ${label}`,
    detail: `${key.name} / ${key.scopes.join(', ') || uiWords('未设置权限', language)}`,
    status: uiWords(label, language),
    at: timeOf(key.createdAt),
    tone: keyStatusColor(key.status),
  };
}

function webhookEntry(hook: WebhookView, index: number, language: UiLanguage): EvidenceEntry {
  return {
    id: `webhook-${index}-${hook.id}`,
    family: '系统通知',
    action: hook.isActive ? '更新' : '停用',
    record: uiWords('通知地址', language),
    object: hook.url,
    title: hook.isActive ? '通知地址有效' : '通知地址已停用',
    detail: `${hook.url} / ${hook.events.join(', ') || uiWords('未设置通知事件', language)}`,
    status: uiWords(statusLabel(hook.status), language),
    at: timeOf(hook.updatedAt, hook.createdAt),
    tone: hook.isActive ? 'success' : 'default',
  };
}

function ruleEntry(rule: AlertRuleView, index: number, language: UiLanguage): EvidenceEntry {
  return {
    id: `rule-${index}-${rule.id}`,
    family: '预警规则',
    action: '更新',
    record: uiWords('预警规则', language),
    object: columnLabel(rule.metric),
    title: rule.enabled ? '预警规则已启用' : '预警规则已停用',
    detail: `${uiWords('阈值规则', language)} / ${rule.windowSpec}`,
    status: uiWords(enabledLabel(rule.enabled), language),
    at: timeOf(rule.updatedAt),
    tone: rule.enabled ? 'warning' : 'default',
  };
}

/**
 * The timeline: each group from the first rows of its list, merged newest first. Entries without a
 * time go last, in the order they were built.
 */
export function evidenceEntries(input: AuditInput, language: UiLanguage = 'zh-CN'): EvidenceEntry[] {
  const built = [
    ...auditRows(input.audit)
      .slice(0, 8)
      .map((row, index) => auditEntry(row, index, language)),
    ...listOf<Withdrawal>(input.withdrawals)
      .slice(0, 5)
      .map((row, index) => withdrawalEntry(row, index, language)),
    ...input.keys.slice(0, 4).map((key, index) => keyEntry(key, index, language)),
    ...input.webhooks.slice(0, 4).map((hook, index) => webhookEntry(hook, index, language)),
    ...input.rules.slice(0, 4).map((rule, index) => ruleEntry(rule, index, language)),
  ];
  const when = (entry: EvidenceEntry) => (entry.at === undefined ? -Infinity : Date.parse(entry.at));
  return built
    .map((entry, order) => ({ entry, order }))
    .sort((a, b) => when(b.entry) - when(a.entry) || a.order - b.order)
    .map(({ entry }) => entry);
}

/** The audit log's rows of the page shown, as the record table lists them (the server's order). */
export function auditRecords(input: AuditInput, language: UiLanguage = 'zh-CN'): EvidenceEntry[] {
  return auditRows(input.audit).map((row, index) => auditEntry(row, index, language));
}

// Filters and paging: what the unified audit log's query can narrow by.

export interface AuditFilter {
  source: string;
  resourceType: string;
  actorUserId: string;
  startDate: string;
  endDate: string;
}

export const NO_AUDIT_FILTER: AuditFilter = {
  source: '',
  resourceType: '',
  actorUserId: '',
  startDate: '',
  endDate: '',
};

const ISO_DATE = /^\d{4}-\d{2}-\d{2}$/;

function validDate(text: string): boolean {
  if (!ISO_DATE.test(text)) return false;
  const date = new Date(`${text}T00:00:00Z`);
  return !Number.isNaN(date.getTime()) && date.toISOString().slice(0, 10) === text;
}

/** The first thing wrong with a filter, or nothing. A wrong filter sends nothing. */
export function auditFilterError(filter: AuditFilter): string | undefined {
  const start = filter.startDate.trim();
  const end = filter.endDate.trim();
  if (start !== '' && !validDate(start)) return '开始日期格式应为 YYYY-MM-DD';
  if (end !== '' && !validDate(end)) return '结束日期格式应为 YYYY-MM-DD';
  if (start !== '' && end !== '' && start > end) return '开始日期不能晚于结束日期';
  return undefined;
}

/** The query of one page of the filtered log (offset counted in rows; blank filters are left out). */
export function auditParams(filter: AuditFilter, offset = 0, limit = AUDIT_LIST_LIMIT): AuditLogParams {
  const given = (value: string) => (value.trim() === '' ? undefined : value.trim());
  return {
    limit,
    offset: offset > 0 ? offset : undefined,
    actorUserId: given(filter.actorUserId),
    resourceType: given(filter.resourceType),
    source: given(filter.source),
    startDate: given(filter.startDate),
    endDate: given(filter.endDate),
  };
}

/** The export covers what the filters select, from the newest, up to the export's limit. */
export function auditExportParams(filter: AuditFilter): AuditLogParams {
  return auditParams(filter, 0, AUDIT_EXPORT_LIMIT);
}

export function filterActive(filter: AuditFilter): boolean {
  return Object.values(filter).some((value) => value.trim() !== '');
}

export interface ChoiceOption {
  value: string;
  label: string;
}

/** What each filter can choose from: the server's facets, labelled; the current choice always kept. */
export function auditFilterOptions(
  facets: unknown,
  filter: AuditFilter,
): { sources: ChoiceOption[]; resourceTypes: ChoiceOption[]; actors: ChoiceOption[] } {
  const f = (typeof facets === 'object' && facets !== null ? facets : {}) as AuditFacets;
  const words = (list: unknown, current: string) => {
    const values = Array.isArray(list)
      ? list.filter((v): v is string => typeof v === 'string' && v !== '')
      : [];
    return current !== '' && !values.includes(current) ? [...values, current] : values;
  };
  const actors = Array.isArray(f.actors)
    ? f.actors.filter((a) => typeof a?.id === 'string' && a.id !== '')
    : [];
  const actorOptions = actors.map((a) => ({
    value: a.id as string,
    label: typeof a.email === 'string' && a.email !== '' ? a.email : (a.id as string),
  }));
  if (filter.actorUserId !== '' && !actorOptions.some((o) => o.value === filter.actorUserId))
    actorOptions.push({ value: filter.actorUserId, label: filter.actorUserId });
  return {
    sources: words(f.sources, filter.source).map((v) => ({ value: v, label: auditSourceLabel(v) })),
    resourceTypes: words(f.resourceTypes, filter.resourceType).map((v) => ({
      value: v,
      label: auditResourceLabel(v),
    })),
    actors: actorOptions,
  };
}

export interface PacketCard {
  title: string;
  value: string;
  detail: string;
}

export function evidencePacket(input: AuditInput): PacketCard[] {
  return [
    { title: '统一操作记录', value: formatValue(auditTotal(input.audit)), detail: '统一审计表 + 平台审计表' },
    {
      title: '提现结算',
      value: formatValue(listOf(input.withdrawals).length),
      detail: '提现申请 / 审批 / 付款 / 冲正',
    },
    {
      title: '接口与通知',
      value: formatValue(input.keys.length + input.webhooks.length),
      detail: '密钥、通知地址、投递记录',
    },
    { title: '预警规则', value: formatValue(input.rules.length), detail: '阈值、通知方式、启用状态' },
  ];
}

export function auditMetrics(input: AuditInput): MetricItem[] {
  return [
    { label: '提现操作', value: formatValue(listOf(input.withdrawals).length), hint: '结算证据' },
    { label: '操作记录', value: formatValue(auditTotal(input.audit)), hint: '统一审计日志' },
    { label: 'API Key 变更', value: formatValue(input.keys.length), hint: '外部访问' },
    { label: '通知地址', value: formatValue(input.webhooks.length), hint: '投递证据' },
    { label: '导出状态', value: '可导出', hint: '合规包', tone: 'warning', valueIsText: true },
  ];
}

/** "{total} 条记录 · 可导出 CSV" */
export function exportLine(input: AuditInput): string {
  return `${formatValue(auditTotal(input.audit))} 条记录 · 可导出 CSV`;
}

/** The server's export as it is saved: actors and resources are other people's text, so formula cells
 * are neutralized as in the report export. */
export function auditCsvText(serverCsv: string): string {
  return neutralizeCsv(serverCsv);
}

/** The export's file name, dated by the UTC calendar. */
export function auditCsvFileName(now: Date = new Date()): string {
  return `orvane-monetization-audit-${now.toISOString().slice(0, 10)}.csv`;
}

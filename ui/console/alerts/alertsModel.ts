// Everything the alert page decides: rules and routes as shown, the rule form with its checks and
// body, and the tiles of the last check.
import type { UiLanguage } from '../../app/i18n/language';
import { firstPresent, listOf } from '../api/normalize';
import type { AlertChannelRoute, AlertChannelRouteInput, AlertRule, AlertRuleInput } from '../api/types';
import { nonBlank, wordList } from '../shared/fieldText';
import type { FieldProblem } from '../shared/formModel';
import { conditionText, windowText } from '../shared/vocabulary';

export const ALERT_FALLBACK = 'Alert operation failed';
export const RULE_FORM_FALLBACK = '预警规则不完整';

/** A rule as the page shows it: what it was saved with, its id and when it last changed. */
export interface AlertRuleView extends AlertRuleInput {
  id: string;
  updatedAt: string | undefined;
}

/** Rules in the order received; a field that is missing or not a non-blank text takes its default. */
export function alertRulesOf(payload: unknown): AlertRuleView[] {
  return listOf<AlertRule>(payload).map((rule, index) => ({
    id: nonBlank(rule.id) ?? `rule-${index + 1}`,
    metric: nonBlank(rule.metric) ?? 'fee_received',
    op: nonBlank(rule.op) ?? 'gt',
    threshold: nonBlank(rule.threshold) ?? '0',
    windowSpec: nonBlank(firstPresent(rule, 'windowSpec', 'window_spec')) ?? '1d',
    channels: Array.isArray(rule.channels)
      ? rule.channels.filter((item): item is string => typeof item === 'string')
      : [],
    enabled: typeof rule.enabled === 'boolean' ? rule.enabled : true,
    updatedAt: nonBlank(firstPresent(rule, 'updatedAt', 'updated_at')),
  }));
}

/** "净收入高于 100，周期 1 天" / "Net revenue above 100, over 1 day"; unknown parts as they are. */
export function ruleCondition(
  rule: Pick<AlertRuleView, 'metric' | 'op' | 'threshold' | 'windowSpec'>,
  language: UiLanguage,
): string {
  const condition = conditionText(rule, language).text;
  const window = windowText(rule.windowSpec, language).text;
  return language === 'zh-CN' ? `${condition}，周期 ${window}` : `${condition}, over ${window}`;
}

export interface RuleForm {
  metric: string;
  op: string;
  threshold: string;
  windowSpec: string;
  channelsText: string;
  enabled: boolean;
  /** The rule being edited; absent while creating. */
  editingId?: string;
}

export function defaultRuleForm(): RuleForm {
  return {
    metric: 'fee_received',
    op: 'gt',
    threshold: '100',
    windowSpec: '1d',
    channelsText: 'inapp',
    enabled: true,
  };
}

export function ruleFormOf(rule: AlertRuleView): RuleForm {
  return {
    metric: rule.metric,
    op: rule.op,
    threshold: rule.threshold,
    windowSpec: rule.windowSpec,
    channelsText: rule.channels.join(', '),
    enabled: rule.enabled,
    editingId: rule.id,
  };
}

export type RuleField = 'metric' | 'op' | 'threshold' | 'windowSpec' | 'channelsText';

const OPERATORS = ['gt', 'gte', 'lt', 'lte', 'eq'];
// 1 to 999 hours, days or weeks, covering at most 366 days: the windows the platform accepts.
const WINDOW = /^([1-9]\d{0,2})([hdw])$/;
const MAX_WINDOW_DAYS = 366;
const CHANNEL = /^[a-z][a-z0-9_-]{0,31}$/;
const MAX_CHANNELS = 10;

function windowFits(windowSpec: string): boolean {
  const parts = WINDOW.exec(windowSpec);
  if (!parts) return false;
  const count = Number(parts[1]);
  const days = parts[2] === 'h' ? Math.ceil(count / 24) : parts[2] === 'w' ? count * 7 : count;
  return days <= MAX_WINDOW_DAYS;
}

/**
 * What is wrong with the form, every problem under its field at once. The platform refuses a rule at
 * its first wrong field, so each of its rules the form can check is checked here; whether the metric
 * is one the caller may watch only the platform knows.
 */
export function ruleProblems(form: RuleForm): FieldProblem<RuleField>[] {
  const problems: FieldProblem<RuleField>[] = [];
  if (form.metric.trim() === '') problems.push({ field: 'metric', message: 'Metric is required' });
  const op = form.op.trim();
  if (op === '') problems.push({ field: 'op', message: 'Operator is required' });
  else if (!OPERATORS.includes(op))
    problems.push({ field: 'op', message: 'Operator must be gt, gte, lt, lte or eq' });
  const threshold = form.threshold.trim();
  if (threshold === '') problems.push({ field: 'threshold', message: 'Threshold is required' });
  else if (!Number.isFinite(Number(threshold)))
    problems.push({ field: 'threshold', message: 'Threshold must be numeric' });
  const windowSpec = form.windowSpec.trim();
  if (windowSpec === '') problems.push({ field: 'windowSpec', message: 'Window is required' });
  else if (!windowFits(windowSpec))
    problems.push({ field: 'windowSpec', message: 'Window must look like 1d, 24h or 2w' });
  const channels = wordList(form.channelsText);
  if (channels.some((channel) => !CHANNEL.test(channel)))
    problems.push({ field: 'channelsText', message: 'Channels are lower-case names such as inapp or email' });
  else if (channels.length > MAX_CHANNELS)
    problems.push({ field: 'channelsText', message: 'At most 10 channels' });
  return problems;
}

export function ruleBody(form: RuleForm): AlertRuleInput {
  return {
    metric: form.metric.trim(),
    op: form.op.trim(),
    threshold: form.threshold.trim(),
    windowSpec: form.windowSpec.trim(),
    channels: wordList(form.channelsText),
    enabled: form.enabled,
  };
}

export interface RouteForm {
  channel: string;
  target: string;
}

export function defaultRouteForm(): RouteForm {
  return { channel: 'email', target: 'finance-team@example.com' };
}

export function routeBody(form: RouteForm): AlertChannelRouteInput {
  return { channel: form.channel.trim(), target: form.target.trim(), enabled: true };
}

export interface RouteChip {
  key: string;
  channel: string;
  target: string;
}

/** One chip per saved route; an answer that is not a list has none. */
export function routeChips(payload: unknown): RouteChip[] {
  return listOf<AlertChannelRoute>(payload).map((route, index) => ({
    key: `${index}-${String(route.id ?? '')}`,
    channel: nonBlank(route.channel) ?? '--',
    target: nonBlank(route.target) ?? '--',
  }));
}

export type RouteField = 'channel' | 'target';

export function routeProblems(form: RouteForm): FieldProblem<RouteField>[] {
  const problems: FieldProblem<RouteField>[] = [];
  if (form.channel.trim() === '') problems.push({ field: 'channel', message: 'Channel is required' });
  if (form.target.trim() === '') problems.push({ field: 'target', message: 'Target is required' });
  return problems;
}

export interface ScanResult {
  scanned?: unknown;
  fired?: unknown;
  skipped?: unknown;
  failed?: unknown;
}

/** The answer of a check; one that is not an object becomes a result without counts. */
export function scanResultOf(answer: unknown): ScanResult {
  return typeof answer === 'object' && answer !== null && !Array.isArray(answer)
    ? (answer as ScanResult)
    : {};
}

export function scanTiles(
  result: ScanResult,
): { title: 'scanned' | 'fired' | 'skipped' | 'failed'; value: unknown }[] {
  return (['scanned', 'fired', 'skipped', 'failed'] as const).map((title) => ({
    title,
    value: result[title],
  }));
}

// Everything the alert page decides: rules and routes as shown, the rule form with its checks and
// body, and the tiles of the last check.
import { formatValue, splitFieldList } from '../../app/blocks/formatters';
import { firstPresent, listOf } from '../api/normalize';
import type { AlertChannelRoute, AlertChannelRouteInput, AlertRule, AlertRuleInput } from '../api/types';

export const ALERT_FALLBACK = 'Alert operation failed';
export const RULE_FORM_FALLBACK = '预警规则不完整';

export interface AlertRuleView {
  id: string;
  metric: string;
  op: string;
  threshold: string;
  windowSpec: string;
  channels: string[];
  enabled: boolean;
  updatedAt: string | undefined;
}

function nonBlank(value: unknown): string | undefined {
  return typeof value === 'string' && value.trim() !== '' ? value : undefined;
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

/** "gt 100，周期 1d" */
export function ruleCondition(rule: Pick<AlertRuleView, 'op' | 'threshold' | 'windowSpec'>): string {
  return `${rule.op} ${rule.threshold}，周期 ${rule.windowSpec}`;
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

/** Words split on white space and commas, each once, in first-seen order. */
export function wordList(text: string): string[] {
  return [...new Set(splitFieldList(text))];
}

/** Errors in the order the page reports them; the first one is shown. */
export function ruleErrors(form: RuleForm): string[] {
  const errors: string[] = [];
  if (form.metric.trim() === '') errors.push('Metric is required');
  const threshold = form.threshold.trim();
  if (threshold === '') errors.push('Threshold is required');
  else if (!Number.isFinite(Number(threshold))) errors.push('Threshold must be numeric');
  if (form.windowSpec.trim() === '') errors.push('Window is required');
  if (form.op.trim() === '') errors.push('Operator is required');
  return errors;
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
  return { channel: form.channel, target: form.target, enabled: true };
}

/** One chip text per saved route; an answer that is not a list has none. */
export function routeChips(payload: unknown): { key: string; text: string }[] {
  return listOf<AlertChannelRoute>(payload).map((route, index) => ({
    key: `${index}-${String(route.id ?? '')}`,
    text: `${formatValue(route.channel)} · ${formatValue(route.target)}`,
  }));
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

export function scanTiles(result: ScanResult): { title: string; value: string }[] {
  return (['scanned', 'fired', 'skipped', 'failed'] as const).map((title) => ({
    title,
    value: formatValue(result[title]),
  }));
}

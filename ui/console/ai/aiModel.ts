// Everything the AI copilot board and the yield proposal page decide: the skill table, the figures,
// proposals as shown, the report queries, and the dry run's target, body and summary line.
import type { MetricItem } from '../../app/blocks/MetricStrip';
import { fixedDecimals, formatValue, lastDays } from '../../app/blocks/formatters';
import { listOf } from '../api/normalize';
import type { AdUnit, PlacementOptimizationInput, PlacementProposal, ReportQuery } from '../api/types';
import type { StatusColor } from '../shared/status';
import { nonBlank } from '../shared/fieldText';

export const DRY_RUN_FALLBACK = '优化预演失败';
export const NO_AD_UNIT = '暂无可用于优化的广告位数据';
export const PROPOSAL_LIMIT = 50;
export const WITHDRAWAL_LIMIT = 10;

export interface Skill {
  key: string;
  purpose: string;
  data: string;
  confirmation: string;
}

export const SKILLS: readonly Skill[] = [
  { key: 'mon.revenue.explain', purpose: '收益解释', data: '报表数据', confirmation: '只读' },
  { key: 'mon.payout.forecast', purpose: '付款预测', data: '结算和余额', confirmation: '只读' },
  { key: 'mon.network.recommend', purpose: '广告源推荐', data: '广告源表现', confirmation: '人工复核' },
  { key: 'mon.anomaly.detect', purpose: '异常发现', data: '预警和漏斗', confirmation: '规则优先' },
  {
    key: 'mon.placement.optimize',
    purpose: '广告位优化',
    data: '广告位和收益排序',
    confirmation: '需要审批',
  },
];

/** A confirmation that asks for a person is amber; read-only and rule-first ones are green. */
export function confirmationColor(confirmation: string): StatusColor {
  return confirmation === '人工复核' || confirmation === '需要审批' ? 'warning' : 'success';
}

const METRICS = ['fee_received', 'rate_fill', 'cpm'];

function reportQuery(groupByList: string[], now: Date): ReportQuery {
  return {
    groupByList,
    metrics: METRICS,
    dateRange: lastDays(30, now),
    revenueBasis: 'estimated',
    limit: 20,
  };
}

export function copilotQuery(now: Date = new Date()): ReportQuery {
  return reportQuery(['ad_unit_id', 'network'], now);
}

export function yieldQuery(now: Date = new Date()): ReportQuery {
  return reportQuery(['network'], now);
}

export function copilotMetrics(reportRows: number, withdrawals: number, alertRules: number): MetricItem[] {
  return [
    { label: '可用能力', value: String(SKILLS.length), hint: '收益相关任务', tone: 'good' },
    { label: '可用数据', value: String(reportRows), hint: '当前收益行' },
    { label: '提现参考', value: String(withdrawals), hint: '用于预测' },
    { label: '预警规则', value: String(alertRules), hint: '异常判断依据' },
    // A word, not a figure: it is translated like the page's other texts.
    { label: '执行方式', value: '需确认', valueIsText: true, hint: '不会自动付款或改配置', tone: 'warning' },
  ];
}

export interface ProposalView {
  id: string;
  title: string;
  /** The full title for the tooltip; absent when the id stands in for it. */
  fullTitle: string | undefined;
  createdAt: string | undefined;
  status: string | undefined;
  adUnitId: string | undefined;
  change: string;
  lift: string;
  comment: string | undefined;
  reviewedAt: string | undefined;
}

/** The expected lift in percent with two decimals, "--" when absent or not a number. */
export function liftText(value: unknown): string {
  if (value === null || value === undefined || value === '') return '--';
  const number = Number(value);
  return Number.isFinite(number) ? `${fixedDecimals(number, 2)}%` : '--';
}

export function proposalsOf(payload: unknown): ProposalView[] {
  return listOf<PlacementProposal>(payload).map((proposal, index) => {
    const id = nonBlank(proposal.id) ?? `proposal-${index + 1}`;
    const title = nonBlank(proposal.title);
    return {
      id,
      title: title ?? id,
      fullTitle: title,
      createdAt: nonBlank(proposal.createdAt),
      status: nonBlank(proposal.status),
      adUnitId: nonBlank(proposal.adUnitId),
      change: `${formatValue(nonBlank(proposal.fromNetwork))} -> ${formatValue(nonBlank(proposal.toNetwork))}`,
      lift: liftText(proposal.expectedLiftPct),
      comment: nonBlank(proposal.comment),
      reviewedAt: nonBlank(proposal.decidedAt) ?? nonBlank(proposal.updatedAt),
    };
  });
}

export const CHOOSE_AD_UNIT = '请先选择要预演的广告位';
export const AD_UNIT_LIMIT = 200;

export interface AdUnitOption {
  value: string;
  label: string;
}

/** The ad units a dry run can be for, named "name (id)"; units without an id are left out. */
export function adUnitOptions(payload: unknown): AdUnitOption[] {
  return listOf<AdUnit>(payload)
    .filter((unit) => typeof unit?.id === 'string' && unit.id !== '')
    .map((unit) => {
      const id = unit.id as string;
      const name = nonBlank(unit.name);
      return { value: id, label: name && name !== id ? `${name} (${id})` : id };
    });
}

/**
 * The unit a dry run is for: the one the user chose, when it is still listed. With no units at all
 * there is nothing to optimise; with units but no choice the user is asked to choose.
 */
export function dryRunTarget(
  chosen: string,
  options: readonly AdUnitOption[],
): { unit: string } | { error: string } {
  if (options.length === 0) return { error: NO_AD_UNIT };
  const unit = options.find((option) => option.value === chosen.trim());
  return unit ? { unit: unit.value } : { error: CHOOSE_AD_UNIT };
}

export function dryRunBody(adUnitId: string, now: Date = new Date()): PlacementOptimizationInput {
  const { from, to } = lastDays(30, now);
  return { adUnitIds: [adUnitId], from, to, approverEmployeeId: 'platform-approval', dryRun: true };
}

export interface DryRunAnswer {
  status?: unknown;
  created?: unknown;
  proposals?: unknown;
}

/** An answer that is not an object is kept as the status of an otherwise empty answer. */
export function dryRunAnswerOf(answer: unknown): DryRunAnswer {
  return typeof answer === 'object' && answer !== null && !Array.isArray(answer)
    ? (answer as DryRunAnswer)
    : { status: answer };
}

export function dryRunSummary(answer: DryRunAnswer): string {
  const count = Array.isArray(answer.proposals) ? answer.proposals.length : 0;
  return `${formatValue(answer.status)} · ${formatValue(answer.created)} 个审批 · ${formatValue(count)} 条建议`;
}

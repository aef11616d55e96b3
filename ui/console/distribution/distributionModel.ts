// What the distribution pages show from the downline rows of the caller's projection: the revenue
// split, the relation figures and the commission figures. Gross and the platform's margin belong to
// the platform view only, even when a row happens to carry them.
import type { RoleView } from '../../app/access/access';
import { formatMoneyFigure, numberOf, type MetricItem } from '../../app/blocks';
import type { UiLanguage } from '../../app/i18n/language';
import type { NormalizedReport } from '../api/normalize';
import type { ReportRow } from '../api/types';
import { reportCellText, reportColumns, type ReportColumn } from '../reports/reportModel';
import { nonBlank } from '../shared/fieldText';
import { wordView } from '../shared/vocabulary';
import { statementPeriod, type StatementPeriod } from '../finance/settlementModel';

export interface ShareTier {
  id: string;
  label: string;
  /** The party's role (merchant, agent) when the rows say it. */
  role?: string;
  amount: number;
  currency: string;
}

export interface RevenueShare {
  /** The server's window the amounts are summed over; null when it names none. */
  period: StatementPeriod | null;
  currency: string;
  gross?: number;
  platformCommission?: number;
  /** The first parties by amount; `partyCount` says how many there are in all. */
  tiers: ShareTier[];
  partyCount: number;
  net: number;
}

export interface ShareParts {
  gross: boolean;
  platformCommission: boolean;
  tiers: boolean;
  net: boolean;
}

export const SHARE_TIERS = 8;

function sum(rows: readonly ReportRow[], read: (row: ReportRow) => unknown): number {
  return rows.reduce((total, row) => total + numberOf(read(row)), 0);
}

function payeeAmount(row: ReportRow): unknown {
  return row.amount_local ?? row.own_override_amount ?? 0;
}

/**
 * One row per sale. A merchant's line and the agent override above it describe the same sale and both
 * carry its gross and margin; summing every row counts that sale twice.
 */
export function saleRows(rows: readonly ReportRow[]): ReportRow[] {
  const seen = new Set<string>();
  return rows.filter((row, index) => {
    const source = nonBlank(row.source_enterprise_id) ?? nonBlank(row.enterprise_id);
    const key = source
      ? [source, nonBlank(row.network) ?? '', nonBlank(row.report_date) ?? ''].join('|')
      : `#${index}`;
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

/** The payee of a row as a person reads it: its name, else its id, else its place. */
function payeeLabel(row: ReportRow, index: number): string {
  return (
    nonBlank(row.payee_name) ??
    nonBlank(row.payee_enterprise_id) ??
    nonBlank(row.source_name) ??
    nonBlank(row.source_enterprise_id) ??
    `Payee ${index + 1}`
  );
}

/** One tier per party (its rows summed over every ad source), largest first. */
function partyTiers(rows: readonly ReportRow[]): ShareTier[] {
  const parties = new Map<string, ShareTier>();
  rows.forEach((row, index) => {
    const id = nonBlank(row.payee_enterprise_id) ?? nonBlank(row.source_enterprise_id) ?? `row-${index}`;
    const tier = parties.get(id);
    if (tier) {
      tier.amount += numberOf(payeeAmount(row));
      return;
    }
    parties.set(id, {
      id,
      label: payeeLabel(row, index),
      ...(nonBlank(row.payee_role) ? { role: nonBlank(row.payee_role) } : {}),
      amount: numberOf(payeeAmount(row)),
      currency: nonBlank(row.currency) ?? 'USD',
    });
  });
  return [...parties.values()].sort((a, b) => b.amount - a.amount);
}

export function buildRevenueShare(
  rows: readonly ReportRow[],
  view: RoleView,
  window: Partial<StatementPeriod> = {},
): RevenueShare {
  const platform = view === 'platform';
  const sales = saleRows(rows);
  const tiers = partyTiers(rows);
  return {
    period: statementPeriod(window),
    currency: nonBlank(rows[0]?.currency) ?? 'USD',
    gross: platform ? sum(sales, (row) => row.gross_revenue) : undefined,
    platformCommission: platform ? sum(sales, (row) => row.platform_margin) : undefined,
    tiers: tiers.slice(0, SHARE_TIERS),
    partyCount: tiers.length,
    net: sum(rows, payeeAmount),
  };
}

export function shareParts(view: RoleView): ShareParts {
  const platform = view === 'platform';
  return { gross: platform, platformCommission: platform, tiers: platform || view === 'agent', net: true };
}

/** The party a relation row is about; rows without one are not counted as parties. */
function partyOf(row: ReportRow): string | undefined {
  return (
    nonBlank(row.payee_enterprise_id) ?? nonBlank(row.source_enterprise_id) ?? nonBlank(row.enterprise_id)
  );
}

/** `self` is the caller's own organisation, which is never one of its subordinates. */
export function relationMetrics(rows: readonly ReportRow[], view: RoleView, self?: string): MetricItem[] {
  const parties = new Set(
    rows.map(partyOf).filter((party): party is string => party !== undefined && party !== self),
  );
  const networks = new Set(
    rows.map((row) => nonBlank(row.network)).filter((n): n is string => n !== undefined),
  );
  return [
    {
      label: '可查看下级',
      value: String(parties.size),
      hint: view === 'agent' ? '仅下级' : '全部管理关系',
      tone: 'good',
    },
    { label: '关系记录', value: String(rows.length), hint: '用于结算复核' },
    { label: '相关广告源', value: String(networks.size), hint: '下游收益来源' },
    { label: '审批要求', value: '需要', valueIsText: true, hint: '变更上级或分成时', tone: 'warning' },
    { label: '数据边界', value: '已限制', valueIsText: true, hint: '同级代理不可见', tone: 'good' },
  ];
}

// Widths that fit the platform's eight columns beside the rail in a window 1,152 px wide (a 1280-px
// screen's window, fitted): a payee's name needs room, a role word and an amount little.
const RELATION_COLUMN_WIDTHS: Readonly<Record<string, number>> = {
  payee_enterprise_id: 176,
  payee_role: 84,
  network: 100,
};
const AMOUNT_COLUMN_WIDTH = 120;
/** The width the table has there (the region's inside, its scroll bar left out). */
export const RELATIONS_TABLE_ROOM = 962;

/** The relations table's columns: the server's, labelled, at widths that show every one of them. */
export function relationColumns(report: NormalizedReport): ReportColumn[] {
  return reportColumns(report).map((column) => ({
    ...column,
    width: RELATION_COLUMN_WIDTHS[column.key] ?? AMOUNT_COLUMN_WIDTH,
  }));
}

/** A relations cell: the payee by the name the server gives (else its id), a role as a word. */
export function relationCellText(row: ReportRow, key: string, language: UiLanguage): string {
  if (key === 'payee_enterprise_id')
    return nonBlank(row.payee_name) ?? reportCellText(row[key], key, language);
  if (key === 'payee_role' && nonBlank(row.payee_role)) return wordView(row.payee_role, language).text;
  return reportCellText(row[key], key, language);
}

export function commissionMetrics(rows: readonly ReportRow[], view: RoleView): MetricItem[] {
  const sales = saleRows(rows);
  // Amounts in the rows' currency, as the revenue share card beside the figures shows them.
  const money = (amount: number) => formatMoneyFigure(amount, nonBlank(rows[0]?.currency) ?? 'USD');
  // Sale totals are the platform's to read: other views keep the tile, saying it is not shown.
  const saleTotal = (label: string, field: SaleField, hint: string, hidden: HiddenTile): MetricItem =>
    view === 'platform'
      ? { label, value: money(sum(sales, field)), hint, tone: 'good' }
      : { label, value: '不显示', valueIsText: true, ...hidden };
  return [
    saleTotal('总收入', (row) => row.gross_revenue, '平台可见', { hint: '当前视角不显示', tone: 'neutral' }),
    {
      label: 'Payee net',
      value: money(sum(rows, (row) => row.fee_received ?? row.net)),
      hint: 'merchant and agent settlement',
    },
    saleTotal('平台留存', (row) => row.platform_margin, '按当前视角展示', {
      hint: '按当前视角展示',
      tone: 'warning',
    }),
    { label: '分成比例', value: '多级', valueIsText: true, hint: '支持多层级分成', tone: 'good' },
    // A word, not a figure: it is translated like the page's other texts (zh-CN showed "Approve").
    {
      label: 'Change control',
      value: 'Approve',
      valueIsText: true,
      hint: 'effective-period evidence',
      tone: 'warning',
    },
  ];
}

type SaleField = (row: ReportRow) => unknown;
type HiddenTile = Pick<MetricItem, 'hint' | 'tone'>;

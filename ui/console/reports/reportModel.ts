// Everything the report page decides: its state, the query it runs, table columns, pickers, the export
// readiness check and the CSV text. Pure; the page only composes.
import type { RoleView } from '../../app/access/access';
import {
  basisLabel,
  cellText,
  columnLabel,
  csvCell,
  fieldListText,
  fixedDecimals,
  formatPeriod,
  formatTime,
  isNumericLikeKey,
  lastDays,
  monthToDate,
  numberOf,
  splitFieldList,
} from '../../app/blocks';
import { neutralizeFormula } from '../../app/blocks/csvFormula';
import type { UiLanguage } from '../../app/i18n/language';
import type { NormalizedReport, SavedColumnTemplate, SavedReportTemplate } from '../api/normalize';
import type { ReportQuery, RevenueBasis } from '../api/types';

export const REPORT_PAGE_CODE = 'revenue_detail';
/**
 * The page asks for every row of the period (30 days of daily rows per ad source are a few hundred; per
 * ad unit and country, thousands), so that the table, the chart and the export describe the period the
 * header names; the server's cap. The table draws only the rows in view.
 */
export const REPORT_ROW_LIMIT = 10000;

/** Which period the query covers: the last 30 UTC days, or the month so far. */
export type ReportRange = 'last30' | 'monthToDate';

export interface ReportState {
  name: string;
  groupingText: string;
  metricsText: string;
  exportText: string;
  basis: RevenueBasis;
  range: ReportRange;
  compare: boolean;
}

export function defaultReportState(view: RoleView): ReportState {
  const platform = view === 'platform';
  return {
    name: 'Daily revenue',
    groupingText: 'date, network',
    metricsText: platform ? 'gross_revenue, fee_received, cpm' : 'fee_received, cpm',
    exportText: platform
      ? 'date, network, gross_revenue, fee_received, cpm'
      : 'date, network, fee_received, cpm',
    basis: 'estimated',
    range: 'last30',
    compare: true,
  };
}

export function rangeDates(range: ReportRange, now: Date = new Date()): { from: string; to: string } {
  return range === 'last30' ? lastDays(30, now) : monthToDate(now);
}

/** Keys as a saved view stores them: split, trimmed, empties dropped, the first of repeats kept. */
export function parseKeys(text: string): string[] {
  return [...new Set(splitFieldList(text))];
}

/** The query the panel runs: the page's grouping, metrics, basis and period. */
export function reportQueryOf(state: ReportState, now: Date = new Date()): ReportQuery {
  return {
    groupByList: parseKeys(state.groupingText),
    metrics: parseKeys(state.metricsText),
    dateRange: rangeDates(state.range, now),
    ...(state.compare ? { dateCompare: 'prev_period' as const } : {}),
    revenueBasis: state.basis,
    limit: REPORT_ROW_LIMIT,
  };
}

/** An empty result shaped like the query, for the loading preview. */
export function emptyReportFor(query: ReportQuery): NormalizedReport {
  return {
    projection: { view: '', columns: [] },
    rows: [],
    query: {
      groupByList: query.groupByList,
      metrics: query.metrics,
      revenueBasis: query.revenueBasis,
      dateRange: { from: query.dateRange.from, to: query.dateRange.to },
      dateCompare: query.dateCompare,
    },
  };
}

// ---- table ----

export interface ReportColumn {
  key: string;
  label: string;
  grouping: boolean;
  numeric: boolean;
  width: number;
}

/** Columns from the query the server executed: grouping, then each metric (with its comparison). */
export function reportColumnKeys(report: NormalizedReport): string[] {
  const { groupByList, metrics, dateCompare } = report.query;
  const metricKeys = metrics.flatMap((metric) =>
    dateCompare ? [metric, `${metric}_prev`, `${metric}_delta_rate`] : [metric],
  );
  return [...groupByList, ...metricKeys];
}

export function reportColumns(report: NormalizedReport): ReportColumn[] {
  const grouping = report.query.groupByList.length;
  return reportColumnKeys(report).map((key, index) => ({
    key,
    label: columnLabel(key),
    grouping: index < grouping,
    numeric: isNumericLikeKey(key),
    width: index < grouping ? 180 : 156,
  }));
}

/** Keys whose figures are percentages (the server sends 97.5 for 97.5 %). */
export function isPercentKey(key: string): boolean {
  const base = key.endsWith('_prev') ? key.slice(0, -'_prev'.length) : key;
  return base.startsWith('rate_') || base === 'fee_rate' || base.endsWith('_delta_rate');
}

function isNumeric(value: unknown): boolean {
  if (typeof value === 'number') return Number.isFinite(value);
  return typeof value === 'string' && value.trim() !== '' && Number.isFinite(Number(value));
}

/** Keys whose values are calendar days ("2026-11-15"). */
export function isDateKey(key: string): boolean {
  return key === 'date' || key.endsWith('_date');
}

/** A day as the screen's language writes it; anything that is not a readable day as it came. */
function dayText(value: unknown, language: UiLanguage): string | undefined {
  const day = formatTime(value, language);
  return day.readable ? day.text : undefined;
}

/**
 * A table cell: days in the screen's language, the shared cell text otherwise, with "%" after a
 * percentage so it never reads as an amount. (The CSV export keeps the server's values.)
 */
export function reportCellText(value: unknown, key: string, language: UiLanguage): string {
  if (isDateKey(key)) {
    const day = dayText(value, language);
    if (day !== undefined) return day;
  }
  const text = cellText(value, key);
  return isPercentKey(key) && isNumeric(value) ? `${text}%` : text;
}

/** The width of columns side by side. */
export function columnsWidth(columns: readonly ReportColumn[]): number {
  return columns.reduce((sum, column) => sum + column.width, 0);
}

export function tableMinWidth(columnCount: number): number {
  return Math.max(1120, 156 * columnCount);
}

// ---- header, summary and chart ----

export function firstMetricOf(report: NormalizedReport): string {
  return report.query.metrics[0] ?? 'fee_received';
}

export function headerLine(report: NormalizedReport, basis: string, language: UiLanguage): string {
  const { from, to } = report.query.dateRange;
  return `${formatPeriod(from, to, language)} · ${basisLabel(basis)} · ${columnLabel(firstMetricOf(report))}`;
}

export interface SummaryTile {
  label: string;
  value: string;
}

/**
 * The first metric over the whole period: the server's total. Only a server that sends no totals gets
 * the sum of the rows, and then only when it sent them all.
 */
export function primaryTotal(report: NormalizedReport): number | undefined {
  const metric = firstMetricOf(report);
  if (report.totals) return numberOf(report.totals[metric]);
  if (report.totalRows !== undefined && report.totalRows > report.rows.length) return undefined;
  return report.rows.reduce((sum, row) => sum + numberOf(row[metric]), 0);
}

export { rowCountOf } from '../api/normalize';

export function summaryTiles(report: NormalizedReport, views: number, fieldSets: number): SummaryTile[] {
  const total = primaryTotal(report);
  return [
    { label: '主指标合计', value: total === undefined ? '--' : fixedDecimals(total, 2) },
    { label: '汇总方式', value: fieldListText(report.query.groupByList.join(' ')) || 'none' },
    { label: '指标', value: fieldListText(report.query.metrics.join(' ')) || 'none' },
    { label: '常用配置', value: `${views} 个视图 · ${fieldSets} 组导出字段` },
  ];
}

export interface ChartData {
  categories: string[];
  values: number[];
  seriesName: string;
}

/** Metrics that are ratios of sums: adding them across rows means nothing, so a bar shows their mean. */
function isRatioMetric(key: string): boolean {
  return key === 'cpm' || key.startsWith('rate_') || key === 'fee_rate' || key.endsWith('_delta_rate');
}

/**
 * One bar per ad source (else per day) over every row of the result, so the chart covers the same
 * period as the total; rows without either are their own bars.
 */
export function chartData(report: NormalizedReport, language: UiLanguage): ChartData {
  const metric = firstMetricOf(report);
  const bars = new Map<string, { sum: number; count: number }>();
  report.rows.forEach((row, index) => {
    let category = String(index + 1);
    for (const key of ['network', 'date']) {
      const value = row[key];
      if (value !== undefined && value !== null && value !== '') {
        category = (isDateKey(key) ? dayText(value, language) : undefined) ?? String(value);
        break;
      }
    }
    const bar = bars.get(category) ?? { sum: 0, count: 0 };
    bar.sum += numberOf(row[metric]);
    bar.count += 1;
    bars.set(category, bar);
  });
  const ratio = isRatioMetric(metric);
  return {
    categories: [...bars.keys()],
    values: [...bars.values()].map((bar) => (ratio ? bar.sum / bar.count : bar.sum)),
    seriesName: metric,
  };
}

// ---- pickers ----

const GROUPING_BASE = ['date', 'network', 'ad_unit', 'country', 'site', 'downstream_merchant'];
const METRIC_BASE = ['gross_revenue', 'fee_received', 'platform_margin', 'cpm', 'rate_fill', 'fee_rate'];

function isComparisonKey(key: string): boolean {
  return key.endsWith('_prev') || key.endsWith('_delta_rate');
}

function uniqueKeys(keys: readonly string[]): string[] {
  return [...new Set(keys.filter((key) => key !== '' && !isComparisonKey(key)))];
}

function firstRowKeys(report: NormalizedReport): string[] {
  return report.rows.slice(0, 3).flatMap((row) => Object.keys(row));
}

export function groupingCandidates(report: NormalizedReport, groupingText: string): string[] {
  const found = [
    ...report.query.groupByList,
    ...splitFieldList(groupingText),
    ...report.projection.columns,
    ...firstRowKeys(report),
  ].filter((key) => !isNumericLikeKey(key));
  return uniqueKeys([...GROUPING_BASE, ...found]);
}

export function metricCandidates(report: NormalizedReport, metricsText: string): string[] {
  const found = [
    ...report.query.metrics,
    ...splitFieldList(metricsText),
    ...report.projection.columns,
    ...firstRowKeys(report),
  ].filter(isNumericLikeKey);
  return uniqueKeys([...METRIC_BASE, ...found]);
}

export function exportCandidates(report: NormalizedReport, exportText: string): string[] {
  return uniqueKeys([
    ...report.projection.columns,
    ...splitFieldList(exportText),
    ...report.query.groupByList,
    ...report.query.metrics,
    ...firstRowKeys(report),
  ]);
}

/** Pressing a picker button: every occurrence of the key goes, or the key is appended. */
export function toggleKey(text: string, key: string): string {
  const keys = splitFieldList(text);
  return (keys.includes(key) ? keys.filter((item) => item !== key) : [...keys, key]).join(', ');
}

// ---- export ----

export type ReadinessLevel = 'blocking' | 'gaps' | 'ready';

export interface Readiness {
  level: ReadinessLevel;
  label: string;
  color: 'danger' | 'warning' | 'success';
  value: number;
}

export function exportReadiness(report: NormalizedReport, views: number, fieldSets: number): Readiness {
  if (report.rows.length === 0 || report.query.metrics.length === 0)
    return { level: 'blocking', label: '需要补充', color: 'danger', value: 38 };
  if (views === 0 || fieldSets === 0)
    return { level: 'gaps', label: '基本可导出', color: 'warning', value: 76 };
  return { level: 'ready', label: '可以导出', color: 'success', value: 100 };
}

export function exportFields(report: NormalizedReport, exportText: string): string[] {
  const keys = splitFieldList(exportText);
  return keys.length > 0 ? keys : exportCandidates(report, exportText);
}

function isMissing(value: unknown): boolean {
  return value === null || value === undefined || value === '';
}

function csvField(text: string): string {
  return csvCell(neutralizeFormula(text));
}

export function reportCsv(report: NormalizedReport, fields: readonly string[]): string {
  const header = fields.map((key) => csvField(columnLabel(key))).join(',');
  const lines = report.rows.map((row) =>
    fields
      .map((key) => {
        const text = cellText(row[key], key);
        // The placeholder of a missing value is ours, not a tenant's text.
        return isMissing(row[key]) ? csvCell(text) : csvField(text);
      })
      .join(','),
  );
  return [header, ...lines].join('\n');
}

export function reportCsvFileName(now: Date = new Date()): string {
  return `orvane-monetization-report-${now.toISOString().slice(0, 10)}.csv`;
}

// ---- saving ----

export function viewErrors(
  state: Pick<ReportState, 'name' | 'groupingText' | 'metricsText'>,
  pageCode = REPORT_PAGE_CODE,
): string[] {
  const errors: string[] = [];
  if (state.name.trim() === '') errors.push('Name is required');
  if (pageCode.trim() === '') errors.push('Page code is required');
  if (parseKeys(state.groupingText).length === 0) errors.push('At least one group dimension is required');
  if (parseKeys(state.metricsText).length === 0) errors.push('At least one metric is required');
  return errors;
}

export function viewTemplateInput(state: ReportState, pageCode = REPORT_PAGE_CODE) {
  const basis: string = state.basis;
  return {
    name: state.name,
    pageCode,
    filters: {
      groupByList: parseKeys(state.groupingText),
      metrics: parseKeys(state.metricsText),
      revenueBasis: (basis.trim() === '' ? 'estimated' : basis) as RevenueBasis,
    },
  };
}

export function fieldSetErrors(exportText: string, pageCode = REPORT_PAGE_CODE): string[] {
  const errors: string[] = [];
  if (pageCode.trim() === '') errors.push('Page code is required');
  if (parseKeys(exportText).length === 0) errors.push('At least one column is required');
  return errors;
}

export function fieldSetTemplateInput(exportText: string, pageCode = REPORT_PAGE_CODE) {
  return { pageCode, columns: parseKeys(exportText).map((key, index) => ({ key, order: index + 1 })) };
}

/** Using a saved view: its name, grouping and metrics replace the page's. */
export function applySavedView(state: ReportState, view: SavedReportTemplate): ReportState {
  const basis =
    view.revenueBasis === 'settled' || view.revenueBasis === 'estimated' ? view.revenueBasis : state.basis;
  return {
    ...state,
    name: view.name,
    groupingText: view.groupByList.join(', '),
    metricsText: view.metrics.join(', '),
    basis,
  };
}

export function applySavedFieldSet(state: ReportState, set: SavedColumnTemplate): ReportState {
  return { ...state, exportText: set.columns.join(', ') };
}

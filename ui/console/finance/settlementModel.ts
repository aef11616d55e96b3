// The settlement statement built from the caller's downline rows, and the reconciliation query.
import type { RoleView } from '../../app/access/access';
import { lastDays, numberOf } from '../../app/blocks';
import type { ReportQuery, ReportRow } from '../api/types';
import { nonBlank } from '../shared/fieldText';

export interface StatementLine {
  key: string;
  label: string;
  /** The organisation paid by this line, when the row names it. */
  payee?: string;
  amount: number;
  currency: string;
  description: string;
}

/** The days a statement's rows cover, as the server names them. */
export interface StatementPeriod {
  from: string;
  to: string;
}

export interface SettlementStatement {
  id: string;
  /** The server's window over which the lines are summed; null when it names none. */
  period: StatementPeriod | null;
  currency: string;
  totals: { net: number };
  lineItems: StatementLine[];
  /** How many lines the statement has in all; `lineItems` holds the first of them. */
  lineCount: number;
  /**
   * The day the server names as the statement's issue day; null when it names none. The server gives
   * the 30-day statement no status of its own: each line carries its payment status instead.
   */
  issuedAt: string | null;
}

export const STATEMENT_LINES = 8;

/** A row's payee amount: its own amount, else the override above it, else 0. */
export function rowAmount(row: ReportRow): number {
  return numberOf(row.amount_local ?? row.own_override_amount ?? 0);
}

export function emptyStatement(): SettlementStatement {
  return {
    id: 'empty-settlement',
    period: null,
    currency: 'USD',
    totals: { net: 0 },
    lineItems: [{ key: 'net', label: 'Net', amount: 0, currency: 'USD', description: '' }],
    lineCount: 1,
    issuedAt: null,
  };
}

/** A line as a person reads it: who is paid (its name, else its id) and for which ad source. */
function lineLabel(row: ReportRow): string | undefined {
  const party =
    nonBlank(row.payee_name) ??
    nonBlank(row.payee_enterprise_id) ??
    nonBlank(row.source_name) ??
    nonBlank(row.source_enterprise_id);
  if (!party) return undefined;
  const network = nonBlank(row.network);
  return network ? `${party} · ${network}` : party;
}

/**
 * The rows a view's statement holds: a merchant's are the lines paid to the merchant itself (`self`, the
 * caller's organisation), whatever role word they carry; the other views see every line of their scope.
 */
export function statementRows(rows: readonly ReportRow[], view: RoleView, self?: string): ReportRow[] {
  if (view !== 'merchant') return [...rows];
  return rows.filter((row) => {
    const payee = nonBlank(row.payee_enterprise_id);
    return payee === undefined || self === undefined || payee === self;
  });
}

/** The window the rows were summed over; the rows' own dates only say when it ended or was issued. */
export function statementPeriod(window: Partial<StatementPeriod>): StatementPeriod | null {
  const from = nonBlank(window.from);
  const to = nonBlank(window.to);
  return from && to ? { from, to } : null;
}

export function buildStatement(
  rows: readonly ReportRow[],
  window: Partial<StatementPeriod> = {},
): SettlementStatement {
  const first = rows[0];
  if (!first) return emptyStatement();
  const currency = nonBlank(first.currency) ?? 'USD';
  return {
    id: nonBlank(first.id) ?? 'settlements',
    period: statementPeriod(window),
    currency,
    totals: { net: rows.reduce((sum, row) => sum + rowAmount(row), 0) },
    lineItems: rows.slice(0, STATEMENT_LINES).map((row, index) => {
      const payee = nonBlank(row.payee_enterprise_id) ?? nonBlank(row.source_enterprise_id);
      return {
        key: nonBlank(row.payee_role) ?? 'net',
        label: lineLabel(row) ?? `Settlement ${index + 1}`,
        ...(payee ? { payee } : {}),
        amount: rowAmount(row),
        currency,
        description: nonBlank(row.pay_status) ?? '',
      };
    }),
    lineCount: rows.length,
    issuedAt: nonBlank(first.issued_date) ?? null,
  };
}

/** Lines with one of the keys (all of them without keys). */
export function visibleLines(statement: SettlementStatement, keys?: readonly string[]): StatementLine[] {
  return keys ? statement.lineItems.filter((line) => keys.includes(line.key)) : statement.lineItems;
}

export function reconcileQuery(view: RoleView, now: Date = new Date()): ReportQuery {
  return {
    groupByList: ['network'],
    // On the estimated basis fee_received is the estimate, beside what was settled and their ratio.
    metrics:
      view === 'platform'
        ? ['gross_revenue', 'fee_received', 'fee_received_real', 'rate_real', 'platform_margin']
        : ['fee_received', 'fee_received_real', 'rate_real'],
    dateRange: lastDays(30, now),
    revenueBasis: 'estimated',
    limit: 20,
  };
}

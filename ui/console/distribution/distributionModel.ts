// What the distribution pages show from the downline rows of the caller's projection: the revenue
// split, the relation figures and the commission figures. Gross and the platform's margin belong to
// the platform view only, even when a row happens to carry them.
import type { RoleView } from '../../app/access/access';
import { fixedDecimals, numberOf, type MetricItem } from '../../app/blocks';
import type { ReportRow } from '../api/types';

export interface ShareTier {
  id: string;
  label: string;
  amount: number;
  currency: string;
}

export interface RevenueShare {
  currency: string;
  gross?: number;
  platformCommission?: number;
  tiers: ShareTier[];
  net: number;
}

export interface ShareParts {
  gross: boolean;
  platformCommission: boolean;
  tiers: boolean;
  net: boolean;
}

export const SHARE_TIERS = 8;

function text(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

function sum(rows: readonly ReportRow[], read: (row: ReportRow) => unknown): number {
  return rows.reduce((total, row) => total + numberOf(read(row)), 0);
}

function payeeAmount(row: ReportRow): unknown {
  return row.amount_local ?? row.own_override_amount ?? 0;
}

export function buildRevenueShare(rows: readonly ReportRow[], view: RoleView): RevenueShare {
  const platform = view === 'platform';
  return {
    currency: text(rows[0]?.currency) ?? 'USD',
    gross: platform ? sum(rows, (row) => row.gross_revenue) : undefined,
    platformCommission: platform ? sum(rows, (row) => row.platform_margin) : undefined,
    tiers: rows.slice(0, SHARE_TIERS).map((row, index) => ({
      id: text(row.id) ?? text(row.payee_enterprise_id) ?? String(index),
      label: text(row.payee_enterprise_id) ?? text(row.source_enterprise_id) ?? `Payee ${index + 1}`,
      amount: numberOf(payeeAmount(row)),
      currency: text(row.currency) ?? 'USD',
    })),
    net: sum(rows, payeeAmount),
  };
}

export function shareParts(view: RoleView): ShareParts {
  const platform = view === 'platform';
  return { gross: platform, platformCommission: platform, tiers: platform || view === 'agent', net: true };
}

/** The party a relation row is about; rows without one are not counted as parties. */
function partyOf(row: ReportRow): string | undefined {
  return text(row.payee_enterprise_id) ?? text(row.source_enterprise_id) ?? text(row.enterprise_id);
}

export function relationMetrics(rows: readonly ReportRow[], view: RoleView): MetricItem[] {
  const parties = new Set(rows.map(partyOf).filter((party): party is string => party !== undefined));
  const networks = new Set(rows.map((row) => text(row.network)).filter((n): n is string => n !== undefined));
  return [
    {
      label: '可查看下级',
      value: String(parties.size),
      hint: view === 'agent' ? '仅下级' : '全部管理关系',
      tone: 'good',
    },
    { label: '关系记录', value: String(rows.length), hint: '用于结算复核' },
    { label: '相关广告源', value: String(networks.size), hint: '下游收益来源' },
    { label: '审批要求', value: '需要', hint: '变更上级或分成时', tone: 'warning' },
    { label: '数据边界', value: '已限制', hint: '同级代理不可见', tone: 'good' },
  ];
}

export function commissionMetrics(rows: readonly ReportRow[], view: RoleView): MetricItem[] {
  const platform = view === 'platform';
  return [
    platform
      ? {
          label: '总收入',
          value: fixedDecimals(sum(rows, (row) => row.gross_revenue)),
          hint: '平台可见',
          tone: 'good',
        }
      : { label: '总收入', value: '不显示', hint: '当前视角不显示', tone: 'neutral' },
    {
      label: 'Payee net',
      value: fixedDecimals(sum(rows, (row) => row.fee_received ?? row.net)),
      hint: 'merchant and agent settlement',
    },
    platform
      ? {
          label: '平台留存',
          value: fixedDecimals(sum(rows, (row) => row.platform_margin)),
          hint: '按当前视角展示',
          tone: 'good',
        }
      : { label: '平台留存', value: '不显示', hint: '按当前视角展示', tone: 'warning' },
    { label: '分成比例', value: '多级', hint: '支持多层级分成', tone: 'good' },
    { label: 'Change control', value: 'Approve', hint: 'effective-period evidence', tone: 'warning' },
  ];
}

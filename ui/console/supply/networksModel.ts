// Ad sources as the registry and the accounts page show them: counts, table rows and cards.
import type { MetricItem } from '../../app/blocks';
import type { CredentialField, NetworkDescriptor } from '../api/types';

function texts(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];
}

function schemaOf(network: NetworkDescriptor): CredentialField[] {
  return Array.isArray(network.credentialSchema)
    ? network.credentialSchema.filter((field) => typeof field === 'object' && field !== null)
    : [];
}

export interface NetworkRow {
  network: string;
  granularity: string;
  authType: string;
  placements: string[];
  /** The first four placements, the ones the table shows as chips. */
  placementChips: string[];
  currencies: string[];
  fieldCount: number;
  requiredCount: number;
}

export function networkRow(network: NetworkDescriptor): NetworkRow {
  const schema = schemaOf(network);
  const placements = texts(network.supportedPlacements);
  const granularity = typeof network.revenueGranularity === 'string' ? network.revenueGranularity.trim() : '';
  return {
    network: typeof network.network === 'string' ? network.network : '--',
    granularity: granularity || 'account-daily',
    authType: typeof network.authType === 'string' && network.authType ? network.authType : '--',
    placements,
    placementChips: placements.slice(0, 4),
    currencies: texts(network.supportedCurrencies),
    fieldCount: schema.length,
    requiredCount: schema.filter((field) => field.required === true).length,
  };
}

export function networkRows(networks: readonly NetworkDescriptor[]): NetworkRow[] {
  return networks.map(networkRow);
}

export function currencyText(row: NetworkRow): string {
  return row.currencies.length > 0 ? row.currencies.join(', ') : 'USD';
}

export function placementsText(row: NetworkRow): string {
  return row.placements.length > 0 ? row.placements.join(' / ') : '暂无广告位';
}

function distinct(lists: readonly string[][]): number {
  return new Set(lists.flat()).size;
}

export function registryMetrics(rows: readonly NetworkRow[]): MetricItem[] {
  return [
    {
      label: '广告源',
      value: String(rows.length),
      hint: '已接入来源',
      tone: rows.length > 0 ? 'good' : 'warning',
    },
    {
      label: '开放授权',
      value: String(rows.filter((row) => row.authType === 'oauth').length),
      hint: '使用已保存授权',
    },
    {
      label: '密钥授权',
      value: String(rows.filter((row) => row.authType === 'api_key').length),
      hint: '服务端保存密钥',
    },
    { label: '广告位形式', value: String(distinct(rows.map((row) => row.placements))), hint: '可展示形式' },
    { label: '结算币种', value: String(distinct(rows.map((row) => row.currencies))), hint: '收益结算' },
  ];
}

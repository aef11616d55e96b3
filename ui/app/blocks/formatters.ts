import { displayLocale } from '../i18n/language';
import { formatTime } from './valueFormat';
export function formatValue(value: unknown): string {
  if (value === null || value === undefined) return '--';
  if (typeof value === 'number') return Number.isFinite(value) ? value.toLocaleString(displayLocale()) : '--';
  return String(value);
}

/** A time as text in the UI language and local zone ("2026年12月5日 18:42"); see TimeCell for pages. */
export function formatDateTime(value: unknown): string {
  if (typeof value !== 'string' || value === '') return '--';
  return formatTime(value, displayLocale()).text;
}

export function numberOf(value: unknown): number {
  const number = Number(value ?? 0);
  return Number.isFinite(number) ? number : 0;
}

export function fixedDecimals(value: unknown, digits = 2): string {
  return withDigits(numberOf(value), digits);
}

function withDigits(number: number, digits: number): string {
  return number.toLocaleString(displayLocale(), {
    minimumFractionDigits: digits,
    maximumFractionDigits: digits,
  });
}

// Words of measured quantities: counts, and numeric like amounts and rates.
const MEASURED = ['quantity', 'request', 'fill', 'show', 'click', 'impression', 'count'];
const COUNT_WORDS = new Set([...MEASURED, 'row', 'view', 'views']);
const NUMERIC_WORDS = new Set([
  ...MEASURED,
  ...['revenue', 'fee', 'margin', 'cpm', 'ecpm', 'rate', 'amount', 'commission', 'spend', 'balance'],
  ...['gross', 'net', 'price', 'cost'],
]);

function hasPart(key: string, words: Set<string>): boolean {
  return key
    .toLowerCase()
    .split('_')
    .some((part) => words.has(part));
}

export function isCountLikeKey(key: string): boolean {
  return hasPart(key, COUNT_WORDS);
}

export function isNumericLikeKey(key: string): boolean {
  return hasPart(key, NUMERIC_WORDS);
}

/** A report or settlement cell: counts without decimals, amounts and rates with exactly two. */
export function cellText(value: unknown, key: string): string {
  if (value === null || value === undefined || value === '') return '--';
  let number: number | null = null;
  if (typeof value === 'number' && Number.isFinite(value)) number = value;
  else if (typeof value === 'string' && value.trim() !== '' && Number.isFinite(Number(value)))
    number = Number(value);
  if (number === null) return String(value);
  return withDigits(number, isCountLikeKey(key) ? 0 : 2);
}

export function csvCell(text: string): string {
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** Offers text to the user as a file through a temporary object URL. */
export function downloadText(text: string, fileName: string, contentType: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: contentType }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.append(link);
  try {
    link.click();
  } finally {
    link.remove();
    URL.revokeObjectURL(url);
  }
}

export const COLUMN_LABELS: Readonly<Record<string, string>> = {
  date: '日期',
  report_date: '报表日期',
  issued_date: '出账日期',
  network: '广告源',
  site: '站点',
  ad_unit: '广告位',
  placement: '版位',
  country: '国家',
  payee_enterprise_id: '收款方',
  payee_role: '收款方角色',
  source_enterprise_id: '来源企业',
  downstream_merchant: '下游商户',
  gross_revenue: '总收入',
  fee_received: '净收入',
  fee_received_real: '实际净收入',
  fee_rate: '分成比例',
  platform_margin: '平台毛利',
  cpm: '千次展示收益',
  ecpm: '有效千次展示收益',
  rate_fill: '填充率',
  rate_real: '实际比例',
  margin_rate: '毛利率',
  amount_local: '本币金额',
  own_override_amount: '调整金额',
  net: '净额',
  quantity_request: '请求',
  quantity_fill: '填充',
  quantity_show: '展示',
  quantity_click: '点击',
  pay_status: '支付状态',
  currency: '币种',
};

export function columnLabel(key: string): string {
  const known = COLUMN_LABELS[key];
  if (known !== undefined) return known;
  if (key.endsWith('_prev')) return `${columnLabel(key.slice(0, -'_prev'.length))} 上期`;
  if (key.endsWith('_delta_rate')) return `${columnLabel(key.slice(0, -'_delta_rate'.length))} 变化`;
  return key.replace(/_/g, ' ');
}

export function splitFieldList(text: string): string[] {
  return text
    .split(/[\s,]+/)
    .map((part) => part.trim())
    .filter((part) => part !== '');
}

export function fieldListText(text: string): string {
  return splitFieldList(text).map(columnLabel).join('、');
}

export function basisLabel(basis: string | null | undefined): string {
  return basis === 'settled' ? '已结算' : '预估';
}

const REPORT_NAME_WORDS: Readonly<Record<string, string>> = {
  Daily: '每日',
  Network: '网络',
  margin: '毛利',
  revenue: '收入',
};

export function reportNameText(text: string): string {
  return text.replace(/\b(Daily|Network|margin|revenue)\b/g, (word) => REPORT_NAME_WORDS[word] ?? word);
}

/**
 * The last `days` days as UTC calendar dates, today included as `to`. The platform counts both ends of a
 * range, so the range starts `days - 1` days back: "the last 30 days" sums 30 days, not 31.
 */
export function lastDays(days = 30, now: Date = new Date()): { from: string; to: string } {
  const from = new Date(now.getTime() - (days - 1) * 86_400_000);
  return { from: from.toISOString().slice(0, 10), to: now.toISOString().slice(0, 10) };
}

/** From the first of this UTC month to today, as UTC calendar dates. */
export function monthToDate(now: Date = new Date()): { from: string; to: string } {
  const today = now.toISOString().slice(0, 10);
  return { from: `${today.slice(0, 8)}01`, to: today };
}

// How server values read on a page: times in the UI language and the local zone, amounts with their
// exact digits. Every function takes the language (and, for tests, the zone and the clock) as input.
import type { UiLanguage } from '../i18n/language';

export const MISSING_TEXT = '--';

/** A value the formatter could not read, shown as it came (it is data, never translated). */
export interface FormattedValue {
  text: string;
  /** False when `text` is the input as it came (unreadable) or the missing mark. */
  readable: boolean;
}

const DATE_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;
// ISO date-times as the platform sends them; anything else is not a time (Date.parse would guess).
const DATE_TIME = /^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:?\d{2})?$/;

function textOf(value: unknown): string | undefined {
  if (value === null || value === undefined) return undefined;
  if (typeof value === 'string') return value.trim() === '' ? undefined : value;
  return String(value);
}

export interface TimeOptions {
  /** The IANA zone; the machine's own when left out. */
  timeZone?: string;
}

/** "2026年12月5日 18:42" / "Dec 5, 2026, 6:42 PM"; a calendar date ("2026-12-05") without a time. */
export function formatTime(value: unknown, language: UiLanguage, options: TimeOptions = {}): FormattedValue {
  const text = textOf(value);
  if (text === undefined) return { text: MISSING_TEXT, readable: false };
  const month = language === 'zh-CN' ? 'long' : 'short';
  const day = DATE_ONLY.exec(text);
  if (day) {
    // A calendar date is the same day everywhere: formatted in UTC so no zone moves it.
    const at = Date.UTC(Number(day[1]), Number(day[2]) - 1, Number(day[3]));
    const date = new Date(at);
    if (date.getUTCDate() !== Number(day[3])) return { text, readable: false };
    return {
      text: new Intl.DateTimeFormat(language, {
        year: 'numeric',
        month,
        day: 'numeric',
        timeZone: 'UTC',
      }).format(date),
      readable: true,
    };
  }
  if (!DATE_TIME.test(text.trim())) return { text, readable: false };
  const at = Date.parse(text.trim());
  if (Number.isNaN(at)) return { text, readable: false };
  return {
    text: new Intl.DateTimeFormat(language, {
      year: 'numeric',
      month,
      day: 'numeric',
      // "18:42" and "01:00" in Chinese, "6:42 PM" in English.
      hour: language === 'zh-CN' ? '2-digit' : 'numeric',
      minute: '2-digit',
      timeZone: options.timeZone,
    }).format(new Date(at)),
    readable: true,
  };
}

/** The days a figure covers, "Nov 15, 2026 – Dec 14, 2026": each end as `formatTime` writes it. */
export function formatPeriod(from: unknown, to: unknown, language: UiLanguage): string {
  return `${formatTime(from, language).text} – ${formatTime(to, language).text}`;
}

const RELATIVE_STEPS: readonly [Intl.RelativeTimeFormatUnit, number][] = [
  ['second', 60],
  ['minute', 60],
  ['hour', 24],
  ['day', 7],
];

/**
 * "3 分钟前" / "3 minutes ago" for the recent past (and near future) up to a week; older times, and
 * calendar dates, in full as formatTime gives them.
 */
export function formatRelativeTime(
  value: unknown,
  language: UiLanguage,
  now: Date,
  options: TimeOptions = {},
): FormattedValue {
  const full = formatTime(value, language, options);
  const text = textOf(value);
  if (!full.readable || text === undefined || DATE_ONLY.test(text)) return full;
  let amount = (Date.parse(text.trim()) - now.getTime()) / 1000;
  const words = new Intl.RelativeTimeFormat(language, { numeric: 'auto' });
  for (const [unit, size] of RELATIVE_STEPS) {
    if (Math.abs(amount) < size) {
      // Under a minute reads as "now" rather than a count of seconds that is stale at once.
      if (unit === 'second') return { text: words.format(0, 'second'), readable: true };
      return { text: words.format(Math.trunc(amount), unit), readable: true };
    }
    amount /= size;
  }
  return full;
}

const DECIMAL = /^([+-]?)(\d+)(?:\.(\d+))?$/;

/**
 * An amount with every digit it has: grouped, at least two decimals, trailing zeros beyond two
 * dropped ("8620.000000" → "8,620.00", "0.123400" → "0.1234"). Decimal strings keep precision a
 * number would lose; what is not a decimal comes back as it is.
 */
export function formatDecimal(value: unknown, language: UiLanguage): FormattedValue {
  let text = textOf(value);
  if (text === undefined) return { text: MISSING_TEXT, readable: false };
  if (typeof value === 'number') {
    if (!Number.isFinite(value)) return { text, readable: false };
    // Numbers print in exponent form beyond 1e21 or below 1e-6; fixed-point digits read the same.
    if (/e/i.test(text))
      text =
        Math.abs(value) >= 1
          ? BigInt(Math.trunc(value)).toString()
          : value.toFixed(Math.min(20, -Math.floor(Math.log10(Math.abs(value))) + 6));
  }
  const parts = DECIMAL.exec(text.trim());
  if (!parts) return { text, readable: false };
  const [, sign = '', whole = '0', fraction = ''] = parts;
  const kept = fraction.replace(/0+$/, '').padEnd(2, '0');
  const grouped = new Intl.NumberFormat(language, { useGrouping: true }).format(BigInt(whole));
  const negative = sign === '-' && /[1-9]/.test(whole + fraction);
  return { text: `${negative ? '-' : ''}${grouped}.${kept}`, readable: true };
}

/** "8,620.00 USD": the exact amount, then the currency code when there is one. */
export function formatMoney(amount: unknown, currency: unknown, language: UiLanguage): FormattedValue {
  const number = formatDecimal(amount, language);
  const code = typeof currency === 'string' ? currency.trim() : '';
  if (!number.readable || code === '') return number;
  return { text: `${number.text} ${code}`, readable: true };
}

// Money typed by a user stays a decimal string from the field to the request body: it is checked and
// compared as text and scaled integers, never through a float, so 0.1 + 0.2 style drift cannot creep in.
import { plainDecimalText } from '../../app/blocks/moneyFigure';

/** Fractional digits the server keeps for amounts (micro units). */
export const AMOUNT_SCALE = 6;

const DECIMAL = /^(\d+)(?:\.(\d+))?$|^\.(\d+)$/;

export type DecimalCheck =
  { ok: true; text: string; units: bigint } | { ok: false; reason: 'empty' | 'format' | 'precision' };

/**
 * Reads typed text as a non-negative decimal: digits with an optional point and at most `scale`
 * fractional digits. `text` is the canonical form sent to the server (no leading zeros, the
 * fraction as typed), `units` the amount in 10^-scale units.
 */
export function parseDecimal(input: string, scale = AMOUNT_SCALE): DecimalCheck {
  const trimmed = input.trim();
  if (trimmed === '') return { ok: false, reason: 'empty' };
  const match = DECIMAL.exec(trimmed);
  if (!match) return { ok: false, reason: 'format' };
  const whole = (match[1] ?? '0').replace(/^0+(?=\d)/, '');
  const fraction = match[2] ?? match[3] ?? '';
  if (fraction.length > scale) return { ok: false, reason: 'precision' };
  const units = BigInt(whole) * 10n ** BigInt(scale) + BigInt((fraction || '0').padEnd(scale, '0'));
  return { ok: true, text: fraction ? `${whole}.${fraction}` : whole, units };
}

/**
 * An amount the server sent (decimal text or a number) in 10^-scale units, rounded half away from
 * zero at the last unit; null when it is not a finite amount.
 */
export function amountUnits(value: unknown, scale = AMOUNT_SCALE): bigint | null {
  const text = plainDecimalText(value);
  if (text === null) return null;
  const negative = text.startsWith('-');
  const digits = negative ? text.slice(1) : text;
  const [whole = '0', fraction = ''] = digits.split('.');
  const kept = fraction.slice(0, scale).padEnd(scale, '0');
  let units = BigInt(whole || '0') * 10n ** BigInt(scale) + BigInt(kept || '0');
  if ((fraction[scale] ?? '0') >= '5') units += 1n;
  return negative ? -units : units;
}

/** Typed text that reads as a decimal greater than zero. */
export function isPositiveDecimal(input: string): boolean {
  const parsed = parseDecimal(input);
  return parsed.ok && parsed.units > 0n;
}

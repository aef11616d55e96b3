// A money figure (a statement line, a total, a balance, a dashboard figure): rounded to cents on the
// decimal digits (so 1.005 shows 1.01, as a person rounds it), grouped in thousands, with the
// currency's sign in front. A record's own amount keeps every digit instead (formatMoney).

const CURRENCY_SYMBOLS: Readonly<Record<string, string>> = {
  USD: '$',
  CNY: '¥',
  EUR: '€',
  GBP: '£',
  JPY: '¥',
};

/** Rounds plain decimal text half away from zero to `digits` fractional digits. */
function roundDecimal(text: string, digits: number): { negative: boolean; whole: string; fraction: string } {
  const negative = text.startsWith('-');
  const [rawWhole = '0', rawFraction = ''] = (negative ? text.slice(1) : text).split('.');
  const scale = 10n ** BigInt(digits);
  let units =
    BigInt(rawWhole || '0') * scale + BigInt(rawFraction.slice(0, digits).padEnd(digits, '0') || '0');
  if ((rawFraction[digits] ?? '0') >= '5') units += 1n;
  const whole = (units / scale).toString();
  const fraction = digits > 0 ? (units % scale).toString().padStart(digits, '0') : '';
  return { negative: negative && units !== 0n, whole, fraction };
}

function groupThousands(whole: string): string {
  return whole.replace(/\B(?=(\d{3})+(?!\d))/g, ',');
}

/**
 * An amount with its currency: `$1,234.50`, `HKD 1,234.50`. Amounts that are not numbers show as 0.
 */
export function formatMoneyFigure(amount: unknown, currency: string, fractionDigits = 2): string {
  const digits = Math.max(0, Math.min(20, Math.trunc(fractionDigits)));
  const { negative, whole, fraction } = roundDecimal(plainDecimalText(amount) ?? '0', digits);
  const body = groupThousands(whole) + (fraction ? `.${fraction}` : '');
  const code = currency.trim().toUpperCase();
  const symbol = CURRENCY_SYMBOLS[code];
  const sign = negative ? '-' : '';
  return symbol !== undefined ? `${sign}${symbol}${body}` : `${code} ${sign}${body}`;
}

/** A number or numeric text as plain decimal digits (no exponent), or null. */
export function plainDecimalText(value: unknown): string | null {
  if (typeof value === 'number') {
    if (!Number.isFinite(value)) return null;
    const text = String(value);
    if (!/e/i.test(text)) return text;
    return value.toLocaleString('en-US', { useGrouping: false, maximumFractionDigits: 20 });
  }
  if (typeof value === 'string') {
    const trimmed = value.trim();
    if (/^-?(\d+(\.\d*)?|\.\d+)$/.test(trimmed)) {
      const negative = trimmed.startsWith('-');
      const body = negative ? trimmed.slice(1) : trimmed;
      const normal = body.startsWith('.') ? `0${body}` : body.endsWith('.') ? body.slice(0, -1) : body;
      return negative ? `-${normal}` : normal;
    }
    const number = Number(trimmed);
    return trimmed !== '' && Number.isFinite(number) ? plainDecimalText(number) : null;
  }
  return null;
}

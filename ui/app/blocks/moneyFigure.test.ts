import { describe, expect, it } from 'vitest';
import { formatMoneyFigure } from './moneyFigure';

describe('formatMoneyFigure', () => {
  it.each([
    [1234.5, 'USD', undefined, '$1,234.50'],
    [1234.5, 'HKD', undefined, 'HKD 1,234.50'],
    ['1234567.891', 'CNY', undefined, '¥1,234,567.89'],
    [12, 'EUR', undefined, '€12.00'],
    ['1234.5', 'EUR', undefined, '€1,234.50'],
    [0.5, 'GBP', 0, '£1'],
    [1000, 'JPY', 0, '¥1,000'],
    // Rounded on the decimal digits: a float would give 1.00 here.
    [1.005, 'USD', undefined, '$1.01'],
    ['2.675', 'USD', undefined, '$2.68'],
    ['12840.550001', 'USD', 6, '$12,840.550001'],
    [-1234.567, 'USD', undefined, '-$1,234.57'],
    [-0.001, 'USD', undefined, '$0.00'],
    [1e21, 'USD', 0, '$1,000,000,000,000,000,000,000'],
    ['not money', 'USD', undefined, '$0.00'],
    [null, 'usd', undefined, '$0.00'],
    [999.995, 'SGD', undefined, 'SGD 1,000.00'],
  ])('%s in %s (%s digits) → %s', (amount, currency, digits, text) => {
    expect(formatMoneyFigure(amount, currency, digits)).toBe(text);
  });
});

import { describe, expect, it } from 'vitest';
import { formatDecimal, formatMoney, formatRelativeTime, formatTime } from './valueFormat';

const SHANGHAI = { timeZone: 'Asia/Shanghai' };

describe('formatTime', () => {
  it.each([
    ['2026-12-05T10:42:00Z', 'zh-CN', '2026年12月5日 18:42', true],
    ['2026-12-05T10:42:00Z', 'en-US', 'Dec 5, 2026, 6:42 PM', true],
    ['2026-12-05T10:42:00.123+08:00', 'en-US', 'Dec 5, 2026, 10:42 AM', true],
    ['2026-12-05 10:42:00Z', 'zh-CN', '2026年12月5日 18:42', true],
    // A calendar date is that day in every zone, without a time.
    ['2026-12-05', 'zh-CN', '2026年12月5日', true],
    ['2026-12-05', 'en-US', 'Dec 5, 2026', true],
    // What is not a time comes back as it came: never "Invalid Date", never a guess.
    ['2026-02-30', 'en-US', '2026-02-30', false],
    ['not a date', 'zh-CN', 'not a date', false],
    ['12/05/2026', 'en-US', '12/05/2026', false],
    ['2026-13-45T99:99:00Z', 'en-US', '2026-13-45T99:99:00Z', false],
    [42, 'en-US', '42', false],
    ['', 'zh-CN', '--', false],
    [null, 'en-US', '--', false],
    [undefined, 'en-US', '--', false],
  ] as const)('%j in %s → %s', (value, language, text, readable) => {
    expect(formatTime(value, language, SHANGHAI)).toEqual({ text, readable });
  });

  it('follows the UI language, not the machine locale: a zh-CN screen never shows 12/12/2026', () => {
    expect(formatTime('2026-12-12T01:00:00Z', 'zh-CN', { timeZone: 'UTC' }).text).toBe(
      '2026年12月12日 01:00',
    );
  });
});

describe('formatRelativeTime', () => {
  const now = new Date('2026-12-05T12:00:00Z');
  it.each([
    ['2026-12-05T11:59:40Z', 'en-US', 'now'],
    ['2026-12-05T11:57:00Z', 'en-US', '3 minutes ago'],
    ['2026-12-05T11:57:00Z', 'zh-CN', '3分钟前'],
    ['2026-12-05T09:00:00Z', 'en-US', '3 hours ago'],
    ['2026-12-04T11:00:00Z', 'en-US', 'yesterday'],
    ['2026-12-05T12:10:00Z', 'en-US', 'in 10 minutes'],
    // A week and more: the full time.
    ['2026-11-20T12:00:00Z', 'en-US', 'Nov 20, 2026, 12:00 PM'],
    ['2026-12-05', 'en-US', 'Dec 5, 2026'],
    ['garbage', 'zh-CN', 'garbage'],
  ] as const)('%s in %s → %s', (value, language, text) => {
    expect(formatRelativeTime(value, language, now, { timeZone: 'UTC' }).text).toBe(text);
  });
});

describe('formatDecimal and formatMoney', () => {
  it.each([
    ['8620.000000', '8,620.00'],
    ['8620.5', '8,620.50'],
    ['0.123400', '0.1234'],
    ['1234567.000001', '1,234,567.000001'],
    // Beyond what a number holds: every digit kept.
    ['90071992547409930.123456', '90,071,992,547,409,930.123456'],
    ['-15.100000', '-15.10'],
    ['-0.000000', '0.00'],
    ['+3', '3.00'],
    ['0', '0.00'],
    [12.5, '12.50'],
    [0.0000001, '0.0000001'],
    [1e21, '1,000,000,000,000,000,000,000.00'],
    // Not a decimal: as it came.
    ['12,5', '12,5'],
    ['1e3', '1e3'],
    ['abc', 'abc'],
    [Number.NaN, 'NaN'],
    ['', '--'],
    [null, '--'],
  ] as const)('%j → %s', (value, text) => {
    expect(formatDecimal(value, 'en-US').text).toBe(text);
    expect(formatDecimal(value, 'zh-CN').text).toBe(text);
  });

  it.each([
    ['8620.000000', 'USD', '8,620.00 USD'],
    ['0.500001', 'CNY', '0.500001 CNY'],
    ['10', '', '10.00'],
    ['10', undefined, '10.00'],
    ['n/a', 'USD', 'n/a'],
  ] as const)('%s %s → %s', (amount, currency, text) => {
    expect(formatMoney(amount, currency, 'en-US').text).toBe(text);
  });
});

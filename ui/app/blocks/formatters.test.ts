import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  basisLabel,
  cellText,
  columnLabel,
  csvCell,
  downloadText,
  fieldListText,
  fixedDecimals,
  formatDateTime,
  formatValue,
  isCountLikeKey,
  isNumericLikeKey,
  lastDays,
  numberOf,
  reportNameText,
  splitFieldList,
} from './formatters';

const two = (n: number) =>
  n.toLocaleString(undefined, { minimumFractionDigits: 2, maximumFractionDigits: 2 });
const zero = (n: number) => n.toLocaleString(undefined, { maximumFractionDigits: 0 });

describe('formatValue', () => {
  it.each([
    [null, '--'],
    [undefined, '--'],
    [Number.NaN, '--'],
    [Number.POSITIVE_INFINITY, '--'],
    [1234.5, (1234.5).toLocaleString()],
    ['active', 'active'],
    [true, 'true'],
    [0, '0'],
  ])('%j → %j', (value, expected) => {
    expect(formatValue(value)).toBe(expected);
  });
});

describe('formatDateTime', () => {
  it.each([
    [42, '--'],
    ['', '--'],
    ['not a date', 'not a date'],
  ])('%j → %j', (value, expected) => {
    expect(formatDateTime(value)).toBe(expected);
  });

  it('writes a valid time in the UI language and the local zone, 24-hour in Chinese', () => {
    const local = new Date(2026, 0, 5, 18, 7);
    expect(formatDateTime(local.toISOString())).toBe('2026年1月5日 18:07');
  });
});

describe('numbers', () => {
  it.each([
    [undefined, 0],
    ['12.5', 12.5],
    ['abc', 0],
    [Number.NaN, 0],
    [null, 0],
  ])('numberOf %j is %j', (value, expected) => {
    expect(numberOf(value)).toBe(expected);
  });

  it('fixedDecimals pads to the digits', () => {
    expect(fixedDecimals('3')).toBe(two(3));
    expect(fixedDecimals(1.23456, 4)).toBe(
      (1.23456).toLocaleString(undefined, { minimumFractionDigits: 4, maximumFractionDigits: 4 }),
    );
  });
});

describe('cellText', () => {
  it.each([
    [3, 'quantity_fill', zero(3)],
    [3, 'fee_received', two(3)],
    ['1234.5', 'gross_revenue', two(1234.5)],
    ['1234.5', 'impression_count', zero(1235)],
    ['n/a', 'fee_received', 'n/a'],
    ['', 'fee_received', '--'],
    [null, 'date', '--'],
    ['  ', 'fee_received', '  '],
    [Number.NaN, 'cpm', 'NaN'],
    ['2026-01-01', 'date', '2026-01-01'],
  ])('%j under %s → %j', (value, key, expected) => {
    expect(cellText(value, key)).toBe(expected);
  });
});

describe('key kinds', () => {
  it.each([
    ['quantity_fill', true, true],
    ['Impression', true, true],
    ['rows', false, false],
    ['row_total', true, false],
    ['page_views', true, false],
    ['fee_rate', false, true],
    ['refill', false, false],
    ['network', false, false],
  ])('%s: count-like %s, numeric-like %s', (key, count, numeric) => {
    expect(isCountLikeKey(key)).toBe(count);
    expect(isNumericLikeKey(key)).toBe(numeric);
  });
});

describe('CSV cell', () => {
  it.each([
    ['plain', 'plain'],
    ['a,b', '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ['two\nlines', '"two\nlines"'],
    ['cr\rline', '"cr\rline"'],
  ])('%j → %j', (text, expected) => {
    expect(csvCell(text)).toBe(expected);
  });
});

describe('labels', () => {
  it.each([
    ['gross_revenue', '总收入'],
    ['gross_revenue_prev', '总收入 上期'],
    ['fee_rate_delta_rate', '分成比例 变化'],
    ['ad_format', 'ad format'],
    ['ad_format_prev', 'ad format 上期'],
    ['currency', '币种'],
  ])('column %s → %s', (key, label) => {
    expect(columnLabel(key)).toBe(label);
  });

  it('field lists split at commas and white space', () => {
    expect(splitFieldList(' date, network\tgross_revenue ,, ')).toEqual(['date', 'network', 'gross_revenue']);
    expect(fieldListText('date,network gross_revenue_prev')).toBe('日期、广告源、总收入 上期');
    expect(fieldListText('')).toBe('');
  });

  it.each([
    ['settled', '已结算'],
    ['estimated', '预估'],
    [undefined, '预估'],
  ])('basis %s → %s', (basis, label) => {
    expect(basisLabel(basis)).toBe(label);
  });

  it.each([
    ['Daily Network revenue', '每日 网络 收入'],
    ['Network margin by Daily', '网络 毛利 by 每日'],
    ['Networks revenue_total DailyX', 'Networks revenue_total DailyX'],
  ])('report name %j → %j', (name, expected) => {
    expect(reportNameText(name)).toBe(expected);
  });
});

describe('lastDays', () => {
  afterEach(() => vi.useRealTimers());

  it('uses UTC calendar dates even shortly after local midnight east of UTC', () => {
    // 00:30 on 1 March at UTC+8 is still 28 February in UTC.
    const now = new Date('2026-02-28T16:30:00Z');
    expect(lastDays(30, now)).toEqual({ from: '2026-01-30', to: '2026-02-28' });
  });

  it('defaults to the last 30 days, both ends counted as the platform counts them', () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date('2026-12-12T10:00:00Z'));
    expect(lastDays()).toEqual({ from: '2026-11-13', to: '2026-12-12' });
    expect(lastDays(7)).toEqual({ from: '2026-12-06', to: '2026-12-12' });
    expect(lastDays(1)).toEqual({ from: '2026-12-12', to: '2026-12-12' });
  });
});

describe('downloadText', () => {
  it('clicks a link to a temporary object URL and releases it', () => {
    const created: Blob[] = [];
    const create = vi.fn((blob: Blob) => {
      created.push(blob);
      return 'blob:orvane/1';
    });
    const revoke = vi.fn();
    vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: create, revokeObjectURL: revoke }));
    const clicks: HTMLAnchorElement[] = [];
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      clicks.push(this);
    });
    downloadText('a,b\n1,2', 'report.csv', 'text/csv;charset=utf-8');
    expect(created[0]!.type).toBe('text/csv;charset=utf-8');
    expect(clicks[0]!.download).toBe('report.csv');
    expect(clicks[0]!.href).toBe('blob:orvane/1');
    expect(revoke).toHaveBeenCalledWith('blob:orvane/1');
    expect(document.querySelector('a[download]')).toBeNull();
    click.mockRestore();
    vi.unstubAllGlobals();
  });
});

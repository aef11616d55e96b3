import { describe, expect, it } from 'vitest';
import { csvRecords, neutralizeCsv, neutralizeFormula } from './csvFormula';

describe('neutralizeFormula', () => {
  it.each([
    ['=HYPERLINK("http://x","y")', `'=HYPERLINK("http://x","y")`],
    ['+1+cmd|" /C calc"!A0', `'+1+cmd|" /C calc"!A0`],
    ['-2+3', `'-2+3`],
    ['@SUM(A1)', `'@SUM(A1)`],
    ['\t=1', `'\t=1`],
    ['=1+1', `'=1+1`],
    ['+cmd', `'+cmd`],
    ['-', `'-`],
    ['-x', `'-x`],
    ['@x', `'@x`],
    ['\tx', `'\tx`],
    ['\rx', `'\rx`],
    ['-12.50', '-12.50'],
    ['-1,234.00', '-1,234.00'],
    ['+1,234', '+1,234'],
    ['+3', '+3'],
    ['plain', 'plain'],
    ['a=b', 'a=b'],
    ['', ''],
  ])('%j becomes %j', (text, expected) => {
    expect(neutralizeFormula(text)).toBe(expected);
  });
});

describe('neutralizeCsv', () => {
  it.each([
    [
      'formula cells in plain and quoted fields',
      'id,actorEmail,resourceId\naud_1,=1+1,"@evil,x"\n',
      `id,actorEmail,resourceId\naud_1,'=1+1,"'@evil,x"\n`,
    ],
    [
      'quotes, commas, line breaks and line ends stay as they were',
      'a,b\n"say ""hi""","line\nbreak"\r\n-5,"=cmd|""x""!A1"\r\n',
      `a,b\n"say ""hi""","line\nbreak"\r\n-5,"'=cmd|""x""!A1"\r\n`,
    ],
    ['a formula in the last field without a line end', 'a,,c\n,,=1', "a,,c\n,,'=1"],
    ['a formula that was quoted only for show', '"=A1",b\n', "'=A1,b\n"],
    ['nothing', '', ''],
  ])('%s', (_name, csv, expected) => {
    expect(neutralizeCsv(csv)).toBe(expected);
  });

  it('keeps every record and field of the export', () => {
    const csv = 'id,actorEmail\naud_1,"+a,b"\naud_2,x\n';
    expect(csvRecords(neutralizeCsv(csv))).toEqual([
      ['id', 'actorEmail'],
      ['aud_1', "'+a,b"],
      ['aud_2', 'x'],
    ]);
  });
});

import { describe, expect, it } from 'vitest';
import { statusLabel, statusTone } from './status';
import { STATES } from '../../app/blocks/refusals';
import { conditionText, windowText, wordView } from './vocabulary';

describe('the status vocabulary', () => {
  it.each([
    ['dry_run', '试运行', 'Dry run', 'default'],
    ['pending_approval', '待审批', 'Awaiting approval', 'warning'],
    ['no_fill', '无填充', 'No fill', 'warning'],
    ['changes_requested', '需修改', 'Changes requested', 'default'],
    ['merchant', '商户', 'Merchant', 'default'],
    ['agent', '代理', 'Agent', 'default'],
    ['inapp', '站内通知', 'In-app', 'default'],
    ['revoked', '已停用', 'Revoked', 'danger'],
    ['expired', '已过期', 'Expired', 'warning'],
    ['paid', '已付款', 'Paid', 'success'],
    ['critical', '严重', 'Critical', 'danger'],
    // A creative's type: the library showed "image" beside "Native" and "Video".
    ['image', '图片', 'Image', 'default'],
  ])('%s → %s / %s in %s', (word, zh, en, tone) => {
    expect(wordView(word, 'zh-CN')).toEqual({ text: zh, tone, known: true });
    expect(wordView(word, 'en-US')).toEqual({ text: en, tone, known: true });
  });

  it.each([
    ['quantum_state', 'quantum_state'],
    ['toString', 'toString'],
    ['__proto__', '__proto__'],
    [undefined, '--'],
    ['', '--'],
    [7, '7'],
  ])('an unknown word %j stays as it came', (word, text) => {
    expect(wordView(word, 'en-US')).toEqual({ text, tone: 'default', known: false });
  });

  it('the old helpers read the stored language', () => {
    expect(statusLabel('approved')).toBe('已通过');
    expect(statusLabel('approved', 'en-US')).toBe('Approved');
    expect(statusTone('rejected')).toBe('danger');
  });
});

describe('alert conditions', () => {
  it.each([
    ['rate_fill lt 90', '填充率低于 90', 'Fill rate below 90', true],
    [
      { metric: 'fee_received', op: 'gt', threshold: '100.000000' },
      '净收入高于 100',
      'Net revenue above 100',
      true,
    ],
    [
      { metric: 'cpm', op: 'gte', threshold: '25.500000' },
      '千次展示收益不低于 25.50',
      'CPM at least 25.50',
      true,
    ],
    ['rate_fill approx 90', 'rate_fill approx 90', 'rate_fill approx 90', false],
    ['mystery lt 90', 'mystery lt 90', 'mystery lt 90', false],
  ] as const)('%j', (condition, zh, en, known) => {
    expect(conditionText(condition, 'zh-CN')).toMatchObject({ text: zh, known });
    expect(conditionText(condition, 'en-US')).toMatchObject({ text: en, known });
  });

  it.each([
    ['1d', '1 天', '1 day'],
    ['24h', '24 小时', '24 hours'],
    ['2w', '2 周', '2 weeks'],
    ['fortnight', 'fortnight', 'fortnight'],
  ])('window %s', (span, zh, en) => {
    expect(windowText(span, 'zh-CN').text).toBe(zh);
    expect(windowText(span, 'en-US').text).toBe(en);
  });
});

describe('states named in refusals', () => {
  // The refusal texts live below the page kit and cannot read its vocabulary; they must say the same.
  it.each(Object.entries(STATES))('%s reads as its status label', (word, [zh, en]) => {
    expect(zh).toBe(wordView(word, 'zh-CN').text);
    expect(en).toBe(wordView(word, 'en-US').text.toLowerCase());
  });
});

import { describe, expect, it } from 'vitest';
import { MonetizationApiError } from '../api/monetizationCore';
import { failureView } from './RefusalBox';
import { translateText } from '../i18n/translate';
import { ENGINE_FAILURE_TEXTS, isServerRefusal, refusalText } from './refusals';

describe('refusalText', () => {
  it.each([
    [
      'submitterEmployeeId is required',
      '请填写提交人工号',
      'Submitter employee ID is required',
      'submitterEmployeeId',
    ],
    ['no such ad unit', '找不到该广告位', 'No such ad unit', undefined],
    ['no such API key', '找不到该API Key', 'No such API key', undefined],
    [
      'windowSpec must look like 1d, 24h or 2w',
      '检查周期的格式应为 1d、24h 或 2w',
      'The window must look like 1d, 24h or 2w',
      undefined,
    ],
    [
      'threshold must be a decimal string such as "1.000000"',
      '阈值必须是不小于 0 的数，最多 6 位小数',
      'Threshold must be a non-negative number with at most 6 decimals',
      'threshold',
    ],
    [
      'limit must be an integer between 1 and 1000',
      '条数必须在 1 到 1000 之间',
      'Limit must be between 1 and 1000',
      'limit',
    ],
    [
      'name is too long (at most 256 bytes)',
      '名称过长（最多 256 字节）',
      'Name is too long (at most 256 bytes)',
      'name',
    ],
    ['unknown network: foo bar', '未知广告源：foo bar', 'Unknown network: foo bar', undefined],
    [
      'missing scope: one of open_api',
      '缺少所需权限（任一）：open_api',
      'Missing permission (any one of): open_api',
      undefined,
    ],
    [
      'Amount exceeds available balance',
      '金额超过可用余额',
      'The amount exceeds the available balance',
      undefined,
    ],
  ])('%s', (message, zh, en, field) => {
    expect(refusalText(message, 'zh-CN')).toEqual({ text: zh, known: true, ...(field ? { field } : {}) });
    expect(refusalText(message, 'en-US')).toEqual({ text: en, known: true, ...(field ? { field } : {}) });
  });

  it.each([
    // Unknown phrases, and known phrases about unknown fields or things, come back whole.
    'no such 广告位 today',
    'no such gizmo',
    // A state the texts do not know leaves the whole sentence untranslated.
    'a withdrawal that is weird cannot become paid',
    'frobnicator is required',
    'toString is required',
    'constructor',
    'the database is on fire',
    '',
  ])('%j is shown whole and unchanged', (message) => {
    for (const language of ['zh-CN', 'en-US'] as const)
      expect(refusalText(message, language)).toEqual({ text: message, known: false });
  });
});

describe('failureView', () => {
  it.each([
    [
      'a known refusal',
      new MonetizationApiError('no such webhook', 404, null),
      'zh-CN',
      '找不到该通知地址',
      true,
    ],
    [
      'an unknown refusal',
      new MonetizationApiError('no such ad unit (id ad_9)', 404, null),
      'zh-CN',
      'no such ad unit (id ad_9)',
      true,
    ],
    ['a local error', new Error('Metric is required'), 'zh-CN', 'Metric is required', false],
    // The web view's own words for a request without an answer: it showed "Load 失败" on a zh-CN screen.
    ['no answer (WebKit)', new TypeError('Load failed'), 'zh-CN', '无法连接平台，请检查网络后重试。', false],
    [
      'no answer (Chromium)',
      new TypeError('Failed to fetch'),
      'en-US',
      'Could not reach the platform. Check the connection and try again.',
      false,
    ],
    [
      'an answer that is not JSON',
      new SyntaxError('JSON Parse error: Unexpected identifier "oops"'),
      'en-US',
      "The platform's answer could not be read. Try again later.",
      false,
    ],
    // A TypeError of the page's own code is not a lost connection.
    ['another type error', new TypeError('x is not a function'), 'en-US', 'x is not a function', false],
    ['a thrown text', 'down', 'en-US', 'Failed', false],
    ['nothing useful', { odd: true }, 'en-US', 'Failed', false],
  ] as const)('%s', (_case, error, language, text, data) => {
    expect(failureView(error, 'Failed', language)).toEqual({ text, data });
  });

  it.each(Object.values(ENGINE_FAILURE_TEXTS))('an en-US screen reads "%s" in English', (zh, en) => {
    expect(translateText(zh, 'en-US')).toBe(en);
  });

  it('a server refusal is an error carrying its HTTP status', () => {
    expect(isServerRefusal(new MonetizationApiError('x', 400, null))).toBe(true);
    expect(isServerRefusal(new Error('x'))).toBe(false);
    expect(isServerRefusal({ message: 'x', status: 400 })).toBe(false);
  });
});

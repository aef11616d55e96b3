import { describe, expect, it } from 'vitest';
import {
  alertRulesOf,
  defaultRuleForm,
  routeChips,
  ruleBody,
  ruleCondition,
  routeProblems,
  ruleProblems,
  ruleFormOf,
  scanResultOf,
  scanTiles,
  type RuleForm,
} from './alertsModel';

describe('alert rules as shown', () => {
  it('takes the defaults for missing or unusable fields', () => {
    const [bare, full, odd] = alertRulesOf([
      {},
      {
        id: 'alr_1',
        metric: 'cpm',
        op: 'lt',
        threshold: '2.5',
        window_spec: '7d',
        channels: ['email', 3, null, 'inapp'],
        enabled: false,
        updated_at: '2026-12-01T00:00:00Z',
      },
      {
        id: '  ',
        metric: '',
        threshold: 12,
        windowSpec: '24h',
        updatedAt: '2026-12-02T00:00:00Z',
        enabled: 'no',
      },
    ]);
    expect(bare).toEqual({
      id: 'rule-1',
      metric: 'fee_received',
      op: 'gt',
      threshold: '0',
      windowSpec: '1d',
      channels: [],
      enabled: true,
      updatedAt: undefined,
    });
    expect(full).toEqual({
      id: 'alr_1',
      metric: 'cpm',
      op: 'lt',
      threshold: '2.5',
      windowSpec: '7d',
      channels: ['email', 'inapp'],
      enabled: false,
      updatedAt: '2026-12-01T00:00:00Z',
    });
    // A numeric threshold is not a text, so it reads "0"; a non-boolean enabled counts as enabled.
    expect(odd).toMatchObject({
      id: 'rule-3',
      metric: 'fee_received',
      threshold: '0',
      windowSpec: '24h',
      enabled: true,
    });
  });

  it.each([[null], [{ rules: [] }], ['text']])('an answer %j that is not a list has no rules', (payload) => {
    expect(alertRulesOf(payload)).toEqual([]);
  });

  it.each([
    [
      'fee_received',
      'gte',
      '-5',
      '2w',
      '净收入不低于 -5，周期 2 周',
      'Net revenue at least -5, over 2 weeks',
    ],
    ['rate_fill', 'lt', '90', '7d', '填充率低于 90，周期 7 天', 'Fill rate below 90, over 7 days'],
    [
      'cpm',
      'gt',
      '25.500000',
      '24h',
      '千次展示收益高于 25.50，周期 24 小时',
      'CPM above 25.50, over 24 hours',
    ],
    // What the vocabulary does not know is shown as it came.
    ['custom_kpi', 'lt', '3', 'weekly', 'custom_kpi lt 3，周期 weekly', 'custom_kpi lt 3, over weekly'],
  ])('writes %s %s %s over %s as a sentence', (metric, op, threshold, windowSpec, zh, en) => {
    const rule = { metric, op, threshold, windowSpec };
    expect(ruleCondition(rule, 'zh-CN')).toBe(zh);
    expect(ruleCondition(rule, 'en-US')).toBe(en);
  });
});

describe('rule form', () => {
  const form = (changes: Partial<RuleForm>): RuleForm => ({ ...defaultRuleForm(), ...changes });

  it('starts from the defaults', () => {
    expect(defaultRuleForm()).toEqual({
      metric: 'fee_received',
      op: 'gt',
      threshold: '100',
      windowSpec: '1d',
      channelsText: 'inapp',
      enabled: true,
    });
  });

  it.each<[string, Partial<RuleForm>, [string, string][]]>([
    ['defaults', {}, []],
    ['a negative threshold', { threshold: '-12.5' }, []],
    ['an empty channel text', { channelsText: '  ' }, []],
    ['an empty threshold', { threshold: '  ' }, [['threshold', 'Threshold is required']]],
    ['a word as threshold', { threshold: 'ten' }, [['threshold', 'Threshold must be numeric']]],
    ['an infinite threshold', { threshold: 'Infinity' }, [['threshold', 'Threshold must be numeric']]],
    [
      'metric and window empty',
      { metric: ' ', windowSpec: '' },
      [
        ['metric', 'Metric is required'],
        ['windowSpec', 'Window is required'],
      ],
    ],
    ['a window of 366 days', { windowSpec: '366d' }, []],
    ['a window of hours', { windowSpec: '48h' }, []],
    ['channels with a dash or an underscore', { channelsText: 'in-app, sms_cn' }, []],
    // What the platform would refuse one field at a time, all shown at once.
    [
      'every field wrong in form',
      { op: 'between', threshold: '1,5', windowSpec: '3 days', channelsText: 'inapp, Pager!' },
      [
        ['op', 'Operator must be gt, gte, lt, lte or eq'],
        ['threshold', 'Threshold must be numeric'],
        ['windowSpec', 'Window must look like 1d, 24h or 2w'],
        ['channelsText', 'Channels are lower-case names such as inapp or email'],
      ],
    ],
    [
      'a window over 366 days',
      { windowSpec: '53w' },
      [['windowSpec', 'Window must look like 1d, 24h or 2w']],
    ],
    ['a window of zero', { windowSpec: '0d' }, [['windowSpec', 'Window must look like 1d, 24h or 2w']]],
    ['eleven channels', { channelsText: 'a,b,c,d,e,f,g,h,i,j,k' }, [['channelsText', 'At most 10 channels']]],
    [
      'everything empty',
      { metric: '', threshold: '', windowSpec: '', op: ' ' },
      [
        ['metric', 'Metric is required'],
        ['op', 'Operator is required'],
        ['threshold', 'Threshold is required'],
        ['windowSpec', 'Window is required'],
      ],
    ],
  ])('%s', (_case, changes, problems) => {
    expect(ruleProblems(form(changes)).map((p) => [p.field, p.message])).toEqual(problems);
  });

  it('a route needs a channel and a target', () => {
    expect(routeProblems({ channel: 'email', target: 'a@b.example' })).toEqual([]);
    expect(routeProblems({ channel: ' ', target: '' }).map((p) => p.field)).toEqual(['channel', 'target']);
  });

  it('trims the fields and splits the channels once each', () => {
    expect(
      ruleBody(
        form({
          metric: ' cpm ',
          op: ' lt',
          threshold: ' -3 ',
          windowSpec: '7d ',
          channelsText: 'email, inapp\nemail,,webhook ',
        }),
      ),
    ).toEqual({
      metric: 'cpm',
      op: 'lt',
      threshold: '-3',
      windowSpec: '7d',
      channels: ['email', 'inapp', 'webhook'],
      enabled: true,
    });
    expect(ruleBody(form({ channelsText: ' , ', enabled: false }))).toMatchObject({
      channels: [],
      enabled: false,
    });
  });

  it('loads a rule for editing with its channels joined', () => {
    const [rule] = alertRulesOf([
      { id: 'alr_9', metric: 'cpm', channels: ['email', 'inapp'], enabled: false },
    ]);
    expect(ruleFormOf(rule!)).toEqual({
      metric: 'cpm',
      op: 'gt',
      threshold: '0',
      windowSpec: '1d',
      channelsText: 'email, inapp',
      enabled: false,
      editingId: 'alr_9',
    });
  });
});

describe('routes and check results', () => {
  it('shows one chip per saved route and none for an answer that is not a list', () => {
    expect(
      routeChips([{ id: 'r1', channel: 'email', target: 'a@b.example' }, { channel: 'inapp' }]).map((c) => [
        c.channel,
        c.target,
      ]),
    ).toEqual([
      ['email', 'a@b.example'],
      ['inapp', '--'],
    ]);
    expect(routeChips({ channel: 'email' })).toEqual([]);
  });

  it.each<[unknown, unknown[]]>([
    [{ scanned: 4, fired: 1, skipped: '2', failed: 0 }, [4, 1, '2', 0]],
    [{ scanned: 3, skipped: 1, failed: 0 }, [3, undefined, 1, 0]],
    ['done', [undefined, undefined, undefined, undefined]],
    [
      [1, 2],
      [undefined, undefined, undefined, undefined],
    ],
  ])('a check answering %j shows %j', (answer, values) => {
    const tiles = scanTiles(scanResultOf(answer));
    expect(tiles.map((t) => t.title)).toEqual(['scanned', 'fired', 'skipped', 'failed']);
    expect(tiles.map((t) => t.value)).toEqual(values);
  });
});

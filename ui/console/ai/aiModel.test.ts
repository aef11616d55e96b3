import { describe, expect, it } from 'vitest';
import {
  SKILLS,
  confirmationColor,
  copilotMetrics,
  copilotQuery,
  adUnitOptions,
  dryRunTarget,
  dryRunAnswerOf,
  dryRunBody,
  dryRunSummary,
  liftText,
  proposalsOf,
  yieldQuery,
} from './aiModel';

const NOW = new Date('2026-12-13T00:30:00Z');

describe('skills', () => {
  it('lists the five skills with their confirmation colours', () => {
    expect(SKILLS.map((s) => [s.key, s.confirmation, confirmationColor(s.confirmation)])).toEqual([
      ['mon.revenue.explain', '只读', 'success'],
      ['mon.payout.forecast', '只读', 'success'],
      ['mon.network.recommend', '人工复核', 'warning'],
      ['mon.anomaly.detect', '规则优先', 'success'],
      ['mon.placement.optimize', '需要审批', 'warning'],
    ]);
  });

  it('counts what the skills can see', () => {
    // A word among the figures is marked as one, so an en-US screen shows it in English.
    expect(copilotMetrics(12, 3, 0).map((m) => [m.label, m.value, m.tone, m.valueIsText])).toEqual([
      ['可用能力', '5', 'good', undefined],
      ['可用数据', '12', undefined, undefined],
      ['提现参考', '3', undefined, undefined],
      ['预警规则', '0', undefined, undefined],
      ['执行方式', '需确认', 'warning', true],
    ]);
  });
});

describe('report queries', () => {
  it.each([
    ['copilot', copilotQuery(NOW), ['ad_unit_id', 'network']],
    ['yield', yieldQuery(NOW), ['network']],
  ])('%s reads 30 estimated UTC days', (_page, query, groupByList) => {
    expect(query).toEqual({
      groupByList,
      metrics: ['fee_received', 'rate_fill', 'cpm'],
      dateRange: { from: '2026-11-14', to: '2026-12-13' },
      revenueBasis: 'estimated',
      limit: 20,
    });
  });
});

describe('proposals as shown', () => {
  it('falls back to the id, the update time and -- where the server is silent', () => {
    const [titled, bare] = proposalsOf([
      {
        id: 'prop_1',
        title: 'Move unit_a to admob',
        status: 'dry_run',
        adUnitId: 'unit_a',
        fromNetwork: 'pangle',
        toNetwork: 'admob',
        expectedLiftPct: 3.456,
        comment: 'Dry run',
        createdAt: 'c',
        decidedAt: 'd',
        updatedAt: 'u',
      },
      { id: 'prop_2', updatedAt: 'u2', expectedLiftPct: 'n/a' },
    ]);
    expect(titled).toMatchObject({
      title: 'Move unit_a to admob',
      fullTitle: 'Move unit_a to admob',
      change: 'pangle -> admob',
      lift: '3.46%',
      reviewedAt: 'd',
    });
    expect(bare).toMatchObject({
      title: 'prop_2',
      fullTitle: undefined,
      change: '-- -> --',
      lift: '--',
      reviewedAt: 'u2',
    });
    expect(proposalsOf([{}])[0]?.title).toBe('proposal-1');
  });

  it.each<[unknown, string]>([
    [3.456, '3.46%'],
    ['12', '12.00%'],
    [-1.5, '-1.50%'],
    [0, '0.00%'],
    [undefined, '--'],
    [null, '--'],
    ['', '--'],
  ])('lift %j reads %s', (value, textShown) => {
    expect(liftText(value)).toBe(textShown);
  });
});

describe('dry run', () => {
  const units = adUnitOptions([
    { id: 'unit_1', name: 'Home banner' },
    { id: 'unit_2', name: 'unit_2' },
    { id: '', name: 'no id' },
    { name: 'no id either' },
  ]);

  it('lists the units by name and id, leaving out those without an id', () => {
    expect(units).toEqual([
      { value: 'unit_1', label: 'Home banner (unit_1)' },
      { value: 'unit_2', label: 'unit_2' },
    ]);
    expect(adUnitOptions({ rows: [] })).toEqual([]);
  });

  // The unit is the user's choice, never guessed from report rows (a report grouped by ad source
  // names no unit at all).
  it.each<[string, string, readonly { value: string; label: string }[], object]>([
    ['the chosen unit', 'unit_2', units, { unit: 'unit_2' }],
    ['a choice with spaces', ' unit_1 ', units, { unit: 'unit_1' }],
    ['nothing chosen', '', units, { error: '请先选择要预演的广告位' }],
    ['a unit no longer listed', 'unit_gone', units, { error: '请先选择要预演的广告位' }],
    ['no units at all', 'unit_1', [], { error: '暂无可用于优化的广告位数据' }],
  ])('%s', (_case, chosen, options, target) => {
    expect(dryRunTarget(chosen, options)).toEqual(target);
  });

  it('asks for a dry run of one unit over 30 UTC days', () => {
    expect(dryRunBody('unit_b', NOW)).toEqual({
      adUnitIds: ['unit_b'],
      from: '2026-11-14',
      to: '2026-12-13',
      approverEmployeeId: 'platform-approval',
      dryRun: true,
    });
  });

  it.each<[unknown, string]>([
    [{ status: 'dry_run', created: 0, proposals: [{}, {}] }, 'dry_run · 0 个审批 · 2 条建议'],
    [{ status: 'dry_run', created: 1, proposals: 'many' }, 'dry_run · 1 个审批 · 0 条建议'],
    ['accepted', 'accepted · -- 个审批 · 0 条建议'],
    [null, '-- · -- 个审批 · 0 条建议'],
  ])('answer %j reads %s', (answer, line) => {
    expect(dryRunSummary(dryRunAnswerOf(answer))).toBe(line);
  });
});

import { describe, expect, it } from 'vitest';
import type { AdUnit, MediationRule, NetworkRank } from '../api/types';
import {
  defaultMediationForm,
  effectiveAdUnit,
  networkList,
  rankingParams,
  rankingRows,
  ruleBody,
  ruleErrors,
  savedRule,
  ruleProblems,
  submittedForm,
  type MediationForm,
  unitChoices,
} from './mediationModel';

function form(changes: Partial<MediationForm>): MediationForm {
  return { ...defaultMediationForm(), ...changes };
}

describe('rule input', () => {
  it.each([
    ['admob, adsense', ['admob', 'adsense']],
    ['admob,,adsense admob', ['admob', 'adsense']],
    ['  unity\n\tadmob ,', ['unity', 'admob']],
    [' , ,', []],
  ])('networks %j', (text, list) => expect(networkList(text)).toEqual(list));

  it.each<[string, Partial<MediationForm>, string[]]>([
    [
      'blank everything',
      { adUnit: ' ', networks: ',', floor: '' },
      ['Ad unit is required', 'At least one network is required'],
    ],
    ['negative floor', { adUnit: 'u', floor: '-0.1' }, ['Floor eCPM must be a non-negative number']],
    ['floor not a number', { adUnit: 'u', floor: 'abc' }, ['Floor eCPM must be a non-negative number']],
    ['infinite floor', { adUnit: 'u', floor: 'Infinity' }, ['Floor eCPM must be a non-negative number']],
    [
      'all three wrong',
      { adUnit: '', networks: '', floor: '-1' },
      ['Ad unit is required', 'At least one network is required', 'Floor eCPM must be a non-negative number'],
    ],
    ['zero floor', { adUnit: 'u', floor: '0' }, []],
    ['empty floor', { adUnit: 'u', floor: '  ' }, []],
  ])('%s', (_case, changes, errors) => expect(ruleErrors(form(changes))).toEqual(errors));

  it('a blank ad unit validates and saves as unit_1', () => {
    const sent = submittedForm(form({ adUnit: '  ', networks: 'admob,,adsense admob', floor: '' }));
    expect(ruleErrors(sent)).toEqual([]);
    expect(ruleBody(sent)).toEqual({
      adUnitId: 'unit_1',
      enabledNetworks: ['admob', 'adsense'],
      floorEcpm: null,
    });
  });

  it('sends the trimmed floor text', () => {
    expect(ruleBody(form({ adUnit: ' u9 ', floor: ' 0.50 ' }))).toEqual({
      adUnitId: 'u9',
      enabledNetworks: ['admob', 'adsense'],
      floorEcpm: '0.50',
    });
  });

  it.each([
    ['', 'unit_1'],
    ['  ', 'unit_1'],
    [' unit_7 ', 'unit_7'],
  ])('ad unit %j loads as %s', (text, unit) => {
    expect(effectiveAdUnit(text)).toBe(unit);
    expect(rankingParams(text, new Date('2026-12-13T01:00:00Z'))).toEqual({
      adUnitId: unit,
      from: '2026-11-14',
      to: '2026-12-13',
      country: 'US',
    });
  });
});

describe('saved rule', () => {
  it.each([
    [null, null],
    [undefined, null],
    ['x', null],
    [[], null],
  ])('%j means no rule', (answer, rule) => expect(savedRule(answer as never)).toBe(rule));

  it.each([
    [
      {
        enabledNetworks: ['admob', '', ' ', 3, 'unity'],
        floorEcpm: '0.800000',
        updatedAt: '2026-12-07T00:00:00Z',
      },
      { networks: ['admob', 'unity'], floor: '0.800000', updatedAt: '2026-12-07T00:00:00Z' },
    ],
    [
      { enabled_networks: ['meta'], floor_ecpm: ' ', metadata: { updated_at: '2026-12-01T00:00:00Z' } },
      { networks: ['meta'], floor: null, updatedAt: '2026-12-01T00:00:00Z' },
    ],
    [{ floorEcpm: null }, { networks: [], floor: null, updatedAt: undefined }],
  ])('%j', (answer, rule) => expect(savedRule(answer as MediationRule)).toEqual(rule));
});

describe('rule problems', () => {
  it.each<[string, Partial<MediationForm>, { field?: string; message: string }[]]>([
    ['a valid rule', {}, []],
    [
      'no network and a negative floor, each under its field',
      { networks: ' , ', floor: '-1' },
      [
        { field: 'networks', message: 'At least one network is required' },
        { field: 'floor', message: 'Floor eCPM must be a non-negative number' },
      ],
    ],
    [
      'a blank ad unit has no field of its own',
      { adUnit: ' ' },
      [{ field: undefined, message: 'Ad unit is required' }],
    ],
  ])('%s', (_case, changes, problems) => {
    expect(ruleProblems(form({ adUnit: 'unit_1', ...changes }))).toEqual(problems);
  });
});

describe('ranking rows', () => {
  it('keeps the order received and counts only non-blank strings', () => {
    const ranks = [
      { network: 'applovin', ecpm: '4.100000', fillRate: '92.00', score: 3.77 },
      { network: 'admob', ecpm: 4.2, fillRate: '', score: Number.NaN },
      { cpm: '1.5', rate_fill: '50.00', score: '9' },
      { network: ' ', estimatedEcpm: '2.0' },
    ] as unknown as NetworkRank[];
    expect(rankingRows(ranks)).toEqual([
      { network: 'applovin', ecpm: '4.100000', fillRate: '92.00', score: 3.77 },
      { network: 'admob', ecpm: '--', fillRate: '--', score: 0 },
      { network: 'network-3', ecpm: '1.5', fillRate: '50.00', score: 0 },
      { network: 'network-4', ecpm: '2.0', fillRate: '--', score: 0 },
    ]);
  });
});

describe('ad unit choices', () => {
  it.each<[string, AdUnit[], string, [string, string][]]>([
    [
      'name, network and id; repeats and id-less units dropped',
      [
        { id: 'unit_1', name: 'Home Banner', network: 'admob' },
        { id: 'unit_1', name: 'Again' },
        { name: 'No id' },
        { id: ' unit_2 ' },
      ],
      '',
      [
        ['unit_1', 'Home Banner · admob · unit_1'],
        ['unit_2', 'unit_2'],
      ],
    ],
    [
      'the unit the page is on comes first when the list lacks it',
      [{ id: 'unit_2' }],
      'unit_9',
      [
        ['unit_9', 'unit_9'],
        ['unit_2', 'unit_2'],
      ],
    ],
    ['a blank unit stands for unit_1', [], ' ', [['unit_1', 'unit_1']]],
  ])('%s', (_case, units, current, choices) => {
    expect(unitChoices(units, current).map((choice) => [choice.value, choice.label])).toEqual(choices);
  });
});

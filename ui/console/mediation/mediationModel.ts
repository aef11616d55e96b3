// Mediation: the rule form with its validation and body, the saved rule and the ranking rows.
import { lastDays } from '../../app/blocks';
import type { AdUnit, MediationRule, MediationRuleInput, NetworkRank, RankingParams } from '../api/types';
import { nonBlank } from '../shared/fieldText';

/** A blank ad unit stands for this one in every call of the page. */
export const DEFAULT_AD_UNIT = 'unit_1';

export interface MediationForm {
  adUnit: string;
  networks: string;
  floor: string;
}

export function defaultMediationForm(): MediationForm {
  return { adUnit: '', networks: 'admob, adsense', floor: '' };
}

export function effectiveAdUnit(text: string): string {
  return text.trim() || DEFAULT_AD_UNIT;
}

/** Identifiers split on commas and whitespace; empties and repeats dropped, first kept. */
export function networkList(text: string): string[] {
  const seen: string[] = [];
  for (const part of text.split(/[\s,]+/)) {
    const name = part.trim();
    if (name !== '' && !seen.includes(name)) seen.push(name);
  }
  return seen;
}

export function ruleErrors(form: MediationForm): string[] {
  const errors: string[] = [];
  if (form.adUnit.trim() === '') errors.push('Ad unit is required');
  if (networkList(form.networks).length === 0) errors.push('At least one network is required');
  const floor = form.floor.trim();
  // Number('') and Number(' ') are 0, so only non-empty text is judged.
  if (floor !== '') {
    const value = Number(floor);
    if (!Number.isFinite(value) || value < 0) errors.push('Floor eCPM must be a non-negative number');
  }
  return errors;
}

const RULE_FIELDS: Readonly<Record<string, 'networks' | 'floor' | undefined>> = {
  'At least one network is required': 'networks',
  'Floor eCPM must be a non-negative number': 'floor',
};

/** The rule errors, each under the field it is about (the ad unit has no text field: the error box). */
export function ruleProblems(form: MediationForm): { field?: 'networks' | 'floor'; message: string }[] {
  return ruleErrors(form).map((message) => ({ field: RULE_FIELDS[message], message }));
}

/** The page's form as validated and sent: the blank ad unit already replaced by the default one. */
export function submittedForm(form: MediationForm): MediationForm {
  return { ...form, adUnit: effectiveAdUnit(form.adUnit) };
}

export function ruleBody(form: MediationForm): MediationRuleInput {
  const floor = form.floor.trim();
  return {
    adUnitId: form.adUnit.trim(),
    enabledNetworks: networkList(form.networks),
    floorEcpm: floor === '' ? null : floor,
  };
}

export function rankingParams(adUnit: string, now: Date = new Date()): RankingParams {
  const range = lastDays(30, now);
  return { adUnitId: effectiveAdUnit(adUnit), from: range.from, to: range.to, country: 'US' };
}

export interface SavedRule {
  networks: string[];
  floor: string | null;
  updatedAt: string | undefined;
}

function first(record: object | undefined, ...keys: string[]): unknown {
  if (!record) return undefined;
  for (const key of keys) {
    const value = (record as Record<string, unknown>)[key];
    if (value !== undefined && value !== null) return value;
  }
  return undefined;
}

/** The rule answer as shown; null when the ad unit has none. */
export function savedRule(answer: MediationRule | null | undefined): SavedRule | null {
  if (typeof answer !== 'object' || answer === null || Array.isArray(answer)) return null;
  const list = first(answer, 'enabledNetworks', 'enabled_networks');
  const metadata =
    typeof answer.metadata === 'object' && answer.metadata !== null ? answer.metadata : undefined;
  return {
    networks: Array.isArray(list) ? list.filter((item): item is string => nonBlank(item) !== undefined) : [],
    floor: nonBlank(first(answer, 'floorEcpm', 'floor_ecpm')) ?? null,
    updatedAt: nonBlank(
      first(answer, 'updatedAt', 'updated_at') ?? first(metadata, 'updatedAt', 'updated_at'),
    ),
  };
}

export interface RankingRow {
  network: string;
  ecpm: string;
  fillRate: string;
  score: number;
}

/** Ranking entries in the order received; only non-blank strings count as values. */
export function rankingRows(ranks: readonly NetworkRank[]): RankingRow[] {
  return ranks.map((rank, index) => {
    const score = typeof rank.score === 'number' && Number.isFinite(rank.score) ? rank.score : 0;
    return {
      network: nonBlank(rank.network) ?? `network-${index + 1}`,
      ecpm: nonBlank(first(rank, 'ecpm', 'cpm', 'estimatedEcpm')) ?? '--',
      fillRate: nonBlank(first(rank, 'fillRate', 'rate_fill')) ?? '--',
      score,
    };
  });
}

export interface UnitChoice {
  value: string;
  label: string;
}

/** How many ad units the chooser asks for; the server's list is cut there and the page says so. */
export const UNIT_CHOICES_ASKED = 200;

/**
 * The ad units to choose from, each by name and id. The unit the page is on is always offered, also
 * when the list does not hold it (cut, or not loaded), so the chooser never shows a unit it is not on.
 */
export function unitChoices(units: readonly AdUnit[], current: string): UnitChoice[] {
  const choices: UnitChoice[] = [];
  for (const unit of units) {
    const id = typeof unit.id === 'string' ? unit.id.trim() : '';
    if (id === '' || choices.some((choice) => choice.value === id)) continue;
    const name = typeof unit.name === 'string' ? unit.name.trim() : '';
    const network = typeof unit.network === 'string' ? unit.network.trim() : '';
    choices.push({ value: id, label: [name, network, id].filter(Boolean).join(' · ') });
  }
  const chosen = effectiveAdUnit(current);
  if (!choices.some((choice) => choice.value === chosen)) choices.unshift({ value: chosen, label: chosen });
  return choices;
}

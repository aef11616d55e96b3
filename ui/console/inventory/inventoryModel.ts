// What the media app and ad space pages share: who may create, status and region words, and
// the filter rows (which narrow the loaded list on the spot; nothing is asked of the server).

import type { WordLabels } from '../shared/vocabulary';

export const CREATE_SCOPES = ['platform:monetization:manage', 'monetization:ad-unit:create'] as const;

/** No scope list at all means the page was not told, and creating stays offered. */
export function canCreateInventory(scopes: readonly string[] | undefined): boolean {
  return scopes === undefined || CREATE_SCOPES.some((scope) => scopes.includes(scope));
}

// These pages name statuses and regions their own way (待审核, 已驳回, 国外 where other pages say
// 待处理, 已拒绝, 海外), and a missing one is 未设置; any other word shows as it came.
export const INVENTORY_STATUS_LABELS: WordLabels = {
  words: {
    enabled: ['已启用', 'Enabled', 'success'],
    disabled: ['已停用', 'Disabled', 'default'],
    approved: ['已通过', 'Approved', 'success'],
    pending: ['待审核', 'Awaiting review', 'warning'],
    rejected: ['已驳回', 'Rejected', 'danger'],
  },
  missing: ['未设置', 'Not set'],
};

export const AREA_LABELS: WordLabels = {
  words: {
    overseas: ['国外', 'Abroad', 'default'],
    domestic: ['国内', 'Domestic', 'default'],
    global: ['全球', 'Global', 'default'],
  },
  missing: ['未设置', 'Not set'],
};

/**
 * One choice of a filter row: the record field it narrows by (the same name in the filter and in the
 * record), the select's form name, and the server words it offers (labelled by the vocabulary).
 */
export interface FilterChoice<K extends string> {
  key: K;
  name: string;
  label: string;
  words: readonly string[];
  /** The page's own names for those words, where they differ from the shared vocabulary. */
  labels?: WordLabels;
}

/** The rows the filter row lets through: the name text, then each choice that is set. */
export function filterByChoices<K extends string, T extends Partial<Record<K, unknown>>>(
  rows: readonly T[],
  nameOf: (row: T) => string,
  filter: { name: string } & Record<K, string>,
  choices: readonly FilterChoice<K>[],
): T[] {
  return filterRows(
    rows,
    nameOf,
    filter.name,
    choices.map((choice) => [filter[choice.key], (row: T) => row[choice.key]]),
  );
}

/** Keeps the rows whose name contains the text (any case) and whose other fields equal the choices. */
export function filterRows<T>(
  rows: readonly T[],
  nameOf: (row: T) => string,
  nameText: string,
  choices: readonly [value: string, field: (row: T) => unknown][],
): T[] {
  const needle = nameText.trim().toLowerCase();
  return rows.filter(
    (row) =>
      (needle === '' || nameOf(row).toLowerCase().includes(needle)) &&
      choices.every(([value, field]) => value === '' || field(row) === value),
  );
}

export function textOf(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

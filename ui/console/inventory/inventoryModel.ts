// What the media app and ad space pages share: who may create, status and region words, and
// the filter rows (which narrow the loaded list on the spot; nothing is asked of the server).

export const CREATE_SCOPES = ['platform:monetization:manage', 'monetization:ad-unit:create'] as const;

/** No scope list at all means the page was not told, and creating stays offered. */
export function canCreateInventory(scopes: readonly string[] | undefined): boolean {
  return scopes === undefined || CREATE_SCOPES.some((scope) => scopes.includes(scope));
}

/**
 * One choice of a filter row: the record field it narrows by (the same name in the filter and in the
 * record), the select's form name, and the server words it offers (labelled by the vocabulary).
 */
export interface FilterChoice<K extends string> {
  key: K;
  name: string;
  label: string;
  words: readonly string[];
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

// What the media app and ad space pages share: who may create, status and region words, and
// the filter rows (which narrow the loaded list on the spot; nothing is asked of the server).

export const CREATE_SCOPES = ['platform:monetization:manage', 'monetization:ad-unit:create'] as const;

/** No scope list at all means the page was not told, and creating stays offered. */
export function canCreateInventory(scopes: readonly string[] | undefined): boolean {
  return scopes === undefined || CREATE_SCOPES.some((scope) => scopes.includes(scope));
}

const STATUS_LABELS: Readonly<Record<string, string>> = {
  enabled: '已启用',
  disabled: '已停用',
  approved: '已通过',
  pending: '待审核',
  rejected: '已驳回',
};

const AREA_LABELS: Readonly<Record<string, string>> = {
  overseas: '国外',
  domestic: '国内',
  global: '全球',
};

function labelled(table: Readonly<Record<string, string>>, value: unknown): string {
  if (value === undefined || value === null || value === '') return '未设置';
  const text = String(value);
  return (Object.hasOwn(table, text) ? table[text] : undefined) ?? text;
}

export function inventoryStatusLabel(status: unknown): string {
  return labelled(STATUS_LABELS, status);
}

export function areaLabel(area: unknown): string {
  return labelled(AREA_LABELS, area);
}

export interface FilterOption {
  value: string;
  label: string;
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

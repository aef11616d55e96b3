// "N of M" for lists a page cuts: the reader must know the table is not everything.
export { useUiLanguage } from '../../app/blocks/uiLanguage';

export type CountUnit = 'rows' | 'parties' | 'lines' | 'requests';

const UNIT: Record<CountUnit, readonly [english: string, chinese: string]> = {
  rows: ['rows', '行'],
  parties: ['parties', '方'],
  lines: ['lines', '条'],
  requests: ['requests', '条申请'],
};

/** "12 rows" when everything is shown, else "50 of 118 rows" (zh-CN: "显示 50 行，共 118 行"). */
export function shownOfText(shown: number, total: number, unit: CountUnit, language: string): string {
  const [english, chinese] = UNIT[unit];
  const all = Math.max(total, shown);
  if (language === 'en-US') return shown >= all ? `${all} ${english}` : `${shown} of ${all} ${english}`;
  return shown >= all ? `${all} ${chinese}` : `显示 ${shown} ${chinese}，共 ${all} ${chinese}`;
}

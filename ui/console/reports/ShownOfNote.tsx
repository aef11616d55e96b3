// The note under a list a page cuts ("显示 50 条，共 118 条"); nothing when the list is whole.
import { shownOfText, useUiLanguage, type CountUnit } from './shownOf';

export function ShownOfNote({
  shown,
  total,
  unit,
  ...attributes
}: {
  shown: number;
  total: number;
  unit: CountUnit;
  /** `data-*` attributes, for the pages and tests that find the note. */
  [data: `data-${string}`]: string;
}) {
  const language = useUiLanguage();
  if (total <= shown) return null;
  return (
    <div className="text-xs text-default-500" translate="no" {...attributes}>
      {shownOfText(shown, total, unit, language)}
    </div>
  );
}

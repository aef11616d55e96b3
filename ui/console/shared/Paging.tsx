import { Button } from '@heroui/react';
import { pickText, useUiLanguage } from '../../app/blocks/uiLanguage';
import { pageSpanText, shownText, type PageSpan } from './paging';

/** Under a list that grows: how many are shown, and a button for more while there are more. */
export function LoadMore({
  rows,
  more,
  busy = false,
  onMore,
}: {
  rows: number;
  more: boolean;
  busy?: boolean;
  onMore: () => void;
}) {
  const language = useUiLanguage();
  return (
    <div className="flex items-center justify-between gap-2 pt-2 text-xs text-default-500" data-paging="more">
      <span translate="no">{shownText(rows, more, language)}</span>
      {more ? (
        <Button size="sm" variant="flat" isDisabled={busy} isLoading={busy} onPress={onMore}>
          {pickText(['加载更多', 'Load more'], language)}
        </Button>
      ) : null}
    </div>
  );
}

/** Under a list in pages: which rows of how many, with back and forward. */
export function PageButtons({
  span,
  busy = false,
  onBack,
  onForward,
}: {
  span: PageSpan;
  busy?: boolean;
  onBack: () => void;
  onForward: () => void;
}) {
  const language = useUiLanguage();
  return (
    <div
      className="flex items-center justify-between gap-2 pt-2 text-xs text-default-500"
      data-paging="pages"
    >
      <span translate="no">{pageSpanText(span, language)}</span>
      <div className="flex gap-1">
        <Button size="sm" variant="flat" isDisabled={busy || !span.canBack} onPress={onBack}>
          {pickText(['上一页', 'Previous'], language)}
        </Button>
        <Button size="sm" variant="flat" isDisabled={busy || !span.canForward} onPress={onForward}>
          {pickText(['下一页', 'Next'], language)}
        </Button>
      </div>
    </div>
  );
}

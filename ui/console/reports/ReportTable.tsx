// A report-shaped answer as a table: columns from the executed query, rows in the server's order. Only
// the rows in view (and a margin) are in the document, so that a result of thousands scrolls smoothly;
// the table still tells assistive technology how many rows it has and where each drawn one sits.
import { memo, useCallback, useMemo } from 'react';
import { EmptyCard } from '../../app/blocks';
import type { NormalizedReport } from '../api/normalize';
import type { ReportRow } from '../api/types';
import { useVirtualRows } from '../shared/useVirtualRows';
import {
  columnsWidth,
  reportCellText,
  reportColumns,
  rowCountOf,
  tableMinWidth,
  type ReportColumn,
} from './reportModel';
import { shownOfText, useUiLanguage } from './shownOf';

export interface ReportTableProps {
  result: NormalizedReport;
  /** Columns of the page's own (labels, widths); the query's columns when absent. */
  columns?: readonly ReportColumn[];
  /** A cell's text of the page's own; the report's cell text when absent. */
  cellText?: (row: ReportRow, key: string) => string;
  /** Height of the scrolling area; the header stays in view while the rows scroll. */
  maxHeight?: number;
}

// A one-line row (text-sm with py-1.5 and a border), until a drawn one is measured.
const ROW_HEIGHT = 33;

const Row = memo(function Row({
  row,
  index,
  columns,
  cellText,
}: {
  row: ReportRow;
  index: number;
  columns: readonly ReportColumn[];
  cellText: (row: ReportRow, key: string) => string;
}) {
  return (
    <tr aria-rowindex={index + 2} className="border-b border-divider last:border-b-0 hover:bg-content2/50">
      {columns.map((column) => {
        const text = cellText(row, column.key);
        return (
          <td
            key={column.key}
            title={text}
            translate="no"
            className={`truncate whitespace-nowrap px-3 py-1.5 ${
              column.numeric ? 'text-right font-mono tabular-nums' : 'text-left'
            }`}
          >
            {text}
          </td>
        );
      })}
    </tr>
  );
});

/** Stands in for the rows left out, so the scroll range is the whole list's; not a row to read. */
function Spacer({ height, span }: { height: number; span: number }) {
  if (height <= 0) return null;
  return (
    <tr aria-hidden="true" data-report-spacer="">
      <td colSpan={span} style={{ height, padding: 0, border: 0 }} />
    </tr>
  );
}

export function ReportTable({ result, columns: ownColumns, cellText, maxHeight = 480 }: ReportTableProps) {
  const columns = useMemo(() => ownColumns ?? reportColumns(result), [ownColumns, result]);
  const language = useUiLanguage();
  const reportCell = useCallback(
    (row: ReportRow, key: string) => reportCellText(row[key], key, language),
    [language],
  );
  const rows = result.rows;
  const {
    window: shown,
    scrollRef,
    onScroll,
    bodyRef,
  } = useVirtualRows<HTMLDivElement, HTMLTableSectionElement>({
    rowCount: rows.length,
    estimatedRowHeight: ROW_HEIGHT,
    estimatedViewportHeight: maxHeight,
  });
  if (rows.length === 0) return <EmptyCard label="暂无报表数据" />;
  const total = rowCountOf(result);
  return (
    <div className="flex flex-col gap-2" data-report-table="">
      <div className="flex items-center justify-between text-xs text-default-500">
        <span>
          <span translate="no" data-report-row-count="">
            {shownOfText(rows.length, total, 'rows', language)}
          </span>{' '}
          · {columns.length} 列
        </span>
        <span className="font-mono">数值保留 2 位</span>
      </div>
      {/* Focusable, so that keyboard users can scroll the rows and the wide columns. */}
      <div
        ref={scrollRef}
        onScroll={onScroll}
        className="overflow-auto rounded-lg border border-divider"
        style={{ maxHeight }}
        role="region"
        aria-label="报表数据"
        tabIndex={0}
      >
        <table
          className="table-fixed border-collapse text-sm"
          style={{
            minWidth: ownColumns ? columnsWidth(ownColumns) : tableMinWidth(columns.length),
            width: '100%',
          }}
          aria-rowcount={rows.length + 1}
        >
          <colgroup>
            {columns.map((column) => (
              <col key={column.key} style={{ width: column.width }} />
            ))}
          </colgroup>
          <thead className="sticky top-0 z-10 bg-content2">
            <tr aria-rowindex={1}>
              {columns.map((column) => (
                <th
                  key={column.key}
                  title={column.key}
                  data-column={column.key}
                  className={`truncate border-b border-divider px-3 py-2 text-xs font-semibold text-default-600 ${
                    column.numeric ? 'text-right' : 'text-left'
                  }`}
                >
                  {column.label}
                </th>
              ))}
            </tr>
          </thead>
          <tbody ref={bodyRef}>
            <Spacer height={shown.before} span={columns.length} />
            {rows.slice(shown.start, shown.end).map((row, offset) => (
              <Row
                key={shown.start + offset}
                row={row}
                index={shown.start + offset}
                columns={columns}
                cellText={cellText ?? reportCell}
              />
            ))}
            <Spacer height={shown.after} span={columns.length} />
          </tbody>
        </table>
      </div>
    </div>
  );
}

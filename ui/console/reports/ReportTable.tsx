// A report-shaped answer as a table: columns from the executed query, rows in the server's order.
import { Button } from '@heroui/react';
import { useMemo, useState } from 'react';
import { EmptyCard } from '../../app/blocks';
import type { NormalizedReport } from '../api/normalize';
import { TABLE_PAGE, reportCellText, reportColumns, rowCountOf, tableMinWidth } from './reportModel';
import { shownOfText, useUiLanguage } from './shownOf';

export interface ReportTableProps {
  result: NormalizedReport;
  /** Height of the scrolling area; the header stays in view while the rows scroll. */
  maxHeight?: number;
}

export function ReportTable({ result, maxHeight = 480 }: ReportTableProps) {
  const columns = useMemo(() => reportColumns(result), [result]);
  const language = useUiLanguage();
  const [shown, setShown] = useState(TABLE_PAGE);
  if (result.rows.length === 0) return <EmptyCard label="暂无报表数据" />;
  const rows = result.rows.slice(0, shown);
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
        className="overflow-auto rounded-lg border border-divider"
        style={{ maxHeight }}
        role="region"
        aria-label="报表数据"
        tabIndex={0}
      >
        <table
          className="table-fixed border-collapse text-sm"
          style={{ minWidth: tableMinWidth(columns.length), width: '100%' }}
        >
          <colgroup>
            {columns.map((column) => (
              <col key={column.key} style={{ width: column.width }} />
            ))}
          </colgroup>
          <thead className="sticky top-0 z-10 bg-content2">
            <tr>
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
          <tbody>
            {rows.map((row, index) => (
              <tr key={index} className="border-b border-divider last:border-b-0 hover:bg-content2/50">
                {columns.map((column) => {
                  const text = reportCellText(row[column.key], column.key);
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
            ))}
          </tbody>
        </table>
      </div>
      {result.rows.length > rows.length ? (
        <Button
          size="sm"
          variant="flat"
          className="self-center"
          data-report-more=""
          onPress={() => setShown((count) => count + TABLE_PAGE)}
        >
          Show more
        </Button>
      ) : null}
    </div>
  );
}

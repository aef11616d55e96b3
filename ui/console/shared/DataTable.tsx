// A table of records with its columns as data: the header and every cell of a column come from one row
// of `columns`, so a page says what it shows and never writes table markup again.
import type { ReactNode } from 'react';
import { EmptyCard } from '../../app/blocks/EmptyCard';
import { ListCard } from './ListParts';

export interface TableColumn<T> {
  title: string;
  cell: (row: T) => ReactNode;
  /** Classes of this column's cells (numbers: `tabular-nums`). */
  className?: string;
  /** The cell is server data as it came (a count, a code): never translated. */
  data?: boolean;
  /** Figures line up on the right, header included. */
  align?: 'right';
  /** A fixed width in pixels; a table whose columns all have one keeps them (long text is cut). */
  width?: number;
}

export function DataTable<T>({
  title,
  label,
  columns,
  rows,
  rowKey,
  rowData,
  empty,
  minWidth = 'min-w-[640px]',
}: {
  /** A card title above the table, when the table stands in a card of its own. */
  title?: string;
  /** The table's accessible name. */
  label: string;
  columns: readonly TableColumn<T>[];
  rows: readonly T[];
  rowKey: (row: T, index: number) => string;
  /** The row's `data-*` attributes, by which tests and the walk find a record. */
  rowData?: (row: T) => Record<`data-${string}`, string | undefined>;
  /** Shown instead of the table when there are no rows. */
  empty: string;
  minWidth?: string;
}) {
  if (rows.length === 0) return <EmptyCard label={empty} />;
  const fixed = columns.every((column) => column.width !== undefined);
  const table = (
    <div className={`overflow-x-auto ${title ? '' : 'rounded-xl border border-divider'}`}>
      <table
        aria-label={label}
        className={`w-full ${minWidth} text-left text-sm ${fixed ? 'table-fixed' : ''}`}
      >
        {fixed ? (
          <colgroup>
            {columns.map((column) => (
              <col key={column.title} style={{ width: column.width }} />
            ))}
          </colgroup>
        ) : null}
        <thead className="text-xs text-default-500">
          <tr>
            {columns.map((column) => (
              <th key={column.title} className={`px-3 py-2 font-medium ${column.align ? 'text-right' : ''}`}>
                {column.title}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((row, index) => (
            <tr key={rowKey(row, index)} className="border-t border-divider align-top" {...rowData?.(row)}>
              {columns.map((column) => (
                <td
                  key={column.title}
                  className={`px-3 py-2 ${column.align ? 'text-right' : ''} ${column.className ?? ''}`}
                  translate={column.data ? 'no' : undefined}
                >
                  {column.cell(row)}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
  return title ? (
    <ListCard title={title} empty={empty} count={rows.length}>
      {table}
    </ListCard>
  ) : (
    table
  );
}

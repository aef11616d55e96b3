import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { DataTable, type TableColumn } from './DataTable';
import { ActionMenu, ListCard, RecordHead } from './ListParts';

interface Row {
  id: string;
  name: string;
  count: number;
}

const COLUMNS: readonly TableColumn<Row>[] = [
  { title: 'Name', cell: (row) => row.name },
  { title: 'Count', data: true, className: 'tabular-nums', cell: (row) => String(row.count) },
];

function table(rows: readonly Row[], title?: string) {
  render(
    <DataTable
      title={title}
      label="Things"
      columns={COLUMNS}
      rows={rows}
      rowKey={(row) => row.id}
      rowData={(row) => ({ 'data-thing': row.id })}
      empty="No things yet"
    />,
  );
}

describe('DataTable', () => {
  it('draws a header a column and a cell per column, the row findable by its data attribute', () => {
    table([
      { id: 'a', name: 'Alpha', count: 3 },
      { id: 'b', name: 'Beta', count: 12 },
    ]);
    const grid = screen.getByRole('table', { name: 'Things' });
    expect([...grid.querySelectorAll('th')].map((th) => th.textContent)).toEqual(['Name', 'Count']);
    const cells = [...grid.querySelectorAll('[data-thing="b"] td')];
    expect(cells.map((td) => td.textContent)).toEqual(['Beta', '12']);
    // A data column is the server's as it came; interface columns are left to the translator.
    expect(cells.map((td) => td.getAttribute('translate'))).toEqual([null, 'no']);
  });

  it('keeps fixed widths only when every column has one, and aligns figures right, header included', () => {
    const row = { id: 'a', name: 'Alpha', count: 3 };
    const { container, rerender } = render(
      <DataTable
        label="Fixed"
        columns={[
          { ...COLUMNS[0]!, width: 200 },
          { ...COLUMNS[1]!, width: 80, align: 'right' },
        ]}
        rows={[row]}
        rowKey={(r) => r.id}
        empty=""
      />,
    );
    expect([...container.querySelectorAll('col')].map((col) => col.style.width)).toEqual(['200px', '80px']);
    expect(
      [...container.querySelectorAll('th, td')].map((cell) => cell.classList.contains('text-right')),
    ).toEqual([false, true, false, true]);
    rerender(
      <DataTable
        label="Loose"
        columns={[{ ...COLUMNS[0]!, width: 200 }, COLUMNS[1]!]}
        rows={[row]}
        rowKey={(r) => r.id}
        empty=""
      />,
    );
    expect(container.querySelector('colgroup')).toBeNull();
  });

  it.each([[undefined], ['Things we track']])(
    'shows the empty card instead of an empty table (title %s)',
    (title) => {
      table([], title);
      expect(screen.queryByRole('table')).toBeNull();
      expect(screen.getByText('No things yet')).toBeInTheDocument();
      if (title) expect(screen.queryByText(title)).toBeNull();
    },
  );

  it('stands in a card under its title when it has one', () => {
    table([{ id: 'a', name: 'Alpha', count: 3 }], 'Things we track');
    const card = screen.getByText('Things we track').closest('[data-slot="base"], .border')!;
    expect(card).toContainElement(screen.getByRole('table', { name: 'Things' }));
  });
});

describe('ListCard', () => {
  it.each([
    ['with a title, a header over the rows', 'Accounts', ['Accounts', 'row one']],
    ['without one, only the rows', undefined, ['row one']],
  ])('%s', (_case, title, texts) => {
    const { container } = render(
      <ListCard title={title} empty="None yet" count={1}>
        <div>row one</div>
      </ListCard>,
    );
    expect(container.textContent).toBe(texts.join(''));
  });
});

describe('RecordHead', () => {
  it.each<[string, Parameters<typeof RecordHead>[0], string[], string | null]>([
    ['name over id', { name: 'Home feed', id: 'unit_1', idLabel: 'Unit id' }, ['Home feed'], null],
    [
      'a line of record words and an id kind',
      { name: 'Home feed', line: 'admob · banner', id: 'unit_1', idLabel: 'Unit id', idKind: 'ad-unit' },
      ['Home feed', 'admob · banner'],
      'ad-unit',
    ],
    ['no id: nothing to copy', { name: 'pub-1', line: 'admob', id: '' }, ['pub-1', 'admob'], null],
  ])('%s', (_case, props, texts, kind) => {
    const { container } = render(<RecordHead {...props} />);
    for (const text of texts) expect(screen.getByText(text)).toHaveAttribute('translate', 'no');
    const copy = screen.queryByRole('button');
    expect(copy !== null).toBe(Boolean(props.id));
    expect(container.querySelector('[data-copy-id]')?.getAttribute('data-copy-id') ?? null).toBe(kind);
  });
});

describe('ActionMenu', () => {
  it('runs the chosen item only, and offers nothing while disabled', async () => {
    const approve = vi.fn();
    const reject = vi.fn();
    const actions = [
      { label: 'Approve', onPress: approve },
      { label: 'Reject', danger: true, onPress: reject },
    ];
    const { rerender } = render(<ActionMenu label="More actions" actions={actions} />);
    fireEvent.click(screen.getByRole('button', { name: 'More actions' }));
    fireEvent.click(await screen.findByText('Reject'));
    expect(reject).toHaveBeenCalledTimes(1);
    expect(approve).not.toHaveBeenCalled();
    rerender(<ActionMenu label="More actions" actions={actions} isDisabled />);
    expect(screen.getByRole('button', { name: 'More actions' })).toBeDisabled();
  });
});

import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { MonetizationApiError } from '../../app/api/monetizationCore';
import { ConfirmDialog, type ConfirmRequest } from './ConfirmDialog';
import { FormDialog, type FormField } from './FormDialog';
import type { FieldProblem } from './formModel';
import { usePageWrite } from './pageAction';
import { PageWriteStatus } from './PageWriteStatus';
import { IdCell, MoneyCell, StatusChip, TimeCell } from './ValueCells';
import { deferred } from '../../test/deferred';

interface Values {
  name: string;
  threshold: string;
  enabled: boolean;
}

const FIELDS: readonly FormField<'name' | 'threshold'>[] = [
  { key: 'name', label: 'Name' },
  { key: 'threshold', label: 'Threshold' },
];

function validate(values: Values): FieldProblem<'name' | 'threshold'>[] {
  return values.threshold.trim() === '' ? [{ field: 'threshold', message: 'Threshold is required' }] : [];
}

function RuleForm({ send }: { send: (values: Values) => Promise<unknown> }) {
  const write = usePageWrite();
  const [values, setValues] = useState<Values>({ name: 'Fill rate', threshold: '', enabled: true });
  const [open, setOpen] = useState(true);
  return (
    <FormDialog
      isOpen={open}
      title="New rule"
      fields={FIELDS}
      values={values}
      onValuesChange={setValues}
      validate={validate}
      write={write}
      submitLabel="Save"
      onSubmit={(current) =>
        write.run('Saving', () => send(current), undefined, 'failed').then((ok) => ok && setOpen(false))
      }
      onClose={() => setOpen(false)}
    />
  );
}

const input = (label: string) => screen.getByLabelText(label) as HTMLInputElement;

interface Payout {
  amount: string;
  note: string;
}

/** A form whose amount is checked while it is typed: over 100 is refused, nothing typed says nothing. */
function PayoutForm({ send }: { send: (values: Payout) => Promise<unknown> }) {
  const write = usePageWrite();
  const [values, setValues] = useState<Payout>({ amount: '', note: '' });
  return (
    <FormDialog
      isOpen
      title="Payout"
      fields={[
        { key: 'amount', label: 'Amount', type: 'number' },
        { key: 'note', label: 'Note', type: 'multiline' },
      ]}
      values={values}
      onValuesChange={setValues}
      live={({ amount }): FieldProblem<'amount'>[] => {
        if (amount === '') return [{ field: 'amount', message: '' }];
        return Number(amount) > 100 ? [{ field: 'amount', message: 'Over the balance' }] : [];
      }}
      write={write}
      submitLabel="Pay"
      onSubmit={(current) => write.run('Paying', () => send(current), undefined, 'failed')}
      onClose={() => undefined}
    />
  );
}

describe('FormDialog', () => {
  it('live problems show while typing and hold submit back, even from the Enter key; a note has lines', async () => {
    const send = vi.fn(async () => undefined);
    render(<PayoutForm send={send} />);
    const pay = await screen.findByRole('button', { name: 'Pay' });
    // Nothing typed: held back, but nothing marked.
    expect(pay).toBeDisabled();
    expect(input('Amount')).not.toHaveAttribute('aria-invalid', 'true');
    fireEvent.change(input('Amount'), { target: { value: '100.5' } });
    expect(await screen.findByText('Over the balance')).toBeInTheDocument();
    expect(input('Amount')).toHaveAttribute('aria-invalid', 'true');
    expect(pay).toBeDisabled();
    fireEvent.submit(document.querySelector('[data-form-dialog]')!);
    expect(send).not.toHaveBeenCalled();
    const note = screen.getByLabelText('Note');
    expect(note.tagName).toBe('TEXTAREA');
    fireEvent.change(note, { target: { value: 'line one\nline two' } });
    fireEvent.change(input('Amount'), { target: { value: '100' } });
    expect(screen.queryByText('Over the balance')).toBeNull();
    expect(pay).toBeEnabled();
    fireEvent.click(pay);
    await waitFor(() => expect(send).toHaveBeenCalledWith({ amount: '100', note: 'line one\nline two' }));
  });

  it('shows a problem under its field, sends nothing, and clears it once the field is typed in', async () => {
    const send = vi.fn(async () => undefined);
    render(<RuleForm send={send} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Save' }));
    expect(await screen.findByText('Threshold is required')).toBeInTheDocument();
    expect(input('Threshold')).toHaveAttribute('aria-invalid', 'true');
    expect(send).not.toHaveBeenCalled();
    fireEvent.change(input('Threshold'), { target: { value: '90' } });
    expect(screen.queryByText('Threshold is required')).toBeNull();
  });

  it('one submission at a time: a second submit while the first is in flight sends nothing', async () => {
    const answer = deferred();
    const send = vi.fn(() => answer.promise);
    render(<RuleForm send={send} />);
    fireEvent.change(await screen.findByLabelText('Threshold'), { target: { value: '90' } });
    const form = document.querySelector('[data-form-dialog]')!;
    act(() => {
      fireEvent.submit(form);
      fireEvent.submit(form);
    });
    fireEvent.click(screen.getByRole('button', { name: /Save/ }));
    expect(send).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('button', { name: /Save/ })).toBeDisabled();
    await act(async () => answer.resolve());
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(send).toHaveBeenCalledTimes(1);
  });

  it('a refused submission keeps every typed value, and puts a refusal about a field under it', async () => {
    const send = vi.fn(async () => {
      throw new MonetizationApiError('threshold must be a decimal string such as "1.000000"', 400, null);
    });
    render(<RuleForm send={send} />);
    fireEvent.change(await screen.findByLabelText('Name'), { target: { value: 'Typed name' } });
    fireEvent.change(input('Threshold'), { target: { value: 'ninety' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    const dialog = await screen.findByRole('dialog');
    const alert = await within(dialog).findByRole('alert');
    expect(alert).toHaveTextContent('阈值必须是不小于 0 的数，最多 6 位小数');
    expect(alert).toHaveAttribute('translate', 'no');
    expect(input('Threshold')).toHaveAttribute('aria-invalid', 'true');
    expect(input('Name').value).toBe('Typed name');
    expect(input('Threshold').value).toBe('ninety');
    // Free again for the next try.
    expect(screen.getByRole('button', { name: 'Save' })).toBeEnabled();
  });
});

function Revoke({ run }: { run: () => Promise<unknown> }) {
  const write = usePageWrite();
  const [request, setRequest] = useState<ConfirmRequest | null>({
    title: 'Revoke API key',
    message: 'Requests with this key are refused at once. This cannot be undone.',
    facts: [
      { label: 'Key prefix', value: 'ok_live_ab12' },
      { label: 'Amount', value: <MoneyCell amount="1234.567800" currency="USD" /> },
    ],
    confirmLabel: 'Revoke',
    run: () => write.run('Revoking', run, undefined, 'failed'),
  });
  return <ConfirmDialog request={request} write={write} onClose={() => setRequest(null)} />;
}

describe('ConfirmDialog', () => {
  it('names what it acts on, exactly, in a danger tone', async () => {
    render(<Revoke run={async () => undefined} />);
    const dialog = await screen.findByRole('alertdialog');
    expect(within(dialog).getByText('ok_live_ab12')).toHaveAttribute('translate', 'no');
    expect(within(dialog).getByText('1,234.5678 USD')).toBeInTheDocument();
    expect(within(dialog).getByRole('button', { name: 'Revoke' }).className).toContain('danger');
  });

  it('runs once however often it is confirmed, and closes when done', async () => {
    const answer = deferred();
    const run = vi.fn(() => answer.promise);
    render(<Revoke run={run} />);
    const confirm = within(await screen.findByRole('alertdialog')).getByRole('button', { name: 'Revoke' });
    act(() => {
      confirm.click();
      confirm.click();
    });
    expect(run).toHaveBeenCalledTimes(1);
    await act(async () => answer.resolve());
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
  });

  it('stays open with the refusal when the action fails', async () => {
    render(<Revoke run={() => Promise.reject(new MonetizationApiError('no such API key', 404, null))} />);
    const dialog = await screen.findByRole('alertdialog');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Revoke' }));
    expect(await within(dialog).findByRole('alert')).toHaveTextContent('找不到该API Key');
    expect(screen.getByRole('alertdialog')).toBeInTheDocument();
  });
});

describe('PageWriteStatus', () => {
  it.each([
    // A known refusal in the user's language; an unknown one whole and marked as data.
    ['no such ad unit', true, '找不到该广告位', 'no'],
    ['no such ad unit (deleted)', true, 'no such ad unit (deleted)', 'no'],
    // The page's own text stays translatable.
    ['Metric is required', false, 'Metric is required', null],
  ])('%s', (error, fromServer, text, translate) => {
    render(<PageWriteStatus status="" error={error} fromServer={fromServer} />);
    const alert = screen.getByRole('alert');
    expect(alert).toHaveTextContent(text);
    expect(alert.getAttribute('translate')).toBe(translate);
  });
});

describe('value cells', () => {
  it('time, money and status read in the UI language and are never translated', () => {
    render(
      <>
        <TimeCell value="2026-12-05" />
        <TimeCell value="garbage" />
        <MoneyCell amount="8620.000000" currency="USD" />
        <StatusChip status="pending_approval" />
        <StatusChip status="mystery_state" />
      </>,
    );
    expect(screen.getByText('2026年12月5日')).toHaveAttribute('translate', 'no');
    expect(screen.getByText('garbage')).toHaveAttribute('translate', 'no');
    expect(screen.getByText('8,620.00 USD')).toBeInTheDocument();
    expect(screen.getByText('待审批')).toBeInTheDocument();
    expect(screen.getByText('mystery_state')).toBeInTheDocument();
  });

  it('an id copies whole from a button named after it', async () => {
    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    render(<IdCell id="whk_finance_0001" label="通知地址编号" shown="whk_fin…" />);
    fireEvent.click(screen.getByRole('button', { name: '复制 通知地址编号' }));
    await waitFor(() => expect(writeText).toHaveBeenCalledWith('whk_finance_0001'));
    expect(await screen.findByRole('button', { name: '已复制 通知地址编号' })).toBeInTheDocument();
  });

  it('a missing id shows the missing mark and offers nothing to copy', () => {
    render(<IdCell id=" " label="活动 ID" />);
    expect(screen.getByText('--')).toHaveAttribute('translate', 'no');
    expect(screen.queryByRole('button')).toBeNull();
  });
});

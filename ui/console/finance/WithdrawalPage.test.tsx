import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { openDialog, renderPage } from '../../test/consolePage';
import { MonetizationApiError } from '../../app/api/monetizationCore';
import type { MonetizationApi } from '../api/monetizationApi';
import type { Withdrawal } from '../api/types';
import WithdrawalPage from './WithdrawalPage';

const WITHDRAWALS: Withdrawal[] = [
  { id: 'wd_1', amount: '1500.000000', currency: 'USD', payeeEnterpriseId: 'ent_lumen', status: 'requested' },
  {
    id: 'wd_2',
    amount: '320.005000',
    currency: 'HKD',
    payeeEnterpriseId: 'ent_bluewave',
    status: 'approved',
  },
  { id: 'wd_3', amount: '5000', currency: 'USD', payeeEnterpriseId: 'ent_lumen', status: 'paid' },
];

function fakeApi(overrides: Partial<Record<keyof MonetizationApi, unknown>> = {}) {
  return {
    listBalances: vi.fn(async () => [
      { currency: 'USD', availableAmount: '3315.400000', pendingAmount: '800' },
    ]),
    listWithdrawals: vi.fn(async () => WITHDRAWALS),
    requestWithdrawal: vi.fn(async () => ({})),
    createWithdrawalApproval: vi.fn(async () => ({})),
    decideWithdrawal: vi.fn(async () => ({})),
    payWithdrawal: vi.fn(async () => ({})),
    ...overrides,
  } as unknown as MonetizationApi & Record<string, ReturnType<typeof vi.fn>>;
}

const SETTINGS = {
  submitterEmployeeId: 'emp_ops',
  approverEmployeeId: 'emp_fin',
  connectedAccountId: 'acct_9',
};

// The signed-in user and the payout settings it saved on an earlier visit.
beforeEach(() => {
  localStorage.clear();
  localStorage.setItem('session_user_key', 'user-a');
  localStorage.setItem('orvane_payout_settings', JSON.stringify({ 'user-a': SETTINGS }));
});

function rowOf(id: string): HTMLElement {
  return document.querySelector(`[data-withdrawal="${id}"]`) as HTMLElement;
}

describe('withdrawal page', () => {
  it('pays only after a confirmation naming amount, currency and payee, and a double click sends one request', async () => {
    let release!: () => void;
    const api = fakeApi({ payWithdrawal: vi.fn(() => new Promise<void>((r) => (release = r))) });
    renderPage(WithdrawalPage, 'platform', api);
    await screen.findByText('提现申请');
    fireEvent.click(within(rowOf('wd_2')).getByRole('button', { name: '付款' }));
    expect(api.payWithdrawal).not.toHaveBeenCalled();
    const dialog = await screen.findByRole('alertdialog');
    // The amount to its last digit (two places showed 320.01).
    expect(within(dialog).getByText('320.005 HKD')).toBeInTheDocument();
    expect(within(dialog).getByText('ent_bluewave')).toBeInTheDocument();
    const confirm = within(dialog).getByRole('button', { name: '确认付款' });
    act(() => {
      confirm.click();
      confirm.click();
    });
    await waitFor(() =>
      expect(screen.getAllByRole('status', { hidden: true })[0]).toHaveTextContent('正在标记付款'),
    );
    fireEvent.click(within(rowOf('wd_2')).getByRole('button', { name: '付款', hidden: true }));
    expect(api.payWithdrawal).toHaveBeenCalledTimes(1);
    expect(api.payWithdrawal).toHaveBeenCalledWith('wd_2', 'acct_9');
    await act(async () => release());
    await waitFor(() => expect(api.listWithdrawals).toHaveBeenCalledTimes(2));
  });

  it('going back from the confirmation sends nothing', async () => {
    const api = fakeApi();
    renderPage(WithdrawalPage, 'platform', api);
    await screen.findByText('提现申请');
    fireEvent.click(within(rowOf('wd_2')).getByRole('button', { name: '付款' }));
    fireEvent.click(within(await screen.findByRole('alertdialog')).getByRole('button', { name: '取消' }));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(api.payWithdrawal).not.toHaveBeenCalled();
  });

  it("shows the server's refusal in the error box and keeps the list", async () => {
    const api = fakeApi({
      createWithdrawalApproval: vi.fn(async () => {
        throw new MonetizationApiError(
          'only a requested withdrawal can go to approval (it is approved)',
          409,
          null,
        );
      }),
    });
    renderPage(WithdrawalPage, 'platform', api);
    await screen.findByText('提现申请');
    fireEvent.click(within(rowOf('wd_1')).getByRole('button', { name: '创建审批' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      '只有待处理的提现申请可以提交审批（当前为已通过）',
    );
    expect(api.listWithdrawals).toHaveBeenCalledTimes(1);
    expect(rowOf('wd_1')).toBeInTheDocument();
  });

  it('an action without the payout settings it needs sends nothing, says what is missing and asks for them; they are kept across visits', async () => {
    localStorage.removeItem('orvane_payout_settings');
    const api = fakeApi();
    const first = renderPage(WithdrawalPage, 'platform', api);
    await screen.findByText('提现申请');
    fireEvent.click(within(rowOf('wd_1')).getByRole('button', { name: '创建审批' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('请先填写平台付款设置：提交人、审批人');
    expect(api.createWithdrawalApproval).not.toHaveBeenCalled();
    const dialog = await screen.findByRole('dialog');
    fireEvent.change(within(dialog).getByLabelText('提交人'), { target: { value: 'emp_ops' } });
    fireEvent.change(within(dialog).getByLabelText('审批人'), { target: { value: 'emp_fin' } });
    first.unmount();

    // Another visit: the settings are there, and the approval is sent with them.
    renderPage(WithdrawalPage, 'platform', api);
    await screen.findByText('提现申请');
    fireEvent.click(within(rowOf('wd_2')).getByRole('button', { name: '付款' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('请先填写平台付款设置：付款账户');
    expect(api.payWithdrawal).not.toHaveBeenCalled();
    fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: /close|关闭/i }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    fireEvent.click(within(rowOf('wd_1')).getByRole('button', { name: '创建审批' }));
    await waitFor(() =>
      expect(api.createWithdrawalApproval).toHaveBeenCalledWith('wd_1', {
        submitterEmployeeId: 'emp_ops',
        approverEmployeeId: 'emp_fin',
      }),
    );
    // Another user on this device starts without them.
    expect(JSON.parse(localStorage.getItem('orvane_payout_settings')!)).toEqual({
      'user-a': { submitterEmployeeId: 'emp_ops', approverEmployeeId: 'emp_fin', connectedAccountId: '' },
    });
  });

  it('approving asks first with the exact amount; a rejection sends its reason', async () => {
    const api = fakeApi({
      listWithdrawals: vi.fn(async () => [{ ...WITHDRAWALS[0]!, amount: '1500.004200' }]),
    });
    renderPage(WithdrawalPage, 'platform', api);
    await screen.findByText('提现申请');
    fireEvent.click(within(rowOf('wd_1')).getByRole('button', { name: '更多提现操作' }));
    fireEvent.click(await screen.findByRole('menuitem', { name: '通过' }));
    const approval = await screen.findByRole('alertdialog');
    expect(within(approval).getByText('1,500.0042 USD')).toBeInTheDocument();
    expect(api.decideWithdrawal).not.toHaveBeenCalled();
    fireEvent.click(within(approval).getByRole('button', { name: '确认通过' }));
    await waitFor(() => expect(api.decideWithdrawal).toHaveBeenLastCalledWith('wd_1', 'approved', undefined));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());

    fireEvent.click(within(rowOf('wd_1')).getByRole('button', { name: '更多提现操作' }));
    fireEvent.click(await screen.findByRole('menuitem', { name: '拒绝' }));
    const rejection = await screen.findByRole('dialog');
    expect(within(rejection).getByText('1,500.0042 USD')).toBeInTheDocument();
    fireEvent.change(within(rejection).getByLabelText('拒绝原因'), {
      target: { value: 'bank details missing' },
    });
    fireEvent.click(within(rejection).getByRole('button', { name: '确认拒绝' }));
    await waitFor(() =>
      expect(api.decideWithdrawal).toHaveBeenLastCalledWith('wd_1', 'rejected', 'bank details missing'),
    );
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('the platform view offers no request and shows no balance as its own', async () => {
    const api = fakeApi();
    renderPage(WithdrawalPage, 'platform', api);
    await screen.findByText('提现申请');
    expect(screen.queryByRole('button', { name: '申请提现' })).toBeNull();
    const strip = screen.getByTestId('metric-strip');
    expect(strip).not.toHaveTextContent('可提现');
    expect(strip).not.toHaveTextContent('3,315.40');
  });

  it.each(['agent', 'merchant'] as const)(
    'the %s view sees every row read only and no payout settings',
    async (view) => {
      const api = fakeApi();
      renderPage(WithdrawalPage, view, api);
      await screen.findByText('提现申请');
      for (const w of WITHDRAWALS) expect(within(rowOf(w.id!)).getByText('Read only')).toBeInTheDocument();
      expect(screen.queryByRole('button', { name: '平台付款设置' })).toBeNull();
      expect(screen.queryByRole('button', { name: '付款' })).toBeNull();
    },
  );

  it('requests the typed decimal text for the payee role, and refuses more than the balance', async () => {
    const api = fakeApi();
    renderPage(WithdrawalPage, 'merchant', api);
    const dialog = await openDialog('申请提现');
    const amount = within(dialog).getByLabelText('Amount');
    const submit = within(dialog).getByRole('button', { name: 'Request withdrawal' });
    fireEvent.change(amount, { target: { value: '3315.400001' } });
    expect(await within(dialog).findByText('Amount exceeds available balance')).toBeInTheDocument();
    expect(submit).toBeDisabled();
    fireEvent.change(amount, { target: { value: '3315.400000' } });
    fireEvent.change(within(dialog).getByLabelText('Note'), { target: { value: 'March payout' } });
    await waitFor(() => expect(submit).toBeEnabled());
    fireEvent.click(submit);
    await waitFor(() =>
      expect(api.requestWithdrawal).toHaveBeenCalledWith({
        amount: '3315.400000',
        currency: 'USD',
        payeeRole: 'merchant',
        note: 'March payout',
      }),
    );
    await waitFor(() => expect(api.listBalances).toHaveBeenCalledTimes(2));
  });
});

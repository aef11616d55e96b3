// The payee's withdrawal request: the balance it may draw on, the amount checked while it is typed.
import type { RoleView } from '../../app/access/access';
import type { MonetizationApi } from '../api/monetizationApi';
import { FormDialog, type PageWrite } from '../shared';
import { StatementAmount } from './StatementAmount';
import {
  REQUEST_FAILED_FALLBACK,
  REQUEST_STATUS,
  checkAmount,
  requestProblems,
  withdrawalReadiness,
  withdrawalRequestBody,
  type BalanceSummary,
  type WithdrawalRequest,
} from './withdrawalModel';

export const EMPTY_REQUEST: WithdrawalRequest = { amount: '', note: '' };

export interface WithdrawalRequestDialogProps {
  isOpen: boolean;
  view: RoleView;
  api: MonetizationApi;
  balance: BalanceSummary;
  /** Kept by the page, so a refused request leaves what was typed. */
  values: WithdrawalRequest;
  onValuesChange: (values: WithdrawalRequest) => void;
  write: PageWrite;
  reload: () => void;
  /** After a request is accepted, too. */
  onClose: (sent: boolean) => void;
}

export function WithdrawalRequestDialog({
  isOpen,
  view,
  api,
  balance,
  values,
  onValuesChange,
  write,
  reload,
  onClose,
}: WithdrawalRequestDialogProps) {
  const readiness = withdrawalReadiness(balance);
  return (
    <FormDialog
      isOpen={isOpen}
      title="申请提现"
      fields={[
        { key: 'amount', label: 'Amount', type: 'number', placeholder: '0.00' },
        { key: 'note', label: 'Note', type: 'multiline' },
      ]}
      values={values}
      onValuesChange={onValuesChange}
      live={(form) => requestProblems(form, balance, readiness)}
      write={write}
      submitLabel="Request withdrawal"
      onSubmit={async (form) => {
        const { amount } = checkAmount(form.amount, balance, readiness);
        if (amount === undefined) return;
        const sent = await write.run(
          REQUEST_STATUS,
          async () => {
            const body = withdrawalRequestBody(view, amount, balance.currency, form.note);
            if (!body.ok) throw new Error(body.error);
            await api.requestWithdrawal(body.body);
          },
          reload,
          REQUEST_FAILED_FALLBACK,
        );
        if (sent) onClose(true);
      }}
      onClose={() => onClose(false)}
    >
      <div className="flex flex-col gap-3" data-withdrawal-form="">
        <div className="flex flex-col gap-0.5">
          <h3 className="text-sm font-semibold">Withdrawal</h3>
          <p className="text-xs text-default-500" data-readiness="">
            {readiness.label}
          </p>
        </div>
        <div className="rounded-lg border border-divider bg-content2 px-3 py-2">
          <div className="text-xs text-default-500">Available balance</div>
          <StatementAmount
            amount={balance.available}
            currency={balance.currency}
            className="block font-mono text-lg font-semibold tabular-nums"
          />
        </div>
      </div>
    </FormDialog>
  );
}

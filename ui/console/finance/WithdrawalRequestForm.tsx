import { Button, Card, CardBody, CardHeader, Input, Textarea } from '@heroui/react';
import { useState } from 'react';
import { formatFinanceAmount } from './financeFormat';
import {
  REQUEST_FAILED_FALLBACK,
  checkAmount,
  withdrawalReadiness,
  type ApprovalState,
  type BalanceSummary,
} from './withdrawalModel';

export interface WithdrawalRequestFormProps {
  balance: BalanceSummary;
  approvalState?: ApprovalState;
  /** Gets the amount as the decimal text the user typed (checked), the currency and the note. */
  onRequest: (amount: string, currency: string, note: string | undefined) => Promise<unknown>;
}

export function WithdrawalRequestForm({
  balance,
  approvalState = 'idle',
  onRequest,
}: WithdrawalRequestFormProps) {
  const [amount, setAmount] = useState('');
  const [note, setNote] = useState('');
  const [submitting, setSubmitting] = useState(false);
  const [error, setError] = useState('');
  const readiness = withdrawalReadiness(balance, approvalState);
  const check = checkAmount(amount, balance, readiness);

  const submit = async () => {
    if (!check.canSubmit || check.amount === undefined || submitting) return;
    setSubmitting(true);
    setError('');
    try {
      await onRequest(check.amount, balance.currency, note.trim() === '' ? undefined : note);
      setAmount('');
      setNote('');
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : REQUEST_FAILED_FALLBACK);
    } finally {
      setSubmitting(false);
    }
  };

  return (
    <Card shadow="none" className="border border-divider" data-withdrawal-form="">
      <CardHeader className="flex flex-col items-start gap-0.5">
        <h3 className="text-sm font-semibold">Withdrawal</h3>
        <p className="text-xs text-default-500" data-readiness="">
          {readiness.label}
        </p>
      </CardHeader>
      <CardBody className="flex flex-col gap-3 pt-0">
        <div className="rounded-lg border border-divider bg-content2 px-3 py-2">
          <div className="text-xs text-default-500">Available balance</div>
          <div translate="no" className="font-mono text-lg font-semibold tabular-nums">
            {formatFinanceAmount(balance.available, balance.currency)}
          </div>
        </div>
        <Input
          type="number"
          label="Amount"
          labelPlacement="outside"
          placeholder="0.00"
          min={0}
          step={0.000001}
          value={amount}
          onValueChange={setAmount}
          isInvalid={check.invalid}
          errorMessage={check.message || undefined}
          name="amount"
        />
        <Textarea
          label="Note"
          labelPlacement="outside"
          minRows={2}
          maxRows={2}
          value={note}
          onValueChange={setNote}
          name="note"
        />
        {error ? (
          <p role="alert" className="text-sm text-danger">
            {error}
          </p>
        ) : null}
        <Button
          color="primary"
          isDisabled={!check.canSubmit || submitting}
          isLoading={submitting}
          onPress={() => void submit()}
        >
          Request withdrawal
        </Button>
      </CardBody>
    </Card>
  );
}

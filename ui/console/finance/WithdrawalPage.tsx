// Withdrawals: the payee's balance and request form, and the platform's payout queue.
import { Button, Input, Modal, ModalBody, ModalContent, ModalFooter, ModalHeader } from '@heroui/react';
import { useCallback, useRef, useState } from 'react';
import { ControlStrip, DataPanel, MetricStrip, PageFrame } from '../../app/blocks';
import type { MonetizationApi } from '../api/monetizationApi';
import type { PayeeBalance, Withdrawal } from '../api/types';
import { DomTranslator } from '../../app/i18n/DomTranslator';
import type { ConsolePageProps } from '../pageContract';
import { PageWriteStatus, usePageWrite } from '../shared';
import { PaintMark } from './PaintMark';
import { WithdrawalRequestForm } from './WithdrawalRequestForm';
import { WithdrawalTable } from './WithdrawalTable';
import {
  EMPTY_PAYOUT_SETTINGS,
  WITHDRAWAL_ACTION_FALLBACK,
  balanceSummary,
  confirmationFor,
  operationStatusText,
  withdrawalMetrics,
  withdrawalRequestBody,
  withdrawalStrip,
  type PayoutSettings,
  type RowAction,
} from './withdrawalModel';
import { usePaletteIntent } from '../paletteIntent';

interface WithdrawalData {
  balances: PayeeBalance[];
  withdrawals: Withdrawal[];
}

function sendAction(
  api: MonetizationApi,
  withdrawal: Withdrawal,
  action: RowAction,
  settings: PayoutSettings,
) {
  const id = withdrawal.id ?? '';
  const operation = action.operation;
  switch (operation.kind) {
    case 'approval':
      return api.createWithdrawalApproval(id, {
        submitterEmployeeId: settings.submitterEmployeeId,
        approverEmployeeId: settings.approverEmployeeId,
      });
    case 'decision':
      return api.decideWithdrawal(id, operation.status);
    case 'pay':
      return api.payWithdrawal(id, settings.connectedAccountId);
  }
}

interface Pending {
  withdrawal: Withdrawal;
  action: RowAction;
}

export default function WithdrawalPage({ view, api }: ConsolePageProps) {
  const write = usePageWrite();
  const [requestOpen, setRequestOpen] = useState(false);
  usePaletteIntent('request-withdrawal', () => setRequestOpen(true));
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [settings, setSettings] = useState<PayoutSettings>(EMPTY_PAYOUT_SETTINGS);
  const [pending, setPending] = useState<Pending | null>(null);
  const reloadRef = useRef<() => void>(() => undefined);

  const load = useCallback(async (): Promise<WithdrawalData> => {
    const balances = await api.listBalances({ limit: 10 });
    const withdrawals = await api.listWithdrawals({ limit: 20 });
    performance.mark('orvane:withdrawal-data');
    return {
      balances: Array.isArray(balances) ? balances : [],
      withdrawals: Array.isArray(withdrawals) ? withdrawals : [],
    };
  }, [api]);

  const run = (withdrawal: Withdrawal, action: RowAction) => {
    void write.run(
      operationStatusText(action.operation),
      () => sendAction(api, withdrawal, action, settings),
      reloadRef.current,
      WITHDRAWAL_ACTION_FALLBACK,
    );
  };

  const ask = (withdrawal: Withdrawal, action: RowAction) => {
    if (write.busy) return;
    if (action.confirm) setPending({ withdrawal, action });
    else run(withdrawal, action);
  };

  const confirmation = pending ? confirmationFor(pending.action, pending.withdrawal) : null;

  return (
    <PageFrame title="提现" eyebrow={view}>
      <DataPanel
        title="提现"
        summary="查看可提现余额、提现申请和付款进度。"
        prelude={<ControlStrip title="提现处理" items={withdrawalStrip(view)} />}
        load={load}
        render={(data, reload) => {
          reloadRef.current = reload;
          const balance = balanceSummary(data.balances);
          return (
            <div className="flex flex-col gap-3">
              <MetricStrip items={withdrawalMetrics(balance, data.withdrawals)} />
              <div className="flex flex-wrap items-center gap-2">
                <span className="text-sm font-semibold">提现操作</span>
                <Button size="sm" color="primary" onPress={() => setRequestOpen(true)}>
                  申请提现
                </Button>
                {view === 'platform' ? (
                  <Button size="sm" variant="flat" onPress={() => setSettingsOpen(true)}>
                    平台付款设置
                  </Button>
                ) : null}
              </div>
              <PageWriteStatus status={write.status} error={write.error} />
              <WithdrawalTable withdrawals={data.withdrawals} view={view} busy={write.busy} onAction={ask} />
              <Modal isOpen={requestOpen} onOpenChange={setRequestOpen} placement="center">
                <ModalContent>
                  <DomTranslator>
                    <ModalHeader>申请提现</ModalHeader>
                    <ModalBody className="pb-5">
                      <WithdrawalRequestForm
                        balance={balance}
                        onRequest={async (amount, currency) => {
                          const body = withdrawalRequestBody(view, amount, currency);
                          if (!body.ok) throw new Error(body.error);
                          await api.requestWithdrawal(body.body);
                          setRequestOpen(false);
                          reload();
                        }}
                      />
                    </ModalBody>
                  </DomTranslator>
                </ModalContent>
              </Modal>
              <PaintMark name="orvane:withdrawal-drawn" />
            </div>
          );
        }}
      />
      <Modal isOpen={settingsOpen} onOpenChange={setSettingsOpen} placement="center">
        <ModalContent>
          <DomTranslator>
            <ModalHeader>平台付款设置</ModalHeader>
            <ModalBody className="flex flex-col gap-3 pb-5">
              <Input
                label="提交人"
                name="payout-submitter"
                value={settings.submitterEmployeeId}
                onValueChange={(value) => setSettings((s) => ({ ...s, submitterEmployeeId: value }))}
              />
              <Input
                label="审批人"
                name="payout-approver"
                value={settings.approverEmployeeId}
                onValueChange={(value) => setSettings((s) => ({ ...s, approverEmployeeId: value }))}
              />
              <Input
                label="付款账户"
                name="payout-account"
                value={settings.connectedAccountId}
                onValueChange={(value) => setSettings((s) => ({ ...s, connectedAccountId: value }))}
              />
            </ModalBody>
          </DomTranslator>
        </ModalContent>
      </Modal>
      <Modal isOpen={pending !== null} onOpenChange={(open) => !open && setPending(null)} placement="center">
        <ModalContent>
          <DomTranslator>
            {confirmation ? (
              <>
                <ModalHeader>{confirmation.title}</ModalHeader>
                <ModalBody>
                  <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm" data-confirmation="">
                    <dt className="text-default-500">操作</dt>
                    <dd>{confirmation.verb}</dd>
                    <dt className="text-default-500">金额</dt>
                    <dd translate="no" className="font-mono" data-confirm-amount="">
                      {confirmation.amount}
                    </dd>
                    <dt className="text-default-500">币种</dt>
                    <dd translate="no" data-confirm-currency="">
                      {confirmation.currency}
                    </dd>
                    <dt className="text-default-500">收款方</dt>
                    <dd translate="no" data-confirm-payee="">
                      {confirmation.payee}
                    </dd>
                  </dl>
                  <p className="text-xs text-warning-600">此操作不可撤销。</p>
                </ModalBody>
                <ModalFooter>
                  <Button variant="light" onPress={() => setPending(null)}>
                    返回
                  </Button>
                  <Button
                    color={pending?.action.danger ? 'danger' : 'primary'}
                    isDisabled={write.busy}
                    onPress={() => {
                      const chosen = pending;
                      setPending(null);
                      if (chosen) run(chosen.withdrawal, chosen.action);
                    }}
                  >
                    {confirmation.button}
                  </Button>
                </ModalFooter>
              </>
            ) : null}
          </DomTranslator>
        </ModalContent>
      </Modal>
    </PageFrame>
  );
}

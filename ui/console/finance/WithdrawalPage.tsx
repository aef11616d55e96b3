// Withdrawals: the payee's balance and request form, and the platform's payout queue.
import { useCallback, useRef, useState } from 'react';
import { MetricStrip, pickText, useUiLanguage } from '../../app/blocks';
import type { MonetizationApi } from '../api/monetizationApi';
import type { PayeeBalance, Withdrawal } from '../api/types';
import type { ConsolePageProps } from '../pageContract';
import {
  ActionBar,
  ConfirmFacts,
  FormDialog,
  MoneyCell,
  PageWriteStatus,
  PanelPage,
  growingList,
  growingPage,
  requestLimit,
  showMore,
  useConfirmation,
  usePageWrite,
  type ConfirmFact,
} from '../shared';
import { EMPTY_REQUEST, WithdrawalRequestDialog } from './WithdrawalRequestDialog';
import { WithdrawalTable } from './WithdrawalTable';
import { usePayoutSettings } from './usePayoutSettings';
import {
  PAYOUT_FIELDS,
  WITHDRAWAL_ACTION_FALLBACK,
  balanceSummary,
  canRequestWithdrawal,
  confirmationFor,
  missingPayoutSettings,
  missingSettingsText,
  operationStatusText,
  payoutFieldLabel,
  withdrawalMetrics,
  withdrawalStrip,
  type PayoutSettings,
  type RowAction,
} from './withdrawalModel';
import { PaletteIntent } from '../paletteIntent';
import { rememberOpened } from '../../shell/palette/recentObjects';

const LIST_PAGE = 20;

interface WithdrawalData {
  balances: PayeeBalance[];
  withdrawals: Withdrawal[];
}

function sendAction(
  api: MonetizationApi,
  withdrawal: Withdrawal,
  action: RowAction,
  settings: PayoutSettings,
  reason: string,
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
      return api.decideWithdrawal(id, operation.status, reason.trim() || undefined);
    case 'pay':
      return api.payWithdrawal(id, settings.connectedAccountId);
  }
}

/** What a money action acts on, exactly: the amount to its last digit and who is paid. */
function factsOf(withdrawal: Withdrawal, payee: string): ConfirmFact[] {
  return [
    {
      label: '金额',
      value: (
        <span data-confirm-amount="">
          <MoneyCell amount={withdrawal.amount} currency={withdrawal.currency ?? 'USD'} />
        </span>
      ),
    },
    {
      label: '收款方',
      value: (
        <span data-confirm-payee="" translate="no">
          {payee}
        </span>
      ),
    },
  ];
}

interface Rejection {
  withdrawal: Withdrawal;
  action: RowAction;
}

export default function WithdrawalPage({ view, api }: ConsolePageProps) {
  const write = usePageWrite();
  const confirm = useConfirmation(write);
  const language = useUiLanguage();
  const [requestOpen, setRequestOpen] = useState(false);
  const [request, setRequest] = useState(EMPTY_REQUEST);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [settings, saveSettings] = usePayoutSettings();
  const [rejection, setRejection] = useState<Rejection | null>(null);
  const [reason, setReason] = useState({ reason: '' });
  // The list grows by a page each time the user asks for more of it; a reload asks for as many again.
  const [list, setList] = useState(() => growingList(LIST_PAGE));
  const reloadRef = useRef<() => void>(() => undefined);

  const load = useCallback(async (): Promise<WithdrawalData> => {
    const balances = await api.listBalances({ limit: 10 });
    const withdrawals = await api.listWithdrawals({ limit: requestLimit(list) });
    return {
      balances: Array.isArray(balances) ? balances : [],
      withdrawals: Array.isArray(withdrawals) ? withdrawals : [],
    };
  }, [api, list]);

  const run = (withdrawal: Withdrawal, action: RowAction, why = '') =>
    write.run(
      operationStatusText(action.operation),
      () => sendAction(api, withdrawal, action, settings, why),
      reloadRef.current,
      WITHDRAWAL_ACTION_FALLBACK,
    );

  const ask = (withdrawal: Withdrawal, action: RowAction) => {
    if (write.busy) return;
    if (withdrawal.id) {
      const amount = [withdrawal.amount, withdrawal.currency]
        .filter((part) => part != null && part !== '')
        .join(' ');
      rememberOpened({
        kind: 'withdrawal',
        id: withdrawal.id,
        label: amount ? `${withdrawal.id} · ${amount}` : withdrawal.id,
        path: '/withdrawal',
      });
    }
    // Without the settings it needs, an action sends nothing: it says what is missing and asks for it.
    const missing = missingPayoutSettings(action.operation, settings);
    if (missing.length > 0) {
      write.setStatus('');
      // The dialog shows the write's error too: what is missing, where it is typed.
      write.setError(missingSettingsText(missing, language));
      setSettingsOpen(true);
      return;
    }
    write.setError('');
    const question = confirmationFor(action, withdrawal, language);
    if (question.asksReason) {
      setReason({ reason: '' });
      setRejection({ withdrawal, action });
    } else if (action.confirm) {
      confirm.ask({
        title: question.title,
        message: question.message,
        facts: factsOf(withdrawal, question.payee),
        confirmLabel: question.button,
        tone: action.danger ? 'danger' : 'warning',
        run: () => run(withdrawal, action),
      });
    } else void run(withdrawal, action);
  };

  const rejecting = rejection ? confirmationFor(rejection.action, rejection.withdrawal, language) : null;

  return (
    <PanelPage
      page="提现"
      view={view}
      focus={{ title: '提现处理', items: withdrawalStrip(view) }}
      title="提现"
      summary="查看可提现余额、提现申请和付款进度。"
      mark="withdrawal"
      load={load}
      render={(data, reload) => {
        reloadRef.current = reload;
        const balance = balanceSummary(data.balances);
        const page = growingPage(list, data.withdrawals);
        return (
          <div className="flex flex-col gap-3">
            <MetricStrip items={withdrawalMetrics(balance, page.rows, view)} />
            <ActionBar
              title="提现操作"
              actions={[
                ...(canRequestWithdrawal(view)
                  ? [{ label: '申请提现', primary: true, onPress: () => setRequestOpen(true) }]
                  : []),
                ...(view === 'platform'
                  ? [{ label: '平台付款设置', onPress: () => setSettingsOpen(true) }]
                  : []),
              ]}
            />
            <PageWriteStatus write={write} />
            <WithdrawalTable
              withdrawals={page.rows}
              view={view}
              busy={write.busy}
              onAction={ask}
              more={page.more}
              onMore={() => {
                setList(showMore);
                reload();
              }}
            />
            <WithdrawalRequestDialog
              isOpen={requestOpen}
              view={view}
              api={api}
              balance={balance}
              values={request}
              onValuesChange={setRequest}
              write={write}
              reload={reload}
              onClose={(sent) => {
                if (sent) setRequest(EMPTY_REQUEST);
                setRequestOpen(false);
              }}
            />
          </div>
        );
      }}
    >
      <PaletteIntent action="request-withdrawal" onStart={() => setRequestOpen(true)} />
      {/* Kept as they are typed (per user, on this device); closing keeps them. */}
      <FormDialog
        isOpen={settingsOpen}
        title="平台付款设置"
        description={pickText(['创建审批和付款时使用。', 'Used to open approvals and to pay.'], language)}
        fields={PAYOUT_FIELDS.map(([key]) => ({ key, label: payoutFieldLabel(key, language), mono: true }))}
        values={settings}
        onValuesChange={saveSettings}
        write={write}
        submitLabel={pickText(['完成', 'Done'], language)}
        onSubmit={() => setSettingsOpen(false)}
        onClose={() => setSettingsOpen(false)}
        keepErrorOnOpen
      />
      {/* A rejection is confirmed with the amount and payee, and may say why. */}
      <FormDialog
        isOpen={rejection !== null}
        title={rejecting?.title ?? ''}
        description={rejecting?.message}
        fields={[{ key: 'reason', label: pickText(['拒绝原因', 'Reason'], language) }]}
        values={reason}
        onValuesChange={setReason}
        write={write}
        submitLabel={rejecting?.button ?? ''}
        onSubmit={async (values) => {
          if (!rejection) return;
          if (await run(rejection.withdrawal, rejection.action, values.reason)) setRejection(null);
        }}
        onClose={() => setRejection(null)}
      >
        {rejection && rejecting ? (
          <ConfirmFacts facts={factsOf(rejection.withdrawal, rejecting.payee)} />
        ) : null}
      </FormDialog>
      {confirm.dialog}
    </PanelPage>
  );
}

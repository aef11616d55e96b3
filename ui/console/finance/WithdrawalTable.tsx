import { Button, Card, CardBody, CardHeader, Chip } from '@heroui/react';
import { EmptyCard } from '../../app/blocks';
import type { RoleView } from '../../app/access/access';
import type { Withdrawal } from '../api/types';
import { ActionMenu, IdCell, LoadMore, MoneyCell, StatusChip, TimeCell, WordText } from '../shared';
import { payeeText, withdrawalRowActions, type RowAction } from './withdrawalModel';

export interface WithdrawalTableProps {
  withdrawals: readonly Withdrawal[];
  view: RoleView;
  busy: boolean;
  onAction: (withdrawal: Withdrawal, action: RowAction) => void;
  /** The server holds more withdrawals than the list shows. */
  more: boolean;
  onMore: () => void;
}

function Actions({
  withdrawal,
  view,
  busy,
  onAction,
}: { withdrawal: Withdrawal } & Omit<WithdrawalTableProps, 'withdrawals' | 'more' | 'onMore'>) {
  const actions = withdrawalRowActions(withdrawal.status, view);
  switch (actions.kind) {
    case 'readOnly':
      return <span className="text-xs text-default-500">Read only</span>;
    case 'done':
      return (
        <Chip size="sm" variant="flat" color="success">
          已完成
        </Chip>
      );
    case 'closed':
      return <span className="text-xs text-default-500">Closed</span>;
    case 'review':
      return <span className="text-xs text-default-500">复核</span>;
    case 'actions':
      return (
        <div className="flex items-center gap-1">
          <Button
            size="sm"
            color="primary"
            variant="flat"
            isDisabled={busy}
            onPress={() => onAction(withdrawal, actions.primary)}
          >
            {actions.primary.label}
          </Button>
          <ActionMenu
            label="更多提现操作"
            variant="light"
            isDisabled={busy}
            actions={actions.menu.map((item) => ({
              label: item.label,
              danger: item.danger,
              onPress: () => onAction(withdrawal, item),
            }))}
          />
        </div>
      );
  }
}

export function WithdrawalTable({ withdrawals, view, busy, onAction, more, onMore }: WithdrawalTableProps) {
  if (withdrawals.length === 0) return <EmptyCard label="暂无提现申请" />;
  const shown = withdrawals;
  return (
    <Card shadow="none" className="border border-divider">
      <CardHeader className="flex items-center gap-2">
        <h3 className="text-sm font-semibold">提现申请</h3>
        <Chip size="sm" variant="flat">
          {withdrawals.length}
        </Chip>
      </CardHeader>
      <CardBody className="flex flex-col overflow-x-auto pt-0">
        <table className="w-full border-collapse text-sm" style={{ minWidth: 960 }}>
          <thead>
            <tr className="border-b border-divider text-left text-xs text-default-500">
              <th className="px-2 py-2 font-semibold">金额</th>
              <th className="px-2 py-2 font-semibold">申请时间</th>
              <th className="px-2 py-2 font-semibold">审批</th>
              <th className="px-2 py-2 font-semibold">付款</th>
              <th className="px-2 py-2 font-semibold">状态</th>
              <th className="px-2 py-2 font-semibold">操作</th>
            </tr>
          </thead>
          <tbody>
            {shown.map((withdrawal, index) => (
              <tr
                key={withdrawal.id ?? index}
                data-withdrawal={withdrawal.id}
                className="border-b border-divider last:border-b-0"
              >
                <td className="px-2 py-2">
                  <MoneyCell
                    amount={withdrawal.amount}
                    currency={withdrawal.currency ?? 'USD'}
                    className="font-mono"
                  />
                  <div translate="no" className="text-xs text-default-500">
                    {payeeText(withdrawal)}
                  </div>
                </td>
                <td className="px-2 py-2">
                  <TimeCell value={withdrawal.requestedAt} />
                  <div className="text-xs text-default-500">
                    {withdrawal.id ? <IdCell id={withdrawal.id} label="提现编号" /> : '--'}
                  </div>
                </td>
                <td className="px-2 py-2 text-xs">
                  <TimeCell value={withdrawal.approvedAt} />
                </td>
                <td className="px-2 py-2 text-xs">
                  <TimeCell value={withdrawal.paidAt} />
                  {withdrawal.payChannel || withdrawal.payRef ? (
                    <div className="max-w-48 truncate text-default-500" title={withdrawal.payRef ?? ''}>
                      <WordText word={withdrawal.payChannel} />{' '}
                      <span translate="no">{withdrawal.payRef ?? ''}</span>
                    </div>
                  ) : null}
                </td>
                <td className="px-2 py-2" data-withdrawal-status={String(withdrawal.status ?? '')}>
                  <StatusChip status={withdrawal.status} />
                  {withdrawal.decisionReason ? (
                    <div
                      translate="no"
                      className="mt-1 max-w-48 truncate text-xs text-default-500"
                      title={withdrawal.decisionReason}
                    >
                      {withdrawal.decisionReason}
                    </div>
                  ) : null}
                </td>
                <td className="px-2 py-2">
                  <Actions withdrawal={withdrawal} view={view} busy={busy} onAction={onAction} />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
        <LoadMore rows={withdrawals.length} more={more} busy={busy} onMore={onMore} />
      </CardBody>
    </Card>
  );
}

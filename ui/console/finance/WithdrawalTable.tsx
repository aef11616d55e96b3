import {
  Button,
  Card,
  CardBody,
  CardHeader,
  Chip,
  Dropdown,
  DropdownItem,
  DropdownMenu,
  DropdownTrigger,
} from '@heroui/react';
import { MoreHorizontal } from 'lucide-react';
import { EmptyCard } from '../../app/blocks';
import type { RoleView } from '../../app/access/access';
import type { Withdrawal } from '../api/types';
import { StatusChip } from '../shared';
import { withdrawalRowActions, withdrawalRowView, type RowAction } from './withdrawalModel';

export interface WithdrawalTableProps {
  withdrawals: readonly Withdrawal[];
  view: RoleView;
  busy: boolean;
  onAction: (withdrawal: Withdrawal, action: RowAction) => void;
  /** Asks the server for more rows; absent when the list holds every withdrawal. */
  onMore?: () => void;
}

function Actions({
  withdrawal,
  view,
  busy,
  onAction,
}: { withdrawal: Withdrawal } & Omit<WithdrawalTableProps, 'withdrawals' | 'onMore'>) {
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
          <Dropdown isDisabled={busy}>
            <DropdownTrigger>
              <Button isIconOnly size="sm" variant="light" aria-label="更多提现操作">
                <MoreHorizontal size={16} aria-hidden />
              </Button>
            </DropdownTrigger>
            <DropdownMenu
              aria-label="更多提现操作"
              onAction={(key) => {
                const chosen = actions.menu.find((item) => item.label === key);
                if (chosen) onAction(withdrawal, chosen);
              }}
            >
              {actions.menu.map((item) => (
                <DropdownItem
                  key={item.label}
                  className={item.danger ? 'text-danger' : undefined}
                  color={item.danger ? 'danger' : 'default'}
                >
                  {item.label}
                </DropdownItem>
              ))}
            </DropdownMenu>
          </Dropdown>
        </div>
      );
  }
}

export function WithdrawalTable({ withdrawals, view, busy, onAction, onMore }: WithdrawalTableProps) {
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
            {shown.map((withdrawal, index) => {
              const row = withdrawalRowView(withdrawal);
              return (
                <tr
                  key={withdrawal.id ?? index}
                  data-withdrawal={withdrawal.id}
                  className="border-b border-divider last:border-b-0"
                >
                  <td className="px-2 py-2">
                    <div translate="no" className="font-mono tabular-nums">
                      {row.amountText}
                    </div>
                    <div translate="no" className="text-xs text-default-500">
                      {row.payee}
                    </div>
                  </td>
                  <td className="px-2 py-2">
                    <div translate="no">{row.requestedDate}</div>
                    <div translate="no" className="text-xs text-default-500">
                      {row.id}
                    </div>
                  </td>
                  <td translate="no" className="px-2 py-2 text-xs">
                    {row.approvedAt}
                  </td>
                  <td className="px-2 py-2 text-xs">
                    <div translate="no">{row.paidAt}</div>
                    <div translate="no" className="max-w-48 truncate text-default-500" title={row.payment}>
                      {row.payment}
                    </div>
                  </td>
                  <td className="px-2 py-2" data-withdrawal-status={String(withdrawal.status ?? '')}>
                    <StatusChip status={withdrawal.status} />
                  </td>
                  <td className="px-2 py-2">
                    <Actions withdrawal={withdrawal} view={view} busy={busy} onAction={onAction} />
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
        {onMore ? (
          <Button
            size="sm"
            variant="flat"
            className="mt-2 self-center"
            data-withdrawal-more=""
            onPress={onMore}
          >
            Show more
          </Button>
        ) : null}
      </CardBody>
    </Card>
  );
}

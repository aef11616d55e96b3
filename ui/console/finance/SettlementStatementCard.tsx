import { Card, CardBody, CardHeader, Divider } from '@heroui/react';
import { useTranslation } from 'react-i18next';
import { ShownOfNote } from '../reports/ShownOfNote';
import { StatusChip } from '../shared';
import { formatFinanceAmount } from './financeFormat';
import { issuedDateText, payStatusLabel, visibleLines, type SettlementStatement } from './settlementModel';

export interface SettlementStatementCardProps {
  statement: SettlementStatement;
  /** Only lines with these keys show; all of them when absent. */
  visibleKeys?: readonly string[];
}

function PayStatus({ status }: { status: string }) {
  const label = payStatusLabel(status);
  return (
    <div translate={label.translatable ? undefined : 'no'} className="text-xs text-default-500">
      {label.text}
    </div>
  );
}

export function SettlementStatementCard({ statement, visibleKeys }: SettlementStatementCardProps) {
  const lines = visibleLines(statement, visibleKeys);
  const { i18n } = useTranslation();
  return (
    <Card shadow="none" className="border border-divider" data-settlement-statement={statement.id}>
      <CardHeader className="flex items-start justify-between gap-3">
        <div className="min-w-0">
          <h3 className="text-sm font-semibold">
            Settlement <span translate="no">{statement.period}</span>
          </h3>
          <p translate="no" className="text-xs text-default-500">
            {issuedDateText(statement.issuedAt, i18n.language)}
          </p>
        </div>
        <StatusChip status={statement.status} />
      </CardHeader>
      <Divider />
      <CardBody className="flex flex-col gap-2">
        {lines.map((line, index) => (
          <div
            key={`${line.key}-${index}`}
            data-statement-line={line.key}
            className="flex items-start justify-between gap-3"
          >
            <div className="min-w-0">
              <div translate={line.label === 'Net' ? undefined : 'no'} className="truncate text-sm">
                {line.label}
              </div>
              {line.description ? <PayStatus status={line.description} /> : null}
            </div>
            <span translate="no" className="font-mono text-sm tabular-nums">
              {formatFinanceAmount(line.amount, line.currency)}
            </span>
          </div>
        ))}
        <ShownOfNote
          shown={statement.lineItems.length}
          total={statement.lineCount}
          unit="lines"
          data-statement-count=""
        />
        <Divider />
        <div className="flex items-center justify-between gap-3 text-sm font-semibold">
          <span>Total</span>
          <span translate="no" data-statement-total="" className="font-mono tabular-nums">
            {formatFinanceAmount(statement.totals.net, statement.currency)}
          </span>
        </div>
      </CardBody>
    </Card>
  );
}

import { Card, CardBody, CardHeader, Chip, Divider } from '@heroui/react';
import { formatFinanceAmount } from './financeFormat';
import { issuedDateText, statementColor, visibleLines, type SettlementStatement } from './settlementModel';

export interface SettlementStatementCardProps {
  statement: SettlementStatement;
  /** Only lines with these keys show; all of them when absent. */
  visibleKeys?: readonly string[];
}

export function SettlementStatementCard({ statement, visibleKeys }: SettlementStatementCardProps) {
  const lines = visibleLines(statement, visibleKeys);
  return (
    <Card shadow="none" className="border border-divider" data-settlement-statement={statement.id}>
      <CardHeader className="flex items-start justify-between gap-3">
        <div className="min-w-0">
          <h3 className="text-sm font-semibold">
            Settlement <span translate="no">{statement.period}</span>
          </h3>
          <p translate="no" className="text-xs text-default-500">
            {issuedDateText(statement.issuedAt)}
          </p>
        </div>
        <Chip size="sm" variant="flat" color={statementColor(statement.status)} translate="no">
          {statement.status}
        </Chip>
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
              {line.description ? (
                <div translate="no" className="text-xs text-default-500">
                  {line.description}
                </div>
              ) : null}
            </div>
            <span translate="no" className="font-mono text-sm tabular-nums">
              {formatFinanceAmount(line.amount, line.currency)}
            </span>
          </div>
        ))}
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

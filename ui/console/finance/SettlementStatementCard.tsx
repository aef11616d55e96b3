import { Card, CardBody, CardHeader, Divider } from '@heroui/react';
import { ShownOfNote } from '../reports/ShownOfNote';
import { TimeCell, WordText } from '../shared';
import { PeriodText } from './PeriodText';
import { StatementAmount } from './StatementAmount';
import { visibleLines, type SettlementStatement } from './settlementModel';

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
          <h3 className="text-sm font-semibold" data-statement-period="">
            Settlement{' '}
            {statement.period ? (
              <PeriodText period={statement.period} />
            ) : (
              <span translate="no">---- --</span>
            )}
          </h3>
          {statement.issuedAt ? (
            <p className="text-xs text-default-500" data-statement-issued="">
              <TimeCell value={statement.issuedAt} />
            </p>
          ) : null}
        </div>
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
                <div className="text-xs text-default-500">
                  <WordText word={line.description} />
                </div>
              ) : null}
            </div>
            <StatementAmount
              amount={line.amount}
              currency={line.currency}
              className="font-mono text-sm tabular-nums"
            />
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
          <StatementAmount
            amount={statement.totals.net}
            currency={statement.currency}
            data-statement-total=""
          />
        </div>
      </CardBody>
    </Card>
  );
}

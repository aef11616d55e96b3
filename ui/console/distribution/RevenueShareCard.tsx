import { Card, CardBody, CardHeader, Divider } from '@heroui/react';
import { StatementAmount } from '../finance/StatementAmount';
import { ShownOfNote } from '../reports/ShownOfNote';
import { PeriodText } from '../finance/PeriodText';
import { StatusChip } from '../shared';
import type { RevenueShare, ShareParts } from './distributionModel';

function Line({
  label,
  amount,
  currency,
  bold,
}: {
  label: string;
  amount: number;
  currency: string;
  bold?: boolean;
}) {
  return (
    <div className={`flex items-center justify-between gap-3 text-sm ${bold ? 'font-semibold' : ''}`}>
      <span className="min-w-0 truncate text-default-600">{label}</span>
      <StatementAmount
        amount={amount}
        currency={currency}
        className="font-mono tabular-nums text-foreground"
      />
    </div>
  );
}

export function RevenueShareCard({ data, parts }: { data: RevenueShare; parts: ShareParts }) {
  return (
    <Card shadow="none" className="border border-divider" data-revenue-share="">
      <CardHeader className="flex flex-col items-start gap-0.5">
        <h3 className="text-sm font-semibold">Revenue share</h3>
        {data.period ? (
          // The amounts are sums over this window: the reader must know which days they cover.
          <p className="text-xs text-default-500" data-share-period="">
            <PeriodText period={data.period} />
          </p>
        ) : null}
        <p className="text-xs text-default-500">Amounts use the caller-provided projection.</p>
      </CardHeader>
      <CardBody className="flex flex-col gap-2 pt-0">
        {parts.gross && data.gross !== undefined ? (
          <Line label="Gross" amount={data.gross} currency={data.currency} />
        ) : null}
        {parts.platformCommission && data.platformCommission !== undefined ? (
          <Line label="Platform commission" amount={data.platformCommission} currency={data.currency} />
        ) : null}
        {parts.tiers
          ? data.tiers.map((tier) => (
              <div key={tier.id} data-share-tier={tier.id}>
                <div className="flex items-center justify-between gap-3 text-sm">
                  <span className="flex min-w-0 items-center gap-2">
                    <span translate="no" className="min-w-0 truncate text-default-600" data-share-party="">
                      {tier.label}
                    </span>
                    {tier.role ? <StatusChip status={tier.role} /> : null}
                  </span>
                  <StatementAmount amount={tier.amount} currency={tier.currency} />
                </div>
              </div>
            ))
          : null}
        {parts.tiers ? (
          <ShownOfNote shown={data.tiers.length} total={data.partyCount} unit="parties" data-share-count="" />
        ) : null}
        <Divider />
        <Line label="Net" amount={data.net} currency={data.currency} bold />
      </CardBody>
    </Card>
  );
}

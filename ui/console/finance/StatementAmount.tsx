// A figure of a finance card (a statement line, a share, a balance): rounded to cents with the
// currency's sign in front, "$1,234.50", as statements are paid. Record amounts elsewhere use the
// kit's MoneyCell, which keeps every digit.
import { formatMoneyFigure } from '../../app/blocks/moneyFigure';

export function StatementAmount({
  amount,
  currency,
  className = 'font-mono tabular-nums',
  ...data
}: {
  amount: unknown;
  currency: string;
  className?: string;
} & Record<`data-${string}`, string>) {
  return (
    <span translate="no" className={className} {...data}>
      {formatMoneyFigure(amount, currency)}
    </span>
  );
}

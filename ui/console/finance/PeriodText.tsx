// The days a sum covers, as the server names them: "Nov 15, 2026 – Dec 14, 2026" in the UI language.
import { TimeCell } from '../shared';
import type { StatementPeriod } from './settlementModel';

export function PeriodText({ period }: { period: StatementPeriod }) {
  return (
    <>
      <TimeCell value={period.from} /> – <TimeCell value={period.to} />
    </>
  );
}

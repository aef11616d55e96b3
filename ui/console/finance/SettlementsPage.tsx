// The settlement statement of the current period, from the caller's downline rows.
import { useCallback } from 'react';
import { normalizeReportResult } from '../api/normalize';
import type { ConsolePageProps } from '../pageContract';
import { PanelPage } from '../shared';
import { SettlementStatementCard } from './SettlementStatementCard';
import { buildStatement, statementRows } from './settlementModel';

export default function SettlementsPage({ view, api }: ConsolePageProps) {
  const load = useCallback(async () => {
    const report = normalizeReportResult(await api.listDownline());
    return buildStatement(statementRows(report.rows, view, report.enterpriseId), report.query.dateRange);
  }, [api, view]);
  return (
    <PanelPage
      page="结算单"
      view={view}
      title="Settlement statement"
      summary="核对本期结算金额，以及每条收款明细的付款状态。"
      focus="settlements"
      mark="settlements"
      load={load}
      render={(statement) => <SettlementStatementCard statement={statement} />}
    />
  );
}

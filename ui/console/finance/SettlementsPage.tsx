// The settlement statement of the current period, from the caller's downline rows.
import { useCallback } from 'react';
import { DataPanel, PageFocus, PageFrame } from '../../app/blocks';
import { normalizeReportResult } from '../api/normalize';
import type { ConsolePageProps } from '../pageContract';
import { PaintMark } from './PaintMark';
import { SettlementStatementCard } from './SettlementStatementCard';
import { buildStatement, statementRows } from './settlementModel';

export default function SettlementsPage({ view, api }: ConsolePageProps) {
  const load = useCallback(async () => {
    const report = normalizeReportResult(await api.listDownline());
    const statement = buildStatement(statementRows(report.rows, view, report.enterpriseId));
    performance.mark('orvane:settlements-data');
    return statement;
  }, [api, view]);
  return (
    <PageFrame title="结算单" eyebrow={view}>
      <DataPanel
        title="Settlement statement"
        summary="核对本期结算金额、收款明细和关账状态。"
        prelude={<PageFocus kind="settlements" />}
        load={load}
        render={(statement) => (
          <>
            <SettlementStatementCard statement={statement} />
            <PaintMark name="orvane:settlements-drawn" />
          </>
        )}
      />
    </PageFrame>
  );
}

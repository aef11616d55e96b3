// Estimated against settled revenue per ad source over the last 30 days, to find the gaps.
import { useCallback } from 'react';
import { normalizeReportResult } from '../api/normalize';
import type { ConsolePageProps } from '../pageContract';
import { ReportTable } from '../reports/ReportTable';
import { PanelPage } from '../shared';
import { PeriodText } from './PeriodText';
import { reconcileQuery, statementPeriod } from './settlementModel';

export default function ReconcilePage({ view, api }: ConsolePageProps) {
  const load = useCallback(
    async () => normalizeReportResult(await api.queryReport(reconcileQuery(view))),
    [api, view],
  );
  return (
    <PanelPage
      page="收益对账"
      view={view}
      title="收益对账"
      summary="对比预估收益和实际结算，处理差异。"
      focus="reconcile"
      mark="reconcile"
      load={load}
      render={(report) => {
        // The estimates and settlements are sums over the server's window: say which days.
        const period = statementPeriod(report.query.dateRange);
        return (
          <div className="flex flex-col gap-2">
            {period ? (
              <p className="text-xs text-default-500" data-reconcile-period="">
                <PeriodText period={period} />
              </p>
            ) : null}
            <ReportTable result={report} />
          </div>
        );
      }}
    />
  );
}

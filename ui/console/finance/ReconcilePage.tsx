// Settled revenue per ad source against the previous period, to find estimate/settlement gaps.
import { useCallback } from 'react';
import { normalizeReportResult } from '../api/normalize';
import type { ConsolePageProps } from '../pageContract';
import { ReportTable } from '../reports/ReportTable';
import { PanelPage } from '../shared';
import { reconcileQuery } from './settlementModel';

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
      render={(report) => <ReportTable result={report} />}
    />
  );
}

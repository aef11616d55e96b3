// Settled revenue per ad source against the previous period, to find estimate/settlement gaps.
import { useCallback } from 'react';
import { DataPanel, PageFocus, PageFrame } from '../../app/blocks';
import { normalizeReportResult } from '../api/normalize';
import type { ConsolePageProps } from '../pageContract';
import { ReportTable } from '../reports/ReportTable';
import { PaintMark } from './PaintMark';
import { reconcileQuery } from './settlementModel';

export default function ReconcilePage({ view, api }: ConsolePageProps) {
  const load = useCallback(async () => {
    const report = normalizeReportResult(await api.queryReport(reconcileQuery(view)));
    performance.mark('orvane:reconcile-data');
    return report;
  }, [api, view]);
  return (
    <PageFrame title="收益对账" eyebrow={view}>
      <DataPanel
        title="收益对账"
        summary="对比预估收益和实际结算，处理差异。"
        prelude={<PageFocus kind="reconcile" />}
        load={load}
        render={(report) => (
          <>
            <ReportTable result={report} />
            <PaintMark name="orvane:reconcile-drawn" />
          </>
        )}
      />
    </PageFrame>
  );
}

// Downline partners: how the downline's revenue splits, as the server projects it for the caller.
import { useMemo } from 'react';
import { EmptyCard } from '../../app/blocks';
import { PanelPage } from '../shared';
import type { ConsolePageProps } from '../pageContract';
import { buildRevenueShare, shareParts } from './distributionModel';
import { RevenueShareCard } from './RevenueShareCard';
import { useDownlineLoad } from './useDownline';
import type { NormalizedReport } from '../api/normalize';
import type { RoleView } from '../../app/access/access';

function DownlineBody({ report, view }: { report: NormalizedReport; view: RoleView }) {
  const share = useMemo(() => buildRevenueShare(report.rows, view, report.query.dateRange), [report, view]);
  if (report.rows.length === 0) return <EmptyCard label="暂无下游结算数据" />;
  return <RevenueShareCard data={share} parts={shareParts(view)} />;
}

export default function DownlinePage({ view, api }: ConsolePageProps) {
  const load = useDownlineLoad(api);
  return (
    <PanelPage
      page="下游伙伴"
      view={view}
      focus="downline"
      title="下游结算"
      summary="查看下游伙伴收益、分成金额和提现影响。"
      mark="downline"
      load={load}
      render={(report) => <DownlineBody report={report} view={view} />}
    />
  );
}

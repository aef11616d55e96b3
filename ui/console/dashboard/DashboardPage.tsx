// The home page: one panel whose load runs the five requests at once and draws the cockpit.
import { useCallback, useMemo } from 'react';
import { useNavigate } from 'react-router';
import type { RoleView } from '../../app/access/access';
import { DataPanel, PageFrame, lastDays } from '../../app/blocks';
import type { MonetizationApi } from '../api/monetizationApi';
import { usePaintMarks } from '../shared/paintMarks';
import { DashboardView } from './DashboardView';
import { loadDashboard } from './dashboardLoad';
import { buildDashboardModel, previewDashboardModel, type DashboardInput } from './dashboardModel';

export interface DashboardPageProps {
  view: RoleView;
  api: MonetizationApi;
}

function DrawnDashboard({ input, reload }: { input: DashboardInput; reload: () => void }) {
  const model = useMemo(() => buildDashboardModel(input), [input]);
  const navigate = useNavigate();
  const actions = useMemo(
    () => ({ open: (path: string) => navigate(path), refresh: reload }),
    [navigate, reload],
  );
  // For the navigation benchmark: the figures in the document, then on screen.
  usePaintMarks('orvane:dashboard', model);
  return <DashboardView model={model} actions={actions} />;
}

export default function DashboardPage({ view, api }: DashboardPageProps) {
  const preview = useMemo(() => previewDashboardModel(view, lastDays()), [view]);
  const load = useCallback(async () => {
    const input = await loadDashboard(api, view);
    performance.mark('orvane:dashboard-data');
    return input;
  }, [api, view]);
  return (
    <PageFrame title="首页" eyebrow={view}>
      <DataPanel
        title="运营总览"
        summary="查看收益、投放、结算和待处理事项。"
        frame={false}
        loadingPreview={<DashboardView model={preview} />}
        load={load}
        render={(input, reload) => <DrawnDashboard input={input} reload={reload} />}
      />
    </PageFrame>
  );
}

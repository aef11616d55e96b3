// The home page: one panel whose load runs the five requests at once and draws the cockpit.
import { useCallback, useMemo, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import type { RoleView } from '../../app/access/access';
import { DataPanel, PageFrame } from '../../app/blocks';
import type { MonetizationApi } from '../api/monetizationApi';
import { usePaintMarks } from '../shared/paintMarks';
import { DashboardView } from './DashboardView';
import { loadDashboard, periodRange, type DashboardPeriod } from './dashboardLoad';
import { takePrefetchedHome } from './homePrefetch';
import {
  buildDashboardModel,
  previewDashboardModel,
  type DashboardInput,
  type DashboardLens,
} from './dashboardModel';

export interface DashboardPageProps {
  view: RoleView;
  api: MonetizationApi;
}

interface Choices {
  period: DashboardPeriod;
  choosePeriod: (period: DashboardPeriod) => void;
  lens: DashboardLens;
  chooseLens: (lens: DashboardLens) => void;
}

function DrawnDashboard({
  input,
  reload,
  choices,
}: {
  input: DashboardInput;
  reload: () => void;
  choices: Choices;
}) {
  const model = useMemo(() => buildDashboardModel(input), [input]);
  const navigate = useNavigate();
  const actions = useMemo(
    () => ({ open: (path: string) => navigate(path), refresh: reload, ...choices }),
    [navigate, reload, choices],
  );
  // For the navigation benchmark: the figures in the document, then on screen.
  usePaintMarks('orvane:dashboard', model);
  return <DashboardView model={model} actions={actions} />;
}

export default function DashboardPage({ view, api }: DashboardPageProps) {
  const [period, choosePeriod] = useState<DashboardPeriod>('last30');
  const [lens, chooseLens] = useState<DashboardLens>('overview');
  // Figures asked for while the console was still loading: drawn at once when they are in.
  const [ahead] = useState(() => takePrefetchedHome(view));
  const choices = useMemo(() => ({ period, choosePeriod, lens, chooseLens }), [period, lens]);
  // Another period is another query: the panel shows the preview of that window until its figures are in.
  const preview = useMemo(() => previewDashboardModel(view, periodRange(period)), [view, period]);
  const pending = useRef(ahead && 'promise' in ahead ? ahead.promise : null);
  const load = useCallback(async () => {
    const prefetched = period === 'last30' ? pending.current : null;
    pending.current = null;
    const input = await (prefetched ?? loadDashboard(api, view, period));
    performance.mark('orvane:dashboard-data');
    return input;
  }, [api, view, period]);
  return (
    <PageFrame title="首页" eyebrow={view}>
      <DataPanel
        title="运营总览"
        summary="查看收益、投放、结算和待处理事项。"
        frame={false}
        loadingPreview={<DashboardView model={preview} actions={{ period, lens }} />}
        load={load}
        reloadKey={period}
        initialData={ahead && 'value' in ahead ? ahead.value : undefined}
        render={(input, reload) => <DrawnDashboard input={input} reload={reload} choices={choices} />}
      />
    </PageFrame>
  );
}

// The dashboard's one load: five requests at the same time; any failure fails the whole load.
import type { RoleView } from '../../app/access/access';
import { lastDays, monthToDate } from '../../app/blocks';
import type { MonetizationApi } from '../api/monetizationApi';
import { listOf } from '../api/normalize';
import type { AdvertiserBalance, Campaign, PayeeBalance, ReportQuery, Withdrawal } from '../api/types';
import type { DashboardInput } from './dashboardModel';

const PLATFORM_METRICS = [
  'gross_revenue',
  'fee_received',
  'platform_margin',
  'cpm',
  'quantity_request',
  'quantity_fill',
  'quantity_show',
  'quantity_click',
];
const OTHER_METRICS = [
  'fee_received',
  'cpm',
  'quantity_request',
  'quantity_fill',
  'quantity_show',
  'quantity_click',
];

// An advertiser's projection holds its delivery: what it paid, and for how many impressions and clicks.
const ADVERTISER_METRICS = ['spend', 'cpm', 'quantity_show', 'quantity_click'];

// An agent's home page is about its merchants: the rows are merchants, and it earns its override on them.
const AGENT_METRICS = [...OTHER_METRICS, 'agent_override'];

/** The window the home page's figures cover: the last 30 days unless a period button is pressed. */
export type DashboardPeriod = 'last30' | 'today' | 'last7' | 'monthToDate';

export function periodRange(period: DashboardPeriod, now: Date = new Date()): { from: string; to: string } {
  if (period === 'today') return lastDays(1, now);
  if (period === 'last7') return lastDays(7, now);
  if (period === 'monthToDate') return monthToDate(now);
  return lastDays(30, now);
}

export function dashboardReportQuery(
  view: RoleView,
  now: Date = new Date(),
  period: DashboardPeriod = 'last30',
): ReportQuery {
  return {
    groupByList: view === 'agent' ? ['downstream_merchant'] : ['network', 'ad_unit'],
    metrics:
      view === 'platform'
        ? PLATFORM_METRICS
        : view === 'agent'
          ? AGENT_METRICS
          : view === 'advertiser'
            ? ADVERTISER_METRICS
            : OTHER_METRICS,
    dateRange: periodRange(period, now),
    revenueBasis: 'estimated',
    limit: 20,
  };
}

export type DashboardApi = Pick<
  MonetizationApi,
  'queryReport' | 'listBalances' | 'listWithdrawals' | 'listAdvertiserBalances' | 'listCampaigns'
>;

export async function loadDashboard(
  api: DashboardApi,
  view: RoleView,
  period: DashboardPeriod = 'last30',
): Promise<DashboardInput> {
  const advertiser = view === 'advertiser';
  const none = Promise.resolve([]);
  const [report, balances, withdrawals, advertiserBalances, campaigns] = await Promise.all([
    api.queryReport(dashboardReportQuery(view, new Date(), period)),
    // The platform adds up every payee's pending amount: it asks for all of them (the API's most).
    advertiser ? none : api.listBalances({ limit: view === 'platform' ? 1000 : 10 }),
    advertiser ? none : api.listWithdrawals({ limit: 20 }),
    advertiser ? api.listAdvertiserBalances({ limit: 10 }) : none,
    advertiser ? api.listCampaigns({ limit: 20 }) : none,
  ]);
  return {
    view,
    report,
    balances: listOf<PayeeBalance>(balances),
    withdrawals: listOf<Withdrawal>(withdrawals),
    advertiserBalances: listOf<AdvertiserBalance>(advertiserBalances),
    campaigns: listOf<Campaign>(campaigns),
  };
}

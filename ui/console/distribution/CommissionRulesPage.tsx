// Commission rules: totals of the split as the caller may see them, and the review gates.
import { Card, CardBody, CardHeader } from '@heroui/react';
import { Callout } from '../../app/blocks';
import { PanelPage } from '../shared';
import type { ConsolePageProps } from '../pageContract';
import { buildRevenueShare, commissionMetrics, shareParts } from './distributionModel';
import { RevenueShareCard } from './RevenueShareCard';
import { useDownlineLoad } from './useDownline';

export default function CommissionRulesPage({ view, api }: ConsolePageProps) {
  const load = useDownlineLoad(api);
  return (
    <PanelPage
      page="分成规则"
      view={view}
      focus="commissionRules"
      title="Commission and override rules"
      summary="查看分成比例、生效时间和对结算金额的影响。"
      mark="commission-rules"
      load={load}
      metrics={(report) => commissionMetrics(report.rows, view)}
      render={(report) => (
        <>
          <RevenueShareCard
            data={buildRevenueShare(report.rows, view, report.query.dateRange)}
            parts={shareParts(view)}
          />
          <Card shadow="none" className="border border-divider">
            <CardHeader className="text-sm font-semibold">Rule review gates</CardHeader>
            <CardBody className="grid gap-2 pt-0 md:grid-cols-3">
              <Callout
                title="比例继承"
                description="账户默认比例可在广告位单独调整，且不影响其它商户数据。"
                tone="good"
              />
              <Callout
                title="Settlement impact"
                description="Every change needs a preview of merchant net, agent override, and platform margin before approval."
                tone="warning"
              />
              <Callout
                title="Historical evidence"
                description="Effective period, approver, and previous value must explain older payout statements."
                tone="neutral"
              />
            </CardBody>
          </Card>
        </>
      )}
    />
  );
}

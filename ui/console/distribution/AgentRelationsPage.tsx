// Agent relations: what the caller may see of the chain, and the rules for changing it.
import { Card, CardBody, CardHeader } from '@heroui/react';
import { useCallback, useMemo } from 'react';
import { EmptyCard, useUiLanguage } from '../../app/blocks';
import type { NormalizedReport } from '../api/normalize';
import type { ReportRow } from '../api/types';
import { PanelPage } from '../shared';
import { ReportTable } from '../reports/ReportTable';
import type { ConsolePageProps } from '../pageContract';
import { relationCellText, relationColumns, relationMetrics } from './distributionModel';
import { useDownlineLoad } from './useDownline';

const APPROVAL_BOXES: readonly [string, string][] = [
  ['上级调整', '变更生效前需要平台审批。'],
  ['分成调整', '会影响后续结算分配，生效前需要财务复核。'],
  ['下游查看检查', '每次关系变更后，代理仍只能查看自己的下游。'],
];

export default function AgentRelationsPage({ view, api }: ConsolePageProps) {
  const load = useDownlineLoad(api);
  return (
    <PanelPage
      page="代理关系"
      view={view}
      focus="agentRelations"
      title="代理关系"
      summary="管理代理上下级关系，并确认变更是否需要审批。"
      mark="agent-relations"
      load={load}
      metrics={(report) => relationMetrics(report.rows, view, report.enterpriseId)}
      render={(report) => (
        <>
          <Card shadow="none" className="border border-divider">
            <CardHeader className="text-sm font-semibold">关系变更审批</CardHeader>
            <CardBody className="grid gap-2 pt-0 md:grid-cols-3">
              {APPROVAL_BOXES.map(([title, text]) => (
                <div key={title} className="rounded-lg border border-divider bg-content2 px-3 py-2">
                  <div className="text-sm font-medium">{title}</div>
                  <div className="mt-0.5 text-xs text-default-500">{text}</div>
                </div>
              ))}
            </CardBody>
          </Card>
          {report.rows.length === 0 ? <EmptyCard label="暂无关系记录" /> : <RelationTable report={report} />}
        </>
      )}
    />
  );
}

function RelationTable({ report }: { report: NormalizedReport }) {
  const language = useUiLanguage();
  const columns = useMemo(() => relationColumns(report), [report]);
  const cellText = useCallback(
    (row: ReportRow, key: string) => relationCellText(row, key, language),
    [language],
  );
  return <ReportTable result={report} columns={columns} cellText={cellText} />;
}

// Yield proposals: the placement proposals of the optimisation skill and a dry run for one ad unit.
// Proposals are decided on the server; this page never approves or applies one.
import { Button, Card, CardBody } from '@heroui/react';
import { useCallback, useState } from 'react';
import { EmptyCard, formatValue } from '../../app/blocks';
import { normalizeReportResult, type NormalizedReport } from '../api/normalize';
import type { ConsolePageProps } from '../pageContract';
import { ReportTable } from '../reports/ReportTable';
import {
  DataTable,
  IdCell,
  PageWriteStatus,
  PanelPage,
  StatusChip,
  TimeCell,
  usePageWrite,
  type TableColumn,
} from '../shared';
import {
  AD_UNIT_LIMIT,
  DRY_RUN_FALLBACK,
  PROPOSAL_LIMIT,
  adUnitOptions,
  dryRunTarget,
  dryRunAnswerOf,
  dryRunBody,
  dryRunSummary,
  proposalsOf,
  yieldQuery,
  type AdUnitOption,
  type DryRunAnswer,
  type ProposalView,
} from './aiModel';
import { ChoiceField } from '../supply/FormControls';

interface YieldData {
  report: NormalizedReport;
  proposals: ProposalView[];
  units: AdUnitOption[];
}

const PROPOSAL_COLUMNS: readonly TableColumn<ProposalView>[] = [
  {
    title: '建议',
    width: 220,
    cell: (proposal) => (
      <>
        <div className="truncate font-medium" title={proposal.fullTitle} translate="no">
          {proposal.title}
        </div>
        <TimeCell value={proposal.createdAt} className="text-xs text-default-500" />
      </>
    ),
  },
  { title: '状态', width: 126, cell: (proposal) => <StatusChip status={proposal.status} /> },
  {
    title: '广告位',
    width: 156,
    cell: (proposal) => (proposal.adUnitId ? <IdCell id={proposal.adUnitId} label="广告位 ID" /> : '--'),
  },
  { title: '调整', width: 180, data: true, className: 'truncate', cell: (proposal) => proposal.change },
  {
    title: '预计提升',
    width: 132,
    data: true,
    align: 'right',
    className: 'font-mono tabular-nums',
    cell: (proposal) => proposal.lift,
  },
  {
    title: '复核',
    width: 220,
    cell: (proposal) => (
      <>
        <div className="truncate" title={proposal.comment} translate="no">
          {formatValue(proposal.comment)}
        </div>
        <TimeCell value={proposal.reviewedAt} className="text-xs text-default-500" />
      </>
    ),
  },
];

export default function YieldPage({ view, api }: ConsolePageProps) {
  const write = usePageWrite();
  // The last dry run stays shown until the page is left.
  const [answer, setAnswer] = useState<DryRunAnswer | null>(null);
  const [adUnit, setAdUnit] = useState('');

  const load = useCallback(async (): Promise<YieldData> => {
    const [report, proposals, units] = await Promise.all([
      api.queryReport(yieldQuery()),
      api.listPlacementProposals({ limit: PROPOSAL_LIMIT }),
      api.listAdUnits({ limit: AD_UNIT_LIMIT }),
    ]);
    performance.mark('orvane:yield-data');
    return {
      report: normalizeReportResult(report),
      proposals: proposalsOf(proposals),
      units: adUnitOptions(units),
    };
  }, [api]);

  const dryRun = async (data: YieldData, reload: () => void) => {
    const target = dryRunTarget(adUnit, data.units);
    if ('error' in target) {
      write.setError(target.error);
      return;
    }
    const ok = await write.run(
      '正在预演',
      async () => setAnswer(dryRunAnswerOf(await api.runPlacementOptimization(dryRunBody(target.unit)))),
      undefined,
      DRY_RUN_FALLBACK,
    );
    if (ok) {
      write.setStatus('预演已完成');
      reload();
    }
  };

  return (
    <PanelPage
      page="收益优化建议"
      view={view}
      focus="yield"
      title="收益优化建议"
      summary="复核收益优化建议、预估影响和审批状态。"
      load={load}
      render={(data, reload) => (
        <div className="flex flex-col gap-4">
          <div className="flex flex-wrap items-end justify-between gap-2">
            <span className="text-sm font-semibold">收益优化预演</span>
            <div className="flex flex-wrap items-end gap-2">
              <div className="w-72">
                <ChoiceField
                  label="预演广告位"
                  name="dry-run-ad-unit"
                  value={adUnit}
                  placeholder="选择广告位"
                  options={data.units}
                  onChange={setAdUnit}
                  dataOptions
                />
              </div>
              <Button
                size="sm"
                color="primary"
                isDisabled={write.busy}
                onPress={() => void dryRun(data, reload)}
              >
                预演优化
              </Button>
            </div>
          </div>
          <PageWriteStatus write={write} />
          {answer ? (
            <Card shadow="none" className="border border-divider" data-dry-run="">
              <CardBody className="text-sm" translate="no">
                {dryRunSummary(answer)}
              </CardBody>
            </Card>
          ) : null}
          <DataTable
            label="收益优化建议"
            columns={PROPOSAL_COLUMNS}
            rows={data.proposals}
            rowKey={(proposal) => proposal.id}
            rowData={(proposal) => ({ 'data-proposal': proposal.id })}
            empty="暂无收益优化建议"
            minWidth="min-w-[980px]"
          />
          {data.report.rows.length === 0 ? (
            <EmptyCard label="暂无可生成建议的数据" />
          ) : (
            <ReportTable result={data.report} />
          )}
        </div>
      )}
    />
  );
}

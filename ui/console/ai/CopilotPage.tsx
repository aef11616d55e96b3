// The AI copilot board: the five skills, what they may read and how each is confirmed. No writes.
import { Chip } from '@heroui/react';
import { useCallback } from 'react';
import { Callout, MetricStrip } from '../../app/blocks';
import { DataTable, PanelPage, type TableColumn } from '../shared';
import { listOf, normalizeReportResult } from '../api/normalize';
import type { ConsolePageProps } from '../pageContract';
import {
  SKILLS,
  WITHDRAWAL_LIMIT,
  confirmationColor,
  copilotMetrics,
  copilotQuery,
  type Skill,
} from './aiModel';

interface CopilotData {
  reportRows: number;
  withdrawals: number;
  alertRules: number;
}

const SKILL_COLUMNS: readonly TableColumn<Skill>[] = [
  { title: '能力', data: true, className: 'font-mono font-semibold', cell: (skill) => skill.key },
  { title: '用途', cell: (skill) => skill.purpose },
  { title: '数据范围', cell: (skill) => skill.data },
  {
    title: '确认方式',
    cell: (skill) => (
      <Chip size="sm" variant="flat" color={confirmationColor(skill.confirmation)}>
        {skill.confirmation}
      </Chip>
    ),
  },
];

export default function CopilotPage({ view, api }: ConsolePageProps) {
  const load = useCallback(async (): Promise<CopilotData> => {
    const [report, withdrawals, rules] = await Promise.all([
      api.queryReport(copilotQuery()),
      api.listWithdrawals({ limit: WITHDRAWAL_LIMIT }),
      api.listAlertRules(),
    ]);
    return {
      reportRows: normalizeReportResult(report).rows.length,
      withdrawals: listOf(withdrawals).length,
      alertRules: listOf(rules).length,
    };
  }, [api]);

  return (
    <PanelPage
      page="AI 助手"
      view={view}
      focus="aiCopilot"
      title="AI command board"
      summary="查看 AI 建议，并在人工确认后执行。"
      mark="ai-copilot"
      load={load}
      render={(data) => (
        <div className="flex flex-col gap-4">
          <MetricStrip items={copilotMetrics(data.reportRows, data.withdrawals, data.alertRules)} />
          <DataTable
            label="AI 助手能力"
            columns={SKILL_COLUMNS}
            rows={SKILLS}
            rowKey={(skill) => skill.key}
            rowData={(skill) => ({ 'data-skill': skill.key })}
            empty=""
          />
          <div className="grid grid-cols-1 gap-3 md:grid-cols-3">
            <Callout title="数据范围" description="AI 只能使用当前视角可查看的数据。" tone="good" />
            <Callout
              title="调用记录"
              description="每次调用都记录企业、能力、模型和审批结果。"
              tone="neutral"
            />
            <Callout
              title="人工确认"
              description="收益排序、付款、授权和分成调整在审批前只保留草稿。"
              tone="warning"
            />
          </div>
        </div>
      )}
    />
  );
}

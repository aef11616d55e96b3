// The AI copilot board: the five skills, what they may read and how each is confirmed. No writes.
import { Chip } from '@heroui/react';
import { useCallback } from 'react';
import { Callout, DataPanel, MetricStrip, PageFocus, PageFrame } from '../../app/blocks';
import { listOf, normalizeReportResult } from '../api/normalize';
import type { ConsolePageProps } from '../pageContract';
import { SKILLS, WITHDRAWAL_LIMIT, confirmationColor, copilotMetrics, copilotQuery } from './aiModel';

interface CopilotData {
  reportRows: number;
  withdrawals: number;
  alertRules: number;
}

function SkillTable() {
  return (
    <div className="overflow-x-auto rounded-lg border border-divider">
      <table aria-label="AI 助手能力" className="w-full min-w-[640px] border-collapse text-sm">
        <thead className="bg-content2">
          <tr>
            {['能力', '用途', '数据范围', '确认方式'].map((title) => (
              <th
                key={title}
                className="border-b border-divider px-3 py-2 text-left text-xs font-semibold text-default-600"
              >
                {title}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {SKILLS.map((skill) => (
            <tr key={skill.key} data-skill={skill.key} className="border-b border-divider last:border-b-0">
              <td className="px-3 py-2 font-mono font-semibold" translate="no">
                {skill.key}
              </td>
              <td className="px-3 py-2">{skill.purpose}</td>
              <td className="px-3 py-2">{skill.data}</td>
              <td className="px-3 py-2">
                <Chip size="sm" variant="flat" color={confirmationColor(skill.confirmation)}>
                  {skill.confirmation}
                </Chip>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

export default function CopilotPage({ view, api }: ConsolePageProps) {
  const load = useCallback(async (): Promise<CopilotData> => {
    const [report, withdrawals, rules] = await Promise.all([
      api.queryReport(copilotQuery()),
      api.listWithdrawals({ limit: WITHDRAWAL_LIMIT }),
      api.listAlertRules(),
    ]);
    performance.mark('orvane:ai-copilot-data');
    return {
      reportRows: normalizeReportResult(report).rows.length,
      withdrawals: listOf(withdrawals).length,
      alertRules: listOf(rules).length,
    };
  }, [api]);

  return (
    <PageFrame title="AI 助手" eyebrow={view}>
      <DataPanel
        title="AI command board"
        summary="查看 AI 建议，并在人工确认后执行。"
        prelude={<PageFocus kind="aiCopilot" />}
        load={load}
        render={(data) => (
          <div className="flex flex-col gap-4">
            <MetricStrip items={copilotMetrics(data.reportRows, data.withdrawals, data.alertRules)} />
            <SkillTable />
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
    </PageFrame>
  );
}

// The audit trail: one timeline, the evidence packet and the record table built from the unified
// audit log and the current withdrawals, keys, webhooks and alert rules; and the audit CSV export.
// The page only reads.
import { Button, Card, CardBody, CardHeader, Chip, Input } from '@heroui/react';
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { Callout, MetricStrip, downloadText, formatValue, useUiLanguage } from '../../app/blocks';
import { alertRulesOf } from '../alerts/alertsModel';
import { apiKeysOf, webhooksOf } from '../openApi/openApiModel';
import type { ConsolePageProps } from '../pageContract';
import {
  FormDialog,
  PageButtons,
  PageWriteStatus,
  StatusChip,
  TimeCell,
  pageBack,
  pageForward,
  pageSpan,
  pagedList,
  usePageWrite,
  type PageSpan,
  type PageWrite,
  type PagedList,
  PanelPage,
} from '../shared';
import { ChoiceField } from '../supply/FormControls';
import {
  AUDIT_LIST_LIMIT,
  EXPORT_FALLBACK,
  NO_AUDIT_FILTER,
  WITHDRAWAL_LIMIT,
  auditCsvFileName,
  auditExportParams,
  auditFilterError,
  auditFilterOptions,
  auditCsvText,
  auditMetrics,
  auditParams,
  auditRecords,
  auditTotal,
  filterActive,
  type AuditFilter,
  evidenceEntries,
  evidencePacket,
  exportLine,
  type AuditInput,
  type EvidenceEntry,
} from './auditModel';

const FAMILIES = ['提现结算', '接口与通知', '系统通知', '预警规则'];

function Timeline({ entries }: { entries: EvidenceEntry[] }) {
  return (
    <Card shadow="none" className="min-w-0 flex-1 border border-divider">
      <CardHeader className="flex flex-wrap items-center gap-2">
        <span className="text-sm font-semibold">操作时间线</span>
        {FAMILIES.map((family) => (
          <Chip key={family} size="sm" variant="flat">
            {family}
          </Chip>
        ))}
      </CardHeader>
      <CardBody className="flex flex-col gap-2 pt-0">
        {entries.length === 0 ? (
          <div className="py-6 text-center text-sm text-default-500">暂无操作记录</div>
        ) : (
          entries.map((entry) => (
            <div
              key={entry.id}
              data-evidence={entry.id}
              data-at={entry.at ?? ''}
              className="flex items-start gap-3 border-b border-divider py-2 last:border-b-0"
            >
              <Chip size="sm" variant="flat" color={entry.tone} className="shrink-0">
                {entry.family}
              </Chip>
              <div className="min-w-0 flex-1">
                <div className="text-sm font-semibold" translate={entry.actionIsData ? 'no' : undefined}>
                  {entry.title}
                </div>
                <div className="truncate text-xs text-default-500" title={entry.detail} translate="no">
                  {entry.detail}
                </div>
              </div>
              <TimeCell value={entry.at} relative className="shrink-0 text-xs text-default-500" />
            </div>
          ))
        )}
      </CardBody>
    </Card>
  );
}

function Packet({ input }: { input: AuditInput }) {
  return (
    <Card shadow="none" className="w-full shrink-0 border border-divider lg:w-[360px]">
      <CardHeader className="flex flex-col items-start gap-0.5">
        <span className="text-sm font-semibold">证据包</span>
        <span className="text-xs text-default-500">按业务动作整理，可直接导出复核。</span>
      </CardHeader>
      <CardBody className="flex flex-col gap-2 pt-0">
        {evidencePacket(input).map((card) => (
          <div
            key={card.title}
            data-packet={card.title}
            className="rounded-lg border border-divider px-3 py-2"
          >
            <div className="flex items-center justify-between gap-2">
              <span className="text-sm font-medium">{card.title}</span>
              <Chip size="sm" variant="flat" translate="no">
                {card.value}
              </Chip>
            </div>
            <div className="text-xs text-default-500">{card.detail}</div>
          </div>
        ))}
        <Callout
          title="记录不可改写"
          description="操作记录只追加，不覆盖历史；页面只汇总展示，不改写记录。"
          tone="good"
        />
      </CardBody>
    </Card>
  );
}

function RecordTable({
  entries,
  span,
  onBack,
  onForward,
}: {
  entries: EvidenceEntry[];
  span: PageSpan;
  onBack: () => void;
  onForward: () => void;
}) {
  return (
    <Card shadow="none" className="border border-divider">
      <CardHeader className="flex flex-wrap items-center gap-2">
        <span className="text-sm font-semibold">操作记录</span>
        <Chip size="sm" variant="flat" translate="no">
          {formatValue(span.total)}
        </Chip>
      </CardHeader>
      <CardBody className="pt-0">
        <div className="overflow-x-auto">
          <table
            aria-label="操作记录明细"
            className="w-full min-w-[720px] table-fixed border-collapse text-sm"
          >
            <thead className="bg-content2">
              <tr>
                {['操作', '记录', '对象', '状态', '时间'].map((title) => (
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
              {entries.length === 0 ? (
                <tr>
                  <td colSpan={5} className="px-3 py-6 text-center text-default-500">
                    暂无操作记录
                  </td>
                </tr>
              ) : (
                entries.map((entry) => (
                  <tr
                    key={entry.id}
                    data-record={entry.id}
                    className="border-b border-divider last:border-b-0"
                  >
                    <td className="px-3 py-2">
                      <Chip
                        size="sm"
                        variant="flat"
                        color={entry.tone}
                        translate={entry.actionIsData ? 'no' : undefined}
                      >
                        {entry.action}
                      </Chip>
                    </td>
                    <td className="truncate px-3 py-2" translate="no">
                      {entry.record}
                    </td>
                    <td className="truncate px-3 py-2" title={entry.object} translate="no">
                      {entry.object}
                    </td>
                    <td className="px-3 py-2">
                      <StatusChip status={entry.status} />
                    </td>
                    <td className="truncate px-3 py-2 text-xs">
                      <TimeCell value={entry.at} />
                    </td>
                  </tr>
                ))
              )}
            </tbody>
          </table>
        </div>
        <PageButtons span={span} onBack={onBack} onForward={onForward} />
      </CardBody>
    </Card>
  );
}

function ExportDialog({
  open,
  write,
  filtered,
  onClose,
  onExport,
}: {
  filtered: boolean;
  open: boolean;
  write: PageWrite;
  onClose: () => void;
  onExport: () => Promise<unknown>;
}) {
  return (
    <FormDialog
      isOpen={open}
      title="导出操作记录"
      fields={[]}
      values={{}}
      onValuesChange={() => undefined}
      write={write}
      submitLabel="导出 CSV"
      onSubmit={onExport}
      onClose={onClose}
    >
      <div className="rounded-lg border border-divider px-3 py-2">
        <div className="text-sm font-medium">导出范围</div>
        <div className="text-xs text-default-500">
          {filtered ? '当前筛选下最近 10,000 条操作记录 · CSV' : '最近 10,000 条操作记录 · CSV'}
        </div>
      </div>
      <Callout title="提现证据" description="提现审批和付款状态。" tone="good" />
      <Callout title="接口证据" description="API Key 和通知地址变更。" />
      <Callout title="规则证据" description="预警和 AI 审批记录。" tone="warning" />
    </FormDialog>
  );
}

const FILTER_NAMES: Readonly<Record<keyof AuditFilter, string>> = {
  source: 'audit-source',
  resourceType: 'audit-resource-type',
  actorUserId: 'audit-actor',
  startDate: 'audit-start',
  endDate: 'audit-end',
};

function FilterBar({
  draft,
  options,
  error,
  onChange,
  onApply,
  onClear,
}: {
  draft: AuditFilter;
  options: ReturnType<typeof auditFilterOptions>;
  error: string;
  onChange: (filter: AuditFilter) => void;
  onApply: () => void;
  onClear: () => void;
}) {
  const set = (key: keyof AuditFilter) => (value: string) => onChange({ ...draft, [key]: value });
  return (
    <div className="flex flex-col gap-2" data-audit-filter="">
      <div className="grid grid-cols-2 items-end gap-2 md:grid-cols-3 xl:grid-cols-[repeat(5,minmax(0,1fr))_auto]">
        {(
          [
            ['来源', 'source', '全部来源', options.sources],
            ['记录类型', 'resourceType', '全部类型', options.resourceTypes],
            ['操作人', 'actorUserId', '全部操作人', options.actors],
          ] as const
        ).map(([label, key, all, choices]) => (
          <ChoiceField
            key={key}
            label={label}
            name={FILTER_NAMES[key]}
            value={draft[key]}
            placeholder={all}
            options={choices}
            onChange={set(key)}
            // Sources, record types and actors are the server's names: data, never translated.
            dataOptions
          />
        ))}
        {(
          [
            ['开始日期', 'startDate'],
            ['结束日期', 'endDate'],
          ] as const
        ).map(([label, key]) => (
          <Input
            key={key}
            size="sm"
            type="date"
            data-focus-ring=""
            label={label}
            labelPlacement="outside"
            name={FILTER_NAMES[key]}
            value={draft[key]}
            onValueChange={set(key)}
          />
        ))}
        <div className="flex gap-2">
          <Button size="sm" color="primary" onPress={onApply}>
            查询
          </Button>
          <Button size="sm" variant="flat" onPress={onClear}>
            清除
          </Button>
        </div>
      </div>
      <PageWriteStatus status="" error={error} />
    </div>
  );
}

export default function AuditPage({ view, api }: ConsolePageProps) {
  const write = usePageWrite();
  const language = useUiLanguage();
  const [exportOpen, setExportOpen] = useState(false);
  // What the filter bar holds, and what the panel shows (applied by "查询").
  const [draft, setDraft] = useState<AuditFilter>(NO_AUDIT_FILTER);
  const [query, setQuery] = useState<{ filter: AuditFilter; list: PagedList }>({
    filter: NO_AUDIT_FILTER,
    list: pagedList(AUDIT_LIST_LIMIT),
  });
  const [filterError, setFilterError] = useState('');
  const [facets, setFacets] = useState<unknown>(null);
  const shown = useRef(query);
  // Before the panel's load runs (a passive effect), so it reads the query it was reloaded for.
  useLayoutEffect(() => {
    shown.current = query;
  }, [query]);

  useEffect(() => {
    let current = true;
    // Without the choices the filters still work on what is already chosen.
    api.listAuditFacets().then(
      (answer) => current && setFacets(answer),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [api]);

  const apply = (filter: AuditFilter) => {
    const wrong = auditFilterError(filter);
    setFilterError(wrong ?? '');
    if (wrong === undefined) setQuery({ filter, list: pagedList(AUDIT_LIST_LIMIT) });
  };

  const load = useCallback(async (): Promise<AuditInput> => {
    const { filter, list } = shown.current;
    const [audit, withdrawals, keys, webhooks, rules] = await Promise.all([
      api.listAuditLogs(auditParams(filter, list.offset, list.pageSize)),
      api.listWithdrawals({ limit: WITHDRAWAL_LIMIT }),
      api.listOpenApiKeys(),
      api.listWebhookSubscriptions(),
      api.listAlertRules(),
    ]);
    return {
      audit,
      withdrawals,
      keys: apiKeysOf(keys, new Date()),
      webhooks: webhooksOf(webhooks),
      rules: alertRulesOf(rules),
    };
  }, [api]);

  const exportCsv = async () => {
    const ok = await write.run(
      '正在导出',
      async () => {
        // The server's columns, with formula cells neutralized before a spreadsheet opens them.
        const csv = await api.exportUnifiedAuditCsv(auditExportParams(shown.current.filter));
        downloadText(auditCsvText(csv), auditCsvFileName(), 'text/csv');
      },
      undefined,
      EXPORT_FALLBACK,
    );
    if (ok) {
      write.setStatus('导出已准备好');
      setExportOpen(false);
    }
  };

  return (
    <PanelPage
      page="操作记录"
      view={view}
      focus="auditTrail"
      title="操作记录"
      summary="查询重要操作、处理结果和可导出的记录。"
      prelude={
        <FilterBar
          draft={draft}
          options={auditFilterOptions(facets, draft)}
          error={filterError}
          onChange={setDraft}
          onApply={() => apply(draft)}
          onClear={() => {
            setDraft(NO_AUDIT_FILTER);
            apply(NO_AUDIT_FILTER);
          }}
        />
      }
      reloadKey={query}
      mark="audit"
      load={load}
      render={(input) => {
        const entries = evidenceEntries(input, language);
        const records = auditRecords(input, language);
        return (
          <div className="flex flex-col gap-4">
            <div className="flex flex-wrap items-center justify-between gap-2">
              <div>
                <div className="text-sm font-semibold">操作记录导出</div>
                <div className="text-xs text-default-500" data-export-line="">
                  {exportLine(input)}
                </div>
              </div>
              <Button size="sm" color="primary" onPress={() => setExportOpen(true)}>
                导出
              </Button>
            </div>
            <PageWriteStatus write={write} />
            <MetricStrip items={auditMetrics(input)} />
            <div className="flex flex-col gap-4 lg:flex-row lg:items-start">
              <Timeline entries={entries} />
              <Packet input={input} />
            </div>
            <RecordTable
              entries={records}
              span={pageSpan(query.list, records.length, auditTotal(input.audit))}
              onBack={() => setQuery((q) => ({ ...q, list: pageBack(q.list) }))}
              onForward={() => setQuery((q) => ({ ...q, list: pageForward(q.list) }))}
            />
          </div>
        );
      }}
    >
      <ExportDialog
        open={exportOpen}
        filtered={filterActive(query.filter)}
        write={write}
        onClose={() => setExportOpen(false)}
        onExport={exportCsv}
      />
    </PanelPage>
  );
}

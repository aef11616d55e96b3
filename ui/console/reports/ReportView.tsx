// The report page's content over one loaded result: header strip, tiles, table, chart, the settings
// drawer and the export dialog (both kit form dialogs).
import { Button, ButtonGroup, Card, CardBody, CardHeader, Chip, Divider, Progress } from '@heroui/react';
import { FileChartColumn } from 'lucide-react';
import { useMemo, useState, type ReactNode } from 'react';
import type { RoleView } from '../../app/access/access';
import {
  basisLabel,
  columnLabel,
  eyebrowLabel,
  fieldListText,
  reportNameText,
  splitFieldList,
} from '../../app/blocks';
import type { NormalizedReport, SavedColumnTemplate, SavedReportTemplate } from '../api/normalize';
import type { RevenueBasis } from '../api/types';
import { ActionMenu, CountIcon, FormDialog, TimeCell, type PageWrite } from '../shared';
import { ReportBarChart } from './ReportBarChart';
import { ReportTable } from './ReportTable';
import { shownOfText, useUiLanguage } from './shownOf';
import {
  applySavedView,
  chartData,
  exportCandidates,
  exportReadiness,
  groupingCandidates,
  headerLine,
  metricCandidates,
  rowCountOf,
  summaryTiles,
  toggleKey,
  type ReportState,
} from './reportModel';

export interface ReportData {
  report: NormalizedReport;
  views: SavedReportTemplate[];
  fieldSets: SavedColumnTemplate[];
  /** Why the last load brought no result (the view shows an empty one beside the message). */
  failure?: string;
}

export interface ReportActions {
  /** Changes the page state without running the query. */
  change: (next: ReportState) => void;
  /** Changes the page state and runs the query with it. */
  run: (next: ReportState) => void;
  /** Runs the query when the page's grouping, metrics or basis differ from the last run. */
  settle: () => void;
  /** Both resolve once the write settles (true when saved), so a dialog stays busy meanwhile. */
  saveView: () => Promise<boolean>;
  saveFieldSet: () => Promise<boolean>;
  /** Both ask first: a deleted view or field set cannot be brought back. */
  deleteView: (view: SavedReportTemplate) => void;
  deleteFieldSet: (set: SavedColumnTemplate) => void;
  exportCsv: () => void;
  /** The page's writes: the dialogs show their status and refusals. */
  write: PageWrite;
}

export interface ReportViewProps {
  view: RoleView;
  data: ReportData;
  state: ReportState;
  /** Absent in the loading preview, which offers no actions. */
  actions?: ReportActions;
}

function KeyPicker({
  title,
  unit,
  candidates,
  text,
  onChange,
}: {
  title: string;
  unit: string;
  candidates: string[];
  text: string;
  onChange?: (next: string) => void;
}) {
  const chosen = new Set(splitFieldList(text));
  return (
    <div className="flex flex-col gap-2" data-picker={title}>
      <div className="flex items-center gap-2">
        <span className="text-sm font-medium">{title}</span>
        <Chip size="sm" variant="flat">
          {splitFieldList(text).length} {unit}
        </Chip>
      </div>
      <div className="flex flex-wrap gap-1.5">
        {candidates.map((key) => (
          <Button
            key={key}
            size="sm"
            variant={chosen.has(key) ? 'solid' : 'bordered'}
            color={chosen.has(key) ? 'primary' : 'default'}
            title={key}
            data-key={key}
            isDisabled={!onChange}
            onPress={() => onChange?.(toggleKey(text, key))}
          >
            {columnLabel(key)}
          </Button>
        ))}
      </div>
    </div>
  );
}

function EmptySaved({ title, onSave, label }: { title: string; onSave?: () => unknown; label: string }) {
  return (
    <div className="flex items-center justify-between gap-3 rounded-lg border border-warning-200 bg-warning-50 p-3 text-warning-800">
      <div>
        <div className="text-sm font-medium">{title}</div>
        <div className="text-xs opacity-80">保存后下次可直接使用</div>
      </div>
      <Button size="sm" color="warning" variant="flat" isDisabled={!onSave} onPress={onSave}>
        {label}
      </Button>
    </div>
  );
}

/** One saved view or field set: its heading, its keys as chips, and "use" and "delete". */
function SavedItem({
  heading,
  keys,
  onUse,
  onDelete,
}: {
  heading: ReactNode;
  keys: readonly string[];
  onUse: () => void;
  onDelete: () => void;
}) {
  return (
    <>
      <div className="flex items-center justify-between gap-2">
        <div className="min-w-0">{heading}</div>
        <div className="flex gap-1">
          <Button size="sm" variant="flat" color="primary" onPress={onUse}>
            使用
          </Button>
          <Button
            size="sm"
            variant="flat"
            color="danger"
            // The kit's flat danger text is too faint on its tint in the light theme.
            className="text-danger-700 dark:text-danger-500"
            onPress={onDelete}
          >
            删除
          </Button>
        </div>
      </div>
      <div className="flex flex-wrap gap-1">
        {keys.map((key, index) => (
          <Chip key={`${key}-${index}`} size="sm" variant="flat">
            {columnLabel(key)}
          </Chip>
        ))}
      </div>
    </>
  );
}

function Tile({ label, value }: { label: string; value: string }) {
  return (
    <div className="min-w-0 rounded-xl border border-divider bg-content1 px-3 py-2.5" data-tile={label}>
      <div className="text-xs text-default-500">{label}</div>
      <div className="mt-1 truncate text-base font-semibold tabular-nums" title={value}>
        {value}
      </div>
    </div>
  );
}

/** The saved views or field sets as a card of items, or the box offering to save the first one. */
function SavedCard<T extends { id: string }>({
  title,
  empty,
  items,
  itemData,
  children,
}: {
  title: string;
  empty: ReactNode;
  items: readonly T[];
  itemData: (item: T) => Record<`data-${string}`, string>;
  children: (item: T) => ReactNode;
}) {
  if (items.length === 0) return empty;
  return (
    <Card shadow="none" className="border border-divider">
      <CardHeader className="text-sm font-semibold">{title}</CardHeader>
      <CardBody className="flex flex-col gap-3 pt-0">
        {items.map((item) => (
          <div key={item.id} className="flex flex-col gap-1.5" {...itemData(item)}>
            {children(item)}
          </div>
        ))}
      </CardBody>
    </Card>
  );
}

interface DialogProps {
  open: boolean;
  onClose: () => void;
  data: ReportData;
  state: ReportState;
  actions: ReportActions;
}

const NAME_FIELD = [{ key: 'name', label: '报表名称' }] as const;

/** The report's name, grouping and metrics, in a drawer beside the report; closing it runs the query when they changed. */
function SettingsDrawer({ open, onClose, data, state, actions }: DialogProps) {
  const { report, views } = data;
  const close = () => {
    onClose();
    actions.settle();
  };
  return (
    <FormDialog
      isOpen={open}
      title="报表设置"
      description={`${fieldListText(state.groupingText) || 'none'} · ${fieldListText(state.metricsText) || 'none'}`}
      fields={NAME_FIELD}
      values={{ name: reportNameText(state.name) }}
      onValuesChange={({ name }) => actions.change({ ...state, name })}
      write={actions.write}
      submitLabel="保存为常用视图"
      onSubmit={actions.saveView}
      onClose={close}
      closeLabel={['关闭', 'Close']}
      placement="right"
      below={
        <>
          <KeyPicker
            title="汇总方式"
            unit="个字段"
            candidates={groupingCandidates(report, state.groupingText)}
            text={state.groupingText}
            onChange={(groupingText) => actions.change({ ...state, groupingText })}
          />
          <KeyPicker
            title="查看指标"
            unit="个指标"
            candidates={metricCandidates(report, state.metricsText)}
            text={state.metricsText}
            onChange={(metricsText) => actions.change({ ...state, metricsText })}
          />
          <SavedCard
            title="常用视图"
            empty={<EmptySaved title="还没有常用视图" label="保存当前视图" onSave={actions.saveView} />}
            items={views}
            itemData={(saved) => ({ 'data-saved-view': saved.name })}
          >
            {(saved) => (
              <SavedItem
                heading={
                  <>
                    <div className="truncate text-sm font-medium" translate="no">
                      {reportNameText(saved.name)}
                    </div>
                    <div className="text-xs text-default-500">
                      {saved.groupByList.map(columnLabel).join(' / ') || '无维度'}
                    </div>
                  </>
                }
                keys={saved.metrics}
                onUse={() => {
                  onClose();
                  actions.run(applySavedView(state, saved));
                }}
                onDelete={() => actions.deleteView(saved)}
              />
            )}
          </SavedCard>
        </>
      }
    />
  );
}

/** What the export will hold, the fields to export and the saved field sets; exporting closes it. */
function ExportDialog({ open, onClose, data, state, actions }: DialogProps) {
  const { report, views, fieldSets } = data;
  const readiness = exportReadiness(report, views.length, fieldSets.length);
  const fieldCount = splitFieldList(state.exportText).length;
  const basis = basisLabel(report.query.revenueBasis ?? state.basis);
  const language = useUiLanguage();
  return (
    <FormDialog
      isOpen={open}
      size="3xl"
      title="导出报表"
      description={
        <>
          <span translate="no">{shownOfText(report.rows.length, rowCountOf(report), 'rows', language)}</span>{' '}
          · {fieldCount} 个字段 · {basis}
        </>
      }
      fields={[]}
      values={state}
      onValuesChange={actions.change}
      write={actions.write}
      submitLabel="开始导出"
      onSubmit={() => {
        actions.exportCsv();
        onClose();
      }}
      onClose={onClose}
      footer={
        <Button variant="flat" onPress={() => void actions.saveFieldSet()}>
          保存当前字段
        </Button>
      }
    >
      <div
        className="flex flex-col gap-2 rounded-lg border border-divider p-3"
        data-readiness={readiness.level}
      >
        <div className="flex items-center justify-between gap-2">
          <div>
            <div className="text-sm font-medium">导出前检查</div>
            <div className="text-xs text-default-500">
              {report.rows.length} 行 · {report.query.metrics.length} 个指标 · {fieldSets.length} 组导出字段
            </div>
          </div>
          <Chip size="sm" variant="flat" color={readiness.color}>
            {readiness.label}
          </Chip>
        </div>
        <Progress
          disableAnimation
          aria-label="导出前检查进度"
          size="sm"
          value={readiness.value}
          color={readiness.color}
        />
      </div>
      <div className="grid grid-cols-2 gap-2 md:grid-cols-4">
        <Tile label="报表行数" value={String(report.rows.length)} />
        <Tile label="已选指标" value={String(report.query.metrics.length)} />
        <Tile label="导出字段" value={String(fieldSets.length)} />
        <Tile label="常用视图" value={String(views.length)} />
      </div>
      <KeyPicker
        title="选择导出字段"
        unit="个字段"
        candidates={exportCandidates(report, state.exportText)}
        text={state.exportText}
        onChange={(exportText) => actions.change({ ...state, exportText })}
      />
      <div className="text-xs text-default-600">已选字段：{fieldListText(state.exportText) || '无'}</div>
      <SavedCard
        title="已保存导出字段"
        empty={<EmptySaved title="还没有保存导出字段" label="保存当前字段" onSave={actions.saveFieldSet} />}
        items={fieldSets}
        itemData={(set) => ({ 'data-field-set': set.id })}
      >
        {(set) => (
          <SavedItem
            heading={
              <span className="text-xs text-default-500">
                更新时间 <TimeCell value={set.updatedAt} />
              </span>
            }
            keys={set.columns}
            onUse={() => actions.change({ ...state, exportText: set.columns.join(', ') })}
            onDelete={() => actions.deleteFieldSet(set)}
          />
        )}
      </SavedCard>
    </FormDialog>
  );
}

const BASES: readonly [RevenueBasis, string][] = [
  ['estimated', '预估'],
  ['settled', '已结算'],
];

export function ReportView({ view, data, state, actions }: ReportViewProps) {
  const { report, views, fieldSets } = data;
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [exportOpen, setExportOpen] = useState(false);
  const tiles = summaryTiles(report, views.length, fieldSets.length);
  const language = useUiLanguage();
  const chart = useMemo(() => chartData(report, language), [report, language]);
  const rows = report.rows.length;
  const idle = !actions;

  return (
    <div className="flex flex-col gap-4" data-report-view="">
      <div className="flex flex-wrap items-center justify-between gap-3 rounded-xl border border-divider bg-content1 px-4 py-3">
        <div className="flex items-center gap-3">
          <CountIcon count={rows} color={rows > 0 ? 'success' : 'warning'}>
            <FileChartColumn size={20} aria-hidden />
          </CountIcon>
          <div>
            <div className="flex items-center gap-2">
              <span className="text-base font-semibold">报表</span>
              <Chip size="sm" variant="flat" color="primary">
                {eyebrowLabel(view)}
              </Chip>
            </div>
            <div className="text-xs text-default-500" data-report-header-line="">
              {headerLine(report, state.basis, language)}
            </div>
          </div>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <Button size="sm" variant="flat" isDisabled={idle} onPress={() => setSettingsOpen(true)}>
            设置报表
          </Button>
          <Button size="sm" color="primary" isDisabled={idle} onPress={() => setExportOpen(true)}>
            导出
          </Button>
          <ButtonGroup size="sm" variant="flat" isDisabled={idle}>
            <Button
              color={state.range === 'monthToDate' ? 'primary' : 'default'}
              onPress={() => actions?.run({ ...state, range: 'monthToDate' })}
            >
              本月至今
            </Button>
            <Button
              color={state.compare ? 'primary' : 'default'}
              onPress={() => actions?.run({ ...state, compare: !state.compare })}
            >
              对比
            </Button>
            <Button
              color={state.range === 'last30' ? 'primary' : 'default'}
              onPress={() => actions?.run({ ...state, range: 'last30' })}
            >
              常用
            </Button>
          </ButtonGroup>
          <div className="flex items-center gap-1.5" role="group" aria-label="收益口径">
            <span className="text-xs text-default-500">收益口径</span>
            <ButtonGroup size="sm" isDisabled={idle}>
              {BASES.map(([basis, label]) => (
                <Button
                  key={basis}
                  data-basis={basis}
                  aria-pressed={state.basis === basis}
                  color={state.basis === basis ? 'primary' : 'default'}
                  variant={state.basis === basis ? 'solid' : 'flat'}
                  onPress={() => actions?.run({ ...state, basis })}
                >
                  {label}
                </Button>
              ))}
            </ButtonGroup>
          </div>
          <ActionMenu
            label="报表操作"
            isDisabled={idle}
            actions={[
              { label: '导出结果', onPress: () => actions?.exportCsv() },
              { label: '保存当前视图', onPress: () => void actions?.saveView() },
              { label: '保存当前字段', onPress: () => void actions?.saveFieldSet() },
            ]}
          />
        </div>
      </div>

      {data.failure ? (
        <div
          role="alert"
          data-report-failure=""
          className="rounded-lg border border-danger-200 bg-danger-50 px-3 py-2 text-sm text-danger-700"
        >
          {data.failure}
        </div>
      ) : null}

      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        {tiles.map((tile) => (
          <Tile key={tile.label} label={tile.label} value={tile.value} />
        ))}
      </div>

      <Card shadow="none" className="border border-divider">
        <CardHeader className="flex flex-wrap items-center gap-2">
          <span className="text-sm font-semibold">收益明细</span>
          {report.query.groupByList.map((key, index) => (
            <Chip key={`${key}-${index}`} size="sm" variant="flat">
              {columnLabel(key)}
            </Chip>
          ))}
        </CardHeader>
        <CardBody className="flex flex-col gap-3 pt-0">
          <ReportTable result={report} />
          <Divider />
          <ReportBarChart data={chart} />
        </CardBody>
      </Card>

      {actions ? (
        <>
          <SettingsDrawer
            open={settingsOpen}
            onClose={() => setSettingsOpen(false)}
            data={data}
            state={state}
            actions={actions}
          />
          <ExportDialog
            open={exportOpen}
            onClose={() => setExportOpen(false)}
            data={data}
            state={state}
            actions={actions}
          />
        </>
      ) : null}
    </div>
  );
}

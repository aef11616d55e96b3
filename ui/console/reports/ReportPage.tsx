// The revenue report page: one panel loading the report and the saved work, and the page's writes.
import { useCallback, useMemo, useRef, useState } from 'react';
import type { RoleView } from '../../app/access/access';
import {
  LOAD_FAILED_FALLBACK,
  downloadText,
  failureMessage,
  fieldListText,
  pickText,
  reportNameText,
  useUiLanguage,
} from '../../app/blocks';
import { normalizeColumnTemplates, normalizeReportResult, normalizeReportTemplates } from '../api/normalize';
import type { MonetizationApi } from '../api/monetizationApi';
import type { ReportQuery } from '../api/types';
import { PageWriteStatus, PanelPage, reportValidation, useConfirmation, usePageWrite } from '../shared';
import { usePaintMarks } from '../shared/paintMarks';
import { ReportView, type ReportActions, type ReportData } from './ReportView';
import {
  REPORT_PAGE_CODE,
  defaultReportState,
  emptyReportFor,
  exportFields,
  fieldSetErrors,
  fieldSetTemplateInput,
  reportCsv,
  reportCsvFileName,
  reportQueryOf,
  viewErrors,
  viewTemplateInput,
  type ReportState,
} from './reportModel';

/** The loaded report; marks when its table is in the document and on screen, for the benchmark. */
function DrawnReport(props: Parameters<typeof ReportView>[0] & { data: ReportData }) {
  usePaintMarks('orvane:report', props.data);
  return <ReportView {...props} />;
}

export interface ReportPageProps {
  view: RoleView;
  api: MonetizationApi;
}

const SAVED_FALLBACK = 'Saved view operation failed';

function sameDefinition(a: ReportQuery, b: ReportQuery): boolean {
  return (
    a.revenueBasis === b.revenueBasis &&
    a.groupByList.join(',') === b.groupByList.join(',') &&
    a.metrics.join(',') === b.metrics.join(',')
  );
}

export default function ReportPage({ view, api }: ReportPageProps) {
  const [state, setState] = useState<ReportState>(() => defaultReportState(view));
  // Each run remounts the panel with the query of the page state at that moment.
  const [run, setRun] = useState<{ id: number; query: ReportQuery }>(() => ({
    id: 0,
    query: reportQueryOf(defaultReportState(view)),
  }));
  const write = usePageWrite();
  const confirm = useConfirmation(write);
  const language = useUiLanguage();

  const runWith = useCallback((next: ReportState) => {
    setState(next);
    setRun((previous) => ({ id: previous.id + 1, query: reportQueryOf(next) }));
  }, []);

  // The saved work of the last load that had it, shown while a later load of it fails.
  const savedWork = useRef<Pick<ReportData, 'views' | 'fieldSets'>>({ views: [], fieldSets: [] });

  // A failed query never takes the page's controls away: the view stays, empty and with the failure,
  // so the user can change the settings or the basis back, export, or refresh once the fault is gone.
  const load = useCallback(async (): Promise<ReportData> => {
    const [report, fieldSets, views] = await Promise.allSettled([
      api.queryReport(run.query),
      api.listColumnTemplates({ pageCode: REPORT_PAGE_CODE }),
      api.listReportTemplates({ pageCode: REPORT_PAGE_CODE }),
    ]);
    performance.mark('orvane:report-data');
    if (fieldSets.status === 'fulfilled' && views.status === 'fulfilled')
      savedWork.current = {
        fieldSets: normalizeColumnTemplates(fieldSets.value),
        views: normalizeReportTemplates(views.value),
      };
    const failed = [report, fieldSets, views].find((answer) => answer.status === 'rejected');
    return {
      report: report.status === 'fulfilled' ? normalizeReportResult(report.value) : emptyReportFor(run.query),
      ...savedWork.current,
      ...(failed ? { failure: failureMessage(failed.reason, LOAD_FAILED_FALLBACK) } : {}),
    };
  }, [api, run.query]);

  const preview = useMemo<ReportData>(
    () => ({ report: emptyReportFor(run.query), views: [], fieldSets: [] }),
    [run.query],
  );

  const actionsFor = (data: ReportData, reload: () => void): ReportActions => ({
    change: setState,
    run: runWith,
    settle: () => {
      if (!sameDefinition(reportQueryOf(state), run.query)) runWith(state);
    },
    write,
    saveView: () => {
      if (!reportValidation(viewErrors(state), write.setError, '常用视图不完整'))
        return Promise.resolve(false);
      return write.run(
        '正在保存常用视图',
        () => api.createReportTemplate(viewTemplateInput(state)),
        reload,
        SAVED_FALLBACK,
      );
    },
    saveFieldSet: () => {
      if (!reportValidation(fieldSetErrors(state.exportText), write.setError, '导出字段不完整'))
        return Promise.resolve(false);
      return write.run(
        '正在保存导出字段',
        () => api.createColumnTemplate(fieldSetTemplateInput(state.exportText)),
        reload,
        SAVED_FALLBACK,
      );
    },
    deleteView: (saved) =>
      confirm.ask({
        title: pickText(['删除常用视图', 'Delete saved view'], language),
        message: pickText(['删除后不能恢复。', 'A deleted view cannot be restored.'], language),
        facts: [{ label: pickText(['名称', 'Name'], language), value: reportNameText(saved.name) }],
        confirmLabel: pickText(['删除', 'Delete'], language),
        run: () =>
          write.run('正在删除常用视图', () => api.deleteReportTemplate(saved.id), reload, SAVED_FALLBACK),
      }),
    deleteFieldSet: (set) =>
      confirm.ask({
        title: pickText(['删除导出字段', 'Delete saved fields'], language),
        message: pickText(['删除后不能恢复。', 'Deleted fields cannot be restored.'], language),
        facts: [
          { label: pickText(['字段', 'Fields'], language), value: fieldListText(set.columns.join(' ')) },
        ],
        confirmLabel: pickText(['删除', 'Delete'], language),
        run: () =>
          write.run('正在删除导出字段', () => api.deleteColumnTemplate(set.id), reload, SAVED_FALLBACK),
      }),
    exportCsv: () => {
      const csv = reportCsv(data.report, exportFields(data.report, state.exportText));
      downloadText(csv, reportCsvFileName(), 'text/csv');
    },
  });

  return (
    <PanelPage
      page="报表"
      view={view}
      focus="report"
      panelKey={run.id}
      title="收益报表"
      summary="选择汇总方式和指标，查看收益明细并导出结果。"
      loadingPreview={<ReportView view={view} data={preview} state={state} />}
      load={load}
      render={(data, reload) => (
        <DrawnReport view={view} data={data} state={state} actions={actionsFor(data, reload)} />
      )}
    >
      <PageWriteStatus write={write} />
      {confirm.dialog}
    </PanelPage>
  );
}

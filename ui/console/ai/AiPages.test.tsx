import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { renderPage } from '../../test/consolePage';
import { MonetizationApiError } from '../../app/api/monetizationCore';
import type { MonetizationApi } from '../api/monetizationApi';
import type { ReportQuery } from '../api/types';
import CopilotPage from './CopilotPage';
import YieldPage from './YieldPage';

function report(rows: Record<string, unknown>[]) {
  return (query: ReportQuery) => ({
    rows,
    projection: { view: 'platform', columns: [] },
    query: { ...query },
  });
}

function fakeApi(overrides: Partial<Record<keyof MonetizationApi, unknown>> = {}) {
  return {
    queryReport: vi.fn(async (query: ReportQuery) =>
      report([
        { network: 'admob', fee_received: '10', rate_fill: '0.5', cpm: '2' },
        { network: 'pangle', ad_unit_id: 'unit_p', fee_received: '8', rate_fill: '0.4', cpm: '1' },
      ])(query),
    ),
    listWithdrawals: vi.fn(async () => [{}, {}]),
    listAlertRules: vi.fn(async () => [{}]),
    listPlacementProposals: vi.fn(async () => [
      {
        id: 'prop_1',
        title: 'Move unit_p to admob',
        status: 'dry_run',
        adUnitId: 'unit_p',
        fromNetwork: 'pangle',
        toNetwork: 'admob',
        expectedLiftPct: 3.456,
      },
      { id: 'prop_2', status: 'approved' },
    ]),
    runPlacementOptimization: vi.fn(async () => ({ status: 'dry_run', created: 0, proposals: [{}] })),
    listAdUnits: vi.fn(async () => [
      { id: 'unit_p', name: 'Pangle feed' },
      { id: 'unit_q', name: 'Quiz banner' },
    ]),
    ...overrides,
  } as unknown as MonetizationApi;
}

describe('AI copilot board', () => {
  it('counts the data the skills may use and colours the confirmations', async () => {
    const api = fakeApi();
    renderPage(CopilotPage, 'platform', api);
    const table = await screen.findByRole('table', { name: 'AI 助手能力' });
    expect(api.queryReport).toHaveBeenCalledWith(
      expect.objectContaining({
        groupByList: ['ad_unit_id', 'network'],
        revenueBasis: 'estimated',
        limit: 20,
      }),
    );
    expect(api.listWithdrawals).toHaveBeenCalledWith({ limit: 10 });
    expect(within(table).getAllByRole('row')).toHaveLength(6);
    const strip = screen.getByTestId('metric-strip');
    expect(strip).toHaveTextContent('可用数据2');
    expect(strip).toHaveTextContent('提现参考2');
    expect(strip).toHaveTextContent('预警规则1');
    expect(within(table).getByText('mon.placement.optimize')).toHaveAttribute('translate', 'no');
  });
});

describe('yield proposals', () => {
  async function opened(api: MonetizationApi) {
    renderPage(YieldPage, 'platform', api);
    await screen.findByRole('table', { name: '收益优化建议' });
  }

  it('shows proposals with the title or the id, the lift with two decimals or --', async () => {
    await opened(fakeApi());
    const row = (id: string) => document.querySelector<HTMLElement>(`[data-proposal="${id}"]`)!;
    expect(row('prop_1')).toHaveTextContent('Move unit_p to admob');
    expect(row('prop_1')).toHaveTextContent('pangle -> admob');
    expect(within(row('prop_1')).getByText('3.46%')).toBeInTheDocument();
    expect(within(row('prop_2')).getByText('prop_2')).toBeInTheDocument();
    expect(within(row('prop_2')).getByText('已通过')).toBeInTheDocument();
  });

  const chooseUnit = async (unit: string) => {
    const select = document.querySelector('select[name="dry-run-ad-unit"]') as HTMLSelectElement;
    fireEvent.change(select, { target: { value: unit } });
    await waitFor(() => expect(select.value).toBe(unit));
  };

  it('dry-runs the unit the user chose (the report names none) and reloads the proposals', async () => {
    // A server answering only the grouped keys: no report row names an ad unit.
    const api = fakeApi({ queryReport: vi.fn(async (q: ReportQuery) => report([{ network: 'admob' }])(q)) });
    await opened(api);
    await chooseUnit('unit_q');
    fireEvent.click(screen.getByRole('button', { name: '预演优化' }));
    await waitFor(() => expect(api.runPlacementOptimization).toHaveBeenCalledTimes(1));
    expect(api.runPlacementOptimization).toHaveBeenCalledWith(
      expect.objectContaining({
        adUnitIds: ['unit_q'],
        approverEmployeeId: 'platform-approval',
        dryRun: true,
      }),
    );
    await waitFor(() => expect(api.listPlacementProposals).toHaveBeenCalledTimes(2));
    await screen.findByRole('table', { name: '收益优化建议' });
    expect(screen.getByText('dry_run · 0 个审批 · 1 条建议')).toBeInTheDocument();
    expect(screen.getByRole('status')).toHaveTextContent('预演已完成');
    // The choice survives the reload.
    expect((document.querySelector('select[name="dry-run-ad-unit"]') as HTMLSelectElement).value).toBe(
      'unit_q',
    );
  });

  it.each([
    ['no unit is chosen', [{ id: 'unit_p' }], '请先选择要预演的广告位'],
    ['there are no units', [], '暂无可用于优化的广告位数据'],
  ])('refuses a dry run when %s, and sends nothing', async (_case, units, message) => {
    const api = fakeApi({ listAdUnits: vi.fn(async () => units) });
    await opened(api);
    fireEvent.click(screen.getByRole('button', { name: '预演优化' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(message);
    expect(api.runPlacementOptimization).not.toHaveBeenCalled();
  });

  it.each([
    // A server refusal the kit knows reads in the user's language.
    ['an error', new MonetizationApiError('unknown ad unit: unit_p', 400, null), '未知广告位：unit_p'],
    ['a plain string', 'nope', '优化预演失败'],
  ])('a dry run failing with %s shows its message and clears the status', async (_case, failure, message) => {
    const api = fakeApi({ runPlacementOptimization: vi.fn(() => Promise.reject(failure)) });
    await opened(api);
    await chooseUnit('unit_p');
    fireEvent.click(screen.getByRole('button', { name: '预演优化' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(message);
    expect(screen.queryByRole('status')).toBeNull();
    expect(api.listPlacementProposals).toHaveBeenCalledTimes(1);
  });

  it('shows the empty cards without proposals or report rows', async () => {
    renderPage(
      YieldPage,
      'platform',
      fakeApi({
        queryReport: vi.fn(async (q: ReportQuery) => report([])(q)),
        listPlacementProposals: vi.fn(async () => []),
      }),
    );
    expect(await screen.findByText('暂无收益优化建议')).toBeInTheDocument();
    expect(screen.getByText('暂无可生成建议的数据')).toBeInTheDocument();
  });
});

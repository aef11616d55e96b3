import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderPage } from '../../test/consolePage';
import { MonetizationApiError } from '../../app/api/monetizationCore';
import type { MonetizationApi } from '../api/monetizationApi';
import AuditPage from './AuditPage';
import { IDENTITY_RESET, PAYOUT_RECORD } from './auditSamples';

const CSV = 'id,occurredAt,source\n"a,1",2026-12-01T00:00:00Z,enterprise\r\nb,2026-12-02T00:00:00Z,logto\n';

function fakeApi(overrides: Partial<Record<keyof MonetizationApi, unknown>> = {}) {
  return {
    listAuditLogs: vi.fn(async () => ({
      data: [IDENTITY_RESET, PAYOUT_RECORD],
      total: 1200,
    })),
    listWithdrawals: vi.fn(async () => [
      {
        id: 'wd_1',
        amount: '10',
        currency: 'USD',
        payeeEnterpriseId: 'ent_lumen',
        status: 'paid',
        paidAt: 'p',
      },
    ]),
    listOpenApiKeys: vi.fn(async () => [
      { id: 'k', name: 'BI', keyPrefix: 'ovk_1', expiresAt: '2020-01-01T00:00:00Z' },
    ]),
    listWebhookSubscriptions: vi.fn(async () => [{ id: 'h', url: 'https://a.example', events: ['e'] }]),
    listAlertRules: vi.fn(async () => [{ id: 'r', metric: 'cpm', enabled: false }]),
    exportUnifiedAuditCsv: vi.fn(async () => CSV),
    listAuditFacets: vi.fn(async () => ({
      sources: ['enterprise', 'logto'],
      resourceTypes: ['mon_withdrawals'],
      actors: [{ id: 'usr_ops_admin', email: 'ops-admin@orvane.example' }],
    })),
    ...overrides,
  } as unknown as MonetizationApi;
}

afterEach(() => vi.restoreAllMocks());

async function opened(api: MonetizationApi) {
  renderPage(AuditPage, 'platform', api);
  await screen.findByRole('table', { name: '操作记录明细' });
}

describe('audit page', () => {
  it('loads the five lists with their limits and builds the timeline and table', async () => {
    const api = fakeApi();
    await opened(api);
    expect(api.listAuditLogs).toHaveBeenCalledWith({ limit: 50 });
    expect(api.listWithdrawals).toHaveBeenCalledWith({ limit: 20 });
    expect(document.querySelector('[data-export-line]')).toHaveTextContent(
      `${(1200).toLocaleString()} 条记录 · 可导出 CSV`,
    );
    const table = screen.getByRole('table', { name: '操作记录明细' });
    // The table is the audit log's page (a header and its two rows); the timeline adds the rest.
    expect(within(table).getAllByRole('row')).toHaveLength(3);
    expect(within(table).getByText('user password reset')).toBeInTheDocument();
    expect(document.querySelectorAll('[data-evidence]')).toHaveLength(6);
    expect(document.querySelector('[data-paging="pages"]')).toHaveTextContent('第 1–2 条，共 1200 条');
    // A time column shows times: the row without one shows "--", never its id.
    const times = [...table.querySelectorAll('[data-value-cell="time"]')].map((cell) => cell.textContent);
    expect(times[1]).toBe('--');
    expect(times.join(' ')).not.toMatch(/a1|a2|t1/);
    expect(screen.getAllByText('提现已付款').length).toBeGreaterThan(0);
    expect(document.querySelector('[data-packet="接口与通知"]')).toHaveTextContent('2');
  });

  it('shows 暂无操作记录 with every list empty', async () => {
    const empty = async () => [];
    const api = fakeApi({
      listAuditLogs: vi.fn(async () => ({ data: [], total: 0 })),
      listWithdrawals: vi.fn(empty),
      listOpenApiKeys: vi.fn(empty),
      listWebhookSubscriptions: vi.fn(empty),
      listAlertRules: vi.fn(empty),
    });
    await opened(api);
    expect(screen.getAllByText('暂无操作记录')).toHaveLength(2);
    expect(document.querySelector('[data-export-line]')).toHaveTextContent('0 条记录 · 可导出 CSV');
  });

  it('a failure of any load shows the red box and nothing else', async () => {
    const api = fakeApi({
      listOpenApiKeys: vi.fn(async () => Promise.reject(new MonetizationApiError('forbidden', 403, null))),
    });
    renderPage(AuditPage, 'platform', api);
    expect(await screen.findByText('forbidden')).toBeInTheDocument();
    expect(screen.queryByRole('table')).toBeNull();
  });

  it('downloads the server text unchanged under the dated name', async () => {
    const blobs: Blob[] = [];
    vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => {
      blobs.push(blob as Blob);
      return 'blob:audit';
    });
    vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined);
    const names: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      names.push(this.download);
    });
    const api = fakeApi();
    await opened(api);
    fireEvent.click(screen.getByRole('button', { name: '导出' }));
    const dialog = await screen.findByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: '导出 CSV' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(api.exportUnifiedAuditCsv).toHaveBeenCalledWith({ limit: 10000 });
    expect(names).toEqual([`orvane-monetization-audit-${new Date().toISOString().slice(0, 10)}.csv`]);
    expect(blobs[0]?.type).toBe('text/csv');
    expect(await blobs[0]?.text()).toBe(CSV);
    expect(screen.getByRole('status')).toHaveTextContent('导出已准备好');
  });

  it.each([
    ['an error', new MonetizationApiError('export too large', 413, null), 'export too large'],
    ['a plain string', 'nope', '操作记录导出失败'],
  ])('an export failing with %s keeps the dialog open with the message', async (_case, failure, message) => {
    const api = fakeApi({ exportUnifiedAuditCsv: vi.fn(() => Promise.reject(failure)) });
    await opened(api);
    fireEvent.click(screen.getByRole('button', { name: '导出' }));
    const dialog = await screen.findByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: '导出 CSV' }));
    await waitFor(() => expect(within(dialog).getByRole('alert')).toHaveTextContent(message));
    expect(screen.getByRole('dialog')).toBeInTheDocument();
  });

  it('filters, pages and exports what the filters select; a wrong date range sends nothing', async () => {
    const api = fakeApi();
    await opened(api);
    const select = (name: string) => document.querySelector(`select[name="${name}"]`) as HTMLSelectElement;
    await waitFor(() => expect(select('audit-actor').options).toHaveLength(2));
    fireEvent.change(select('audit-source'), { target: { value: 'logto' } });
    fireEvent.change(select('audit-actor'), { target: { value: 'usr_ops_admin' } });
    fireEvent.click(screen.getByRole('button', { name: '查询' }));
    await waitFor(() =>
      expect(api.listAuditLogs).toHaveBeenLastCalledWith({
        limit: 50,
        source: 'logto',
        actorUserId: 'usr_ops_admin',
      }),
    );
    await screen.findByRole('table', { name: '操作记录明细' });
    fireEvent.click(screen.getByRole('button', { name: '下一页' }));
    await waitFor(() =>
      expect(api.listAuditLogs).toHaveBeenLastCalledWith({
        limit: 50,
        offset: 50,
        source: 'logto',
        actorUserId: 'usr_ops_admin',
      }),
    );
    await screen.findByRole('table', { name: '操作记录明细' });

    fireEvent.click(screen.getByRole('button', { name: '导出' }));
    const dialog = await screen.findByRole('dialog');
    expect(dialog).toHaveTextContent('当前筛选下最近 10,000 条操作记录');
    fireEvent.click(within(dialog).getByRole('button', { name: '导出 CSV' }));
    await waitFor(() =>
      expect(api.exportUnifiedAuditCsv).toHaveBeenCalledWith({
        limit: 10000,
        source: 'logto',
        actorUserId: 'usr_ops_admin',
      }),
    );

    const calls = vi.mocked(api.listAuditLogs).mock.calls.length;
    fireEvent.change(document.querySelector('input[name="audit-start"]')!, {
      target: { value: '2026-12-10' },
    });
    fireEvent.change(document.querySelector('input[name="audit-end"]')!, { target: { value: '2026-12-01' } });
    fireEvent.click(screen.getByRole('button', { name: '查询' }));
    expect(await screen.findByText('开始日期不能晚于结束日期')).toBeInTheDocument();
    expect(api.listAuditLogs).toHaveBeenCalledTimes(calls);
  });
});

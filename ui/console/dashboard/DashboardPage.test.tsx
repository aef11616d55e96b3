import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { ReactElement } from 'react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { beforeAll, describe, expect, it } from 'vitest';
import { MonetizationApiError } from '../../app/api/monetizationCore';
import type { MonetizationApi } from '../api/monetizationApi';
import { periodText } from './dashboardModel';
import DashboardPage from './DashboardPage';
import { prefetchHome } from './homePrefetch';

// jsdom has no ResizeObserver; the kit's tabs observe their own size.
beforeAll(() => {
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((res) => (resolve = res));
  return { promise, resolve };
}

function fakeApi(report: (query?: unknown) => Promise<unknown>) {
  return {
    queryReport: report,
    listBalances: async () => [
      { currency: 'USD', availableAmount: '10', pendingAmount: '2', withdrawnTotal: '1' },
    ],
    listWithdrawals: async () => [{ status: 'approved' }],
    listAdvertiserBalances: async () => [],
    listCampaigns: async () => [],
  } as unknown as MonetizationApi;
}

const ROW = {
  network: 'admob',
  ad_unit: '=HYPERLINK("x")',
  gross_revenue: 1234.5,
  fee_received: 1000,
  platform_margin: 234.5,
  quantity_request: 100,
  quantity_fill: 95,
  quantity_show: 90,
  quantity_click: 3,
};

// The page inside a router; other paths show their path, so that a navigation can be seen.
function renderAtHome(page: ReactElement) {
  return render(
    <MemoryRouter initialEntries={['/']}>
      <Routes>
        <Route path="/" element={page} />
        <Route path="*" element={<PathShown />} />
      </Routes>
    </MemoryRouter>,
  );
}

function PathShown() {
  return <p data-testid="shown-path">{useLocation().pathname}</p>;
}

function kpiValue(label: string): string {
  const card = document.querySelector(`[data-kpi="${label}"]`) as HTMLElement;
  return within(card).getByText(/^\$|^\d|%$/).textContent ?? '';
}

describe('dashboard page', () => {
  it('shows the full layout with zero figures while loading, then the figures', async () => {
    const answer = deferred<unknown>();
    renderAtHome(<DashboardPage view="platform" api={fakeApi(() => answer.promise)} />);
    expect(document.querySelector('[data-dashboard-role="Platform cockpit"]')).not.toBeNull();
    expect(document.querySelectorAll('[data-kpi]')).toHaveLength(7);
    expect(kpiValue('Gross revenue')).toBe('$0.00');
    expect(screen.getByText('No monetization rows for this scope.')).toBeInTheDocument();

    answer.resolve({
      rows: [ROW],
      totalRows: 27,
      query: { revenueBasis: 'estimated', dateRange: { from: '2026-11-12', to: '2026-12-12' } },
    });
    await waitFor(() => expect(kpiValue('Gross revenue')).toBe('$1,234.50'));
    // The server has 27 rows for the period and sent the first: the mix says so.
    expect(document.querySelector('[data-dashboard-part="mix"]')).toHaveTextContent('显示 1 行，共 27 行');
    // One approved payout; the one row fills 95%, above the target, so it is no exception.
    expect(kpiValue('Open exceptions')).toBe('1');
    // One row per network and ad unit: both name it.
    expect(screen.getByText('admob · =HYPERLINK("x")')).toHaveAttribute('translate', 'no');
    expect(screen.getByText('2026年11月12日 – 2026年12月12日')).toHaveAttribute('translate', 'no');
  });

  it("the advertiser's campaign mix shows each status as a label", async () => {
    const api = {
      ...fakeApi(async () => ({ rows: [] })),
      listCampaigns: async () => [{ id: 'cmp_1', name: 'Spring', status: 'paused', total_spend: '5' }],
    } as unknown as MonetizationApi;
    renderAtHome(<DashboardPage view="advertiser" api={api} />);
    const mix = await waitFor(() => {
      const part = document.querySelector('[data-dashboard-part="mix"]') as HTMLElement;
      expect(within(part).getByText('Spring')).toBeInTheDocument();
      return part;
    });
    expect(within(mix).getByText('已暂停')).toBeInTheDocument();
    expect(within(mix).queryByText('paused')).toBeNull();
  });

  it('shows only the failure when one request fails, and refresh retries all', async () => {
    let fail = true;
    const api = fakeApi(async () => {
      if (fail) throw new MonetizationApiError('report store offline', 500, null);
      return { rows: [ROW] };
    });
    renderAtHome(<DashboardPage view="merchant" api={api} />);
    expect(await screen.findByRole('alert')).toHaveTextContent('report store offline');
    expect(document.querySelector('[data-dashboard-role]')).toBeNull();
    fail = false;
    fireEvent.click(screen.getByRole('button', { name: '刷新运营总览' }));
    await waitFor(() =>
      expect(document.querySelector('[data-dashboard-role="Merchant cockpit"]')).not.toBeNull(),
    );
    await waitFor(() => expect(kpiValue('Net revenue')).toBe('$1,000.00'));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it("the decision rail's action opens the page that does the work", async () => {
    renderAtHome(<DashboardPage view="platform" api={fakeApi(async () => ({ rows: [ROW] }))} />);
    await waitFor(() => expect(kpiValue('Gross revenue')).toBe('$1,234.50'));
    fireEvent.click(screen.getAllByRole('button', { name: 'Approve payout' })[0]!);
    const drawer = await screen.findByRole('dialog');
    fireEvent.click(within(drawer).getByRole('button', { name: 'Approve payout' }));
    expect(await screen.findByTestId('shown-path')).toHaveTextContent('/withdrawal');
  });

  it('the actions menu refreshes the figures and opens the alerts', async () => {
    let calls = 0;
    renderAtHome(
      <DashboardPage
        view="merchant"
        api={fakeApi(async () => {
          calls += 1;
          return { rows: [ROW] };
        })}
      />,
    );
    await waitFor(() => expect(kpiValue('Net revenue')).toBe('$1,000.00'));
    expect(calls).toBe(1);
    const choose = async (item: string) => {
      fireEvent.click(screen.getByRole('button', { name: 'Dashboard actions' }));
      fireEvent.click(await screen.findByRole('menuitem', { name: item }));
    };
    await choose('Refresh data');
    await waitFor(() => expect(calls).toBe(2));
    await choose('Review alerts');
    expect(await screen.findByTestId('shown-path')).toHaveTextContent('/alerts');
  });

  it('a period button loads the figures of its window, and the lenses show their cards', async () => {
    const ranges: unknown[] = [];
    const api = fakeApi(async (query?: unknown) => {
      const { dateRange } = query as { dateRange: { from: string; to: string } };
      ranges.push(dateRange);
      return { rows: [ROW], query: { revenueBasis: 'estimated', dateRange } };
    });
    renderAtHome(<DashboardPage view="platform" api={api} />);
    await waitFor(() => expect(kpiValue('Gross revenue')).toBe('$1,234.50'));
    const button = (name: string) => screen.getByRole('button', { name });
    expect(button('7D')).toHaveAttribute('aria-pressed', 'false');

    fireEvent.click(button('7D'));
    await waitFor(() => expect(ranges).toHaveLength(2));
    const week = ranges[1] as { from: string; to: string };
    expect(Date.parse(week.to) - Date.parse(week.from)).toBe(6 * 86_400_000);
    // The header names the window the figures cover.
    expect(await screen.findByText(periodText(week, 'zh-CN')!)).toBeInTheDocument();
    await waitFor(() => expect(kpiValue('Gross revenue')).toBe('$1,234.50'));
    expect(button('7D')).toHaveAttribute('aria-pressed', 'true');

    // Pressed again, it goes back to the last 30 days.
    fireEvent.click(button('7D'));
    await waitFor(() => expect(ranges).toHaveLength(3));
    const month = ranges[2] as { from: string; to: string };
    expect(Date.parse(month.to) - Date.parse(month.from)).toBe(29 * 86_400_000);

    const shownParts = () =>
      [...document.querySelectorAll('[data-dashboard-part]')].map((part) =>
        part.getAttribute('data-dashboard-part'),
      );
    await waitFor(() => expect(shownParts()).toContain('mix'));
    fireEvent.click(screen.getByRole('tab', { name: 'Cash' }));
    await waitFor(() => expect(shownParts()).toEqual(['command', 'decision-rail', 'financial']));
    expect(document.querySelectorAll('[data-kpi]')).toHaveLength(7);
    fireEvent.click(screen.getByRole('tab', { name: 'Risk' }));
    await waitFor(() =>
      expect(shownParts()).toEqual(['command', 'decision-rail', 'opportunities', 'confidence']),
    );
    expect(document.querySelectorAll('[data-kpi]')).toHaveLength(0);
    // Choosing a lens sends no request.
    expect(ranges).toHaveLength(3);
  });

  it('draws figures fetched ahead at once, without asking again', async () => {
    let calls = 0;
    const api = fakeApi(async () => {
      calls += 1;
      return { rows: [ROW] };
    });
    prefetchHome(api, 'platform', () => true);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(calls).toBe(1);
    renderAtHome(<DashboardPage view="platform" api={api} />);
    // The figures on the first render: no preview with zeros in between.
    expect(kpiValue('Gross revenue')).toBe('$1,234.50');
    // Its meters too: drawn at their value, not grown from zero after the figures are in.
    const meters = screen.getAllByRole('progressbar');
    expect(meters.length).toBeGreaterThan(3);
    for (const meter of meters) {
      if (Number(meter.getAttribute('aria-valuenow')) === 0) continue;
      const ring = meter.querySelectorAll('circle')[1];
      if (ring) {
        const full = ring.getAttribute('stroke-dasharray')!.split(' ')[0];
        expect(ring.getAttribute('stroke-dashoffset')).not.toBe(full);
      } else
        expect(meter.querySelector('[style*="translateX"]')!.getAttribute('style')).not.toContain('-100%');
    }
    await act(async () => undefined);
    expect(calls).toBe(1);
    // Another window still asks.
    fireEvent.click(screen.getByRole('button', { name: '7D' }));
    await waitFor(() => expect(calls).toBe(2));
  });
});

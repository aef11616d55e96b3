import { render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { renderPage } from '../../test/consolePage';
import type { MonetizationApi } from '../api/monetizationApi';
import AgentRelationsPage from './AgentRelationsPage';
import CommissionRulesPage from './CommissionRulesPage';
import DownlinePage from './DownlinePage';

// A server that (wrongly) sends gross and margin to an agent: the page must still not show them.
const rows = [
  {
    id: 'dl_1',
    payee_enterprise_id: 'ent_lumen',
    network: 'admob',
    amount_local: '70',
    gross_revenue: '100',
    platform_margin: '20',
  },
  {
    id: 'dl_2',
    payee_enterprise_id: 'ent_northstar',
    network: 'admob',
    own_override_amount: '10',
    gross_revenue: '100',
  },
];

const api = (answer: unknown) => ({ listDownline: vi.fn(async () => answer) }) as unknown as MonetizationApi;

describe('distribution pages', () => {
  it.each([
    ['platform', true],
    ['agent', false],
  ] as const)('the %s split shows gross and platform commission: %s', async (view, shown) => {
    renderPage(DownlinePage, view, api({ rows }));
    expect(await screen.findByText('Net')).toBeInTheDocument();
    expect(screen.getByText('$80.00')).toBeInTheDocument();
    expect(screen.getByText('ent_northstar')).toBeInTheDocument();
    expect(screen.queryByText('Gross') !== null).toBe(shown);
    expect(screen.queryByText('Platform commission') !== null).toBe(shown);
    expect(screen.queryByText('$200.00') !== null).toBe(shown);
  });

  it('shows the empty card without rows and the failure message when the load fails', async () => {
    renderPage(DownlinePage, 'agent', api({ rows: [] }));
    expect(await screen.findByText('暂无下游结算数据')).toBeInTheDocument();
    const failing = { listDownline: vi.fn(async () => Promise.reject(new Error('scope missing'))) };
    render(
      <AgentRelationsPage view="agent" api={failing as unknown as MonetizationApi} apiBase="" scopes={[]} />,
    );
    expect(await screen.findByRole('alert')).toHaveTextContent('scope missing');
  });

  it('the relations table names payees and roles, under headers in the screen language', async () => {
    const answer = {
      rows: [
        {
          id: 'dl_1',
          payee_enterprise_id: 'ent_lumen',
          payee_name: 'Lumen Games',
          payee_role: 'merchant',
          network: 'admob',
          amount_local: '70',
          net: '70',
        },
        {
          id: 'dl_2',
          payee_enterprise_id: 'ent_north',
          payee_name: 'Northstar Agency',
          payee_role: 'agent',
          network: 'admob',
          own_override_amount: '10',
          net: '10',
        },
      ],
      query: {
        groupByList: ['payee_enterprise_id', 'payee_role', 'network'],
        metrics: ['amount_local', 'own_override_amount', 'net'],
      },
    };
    renderPage(AgentRelationsPage, 'agent', api(answer));
    const table = await screen.findByRole('table');
    const headers = [...table.querySelectorAll('th')].map((th) => th.textContent);
    expect(headers).toEqual(['收款方', '收款方角色', '广告源', '本币金额', '调整金额', '净额']);
    const cells = [...table.querySelectorAll('tbody tr:not([data-report-spacer])')].map((tr) =>
      [...tr.querySelectorAll('td')].slice(0, 2).map((td) => td.textContent),
    );
    expect(cells).toEqual([
      ['Lumen Games', '商户'],
      ['Northstar Agency', '代理'],
    ]);
  });

  it.each([
    ['downline', DownlinePage],
    ['commission rules', CommissionRulesPage],
  ] as const)('the %s split names the days its amounts cover', async (_page, Page) => {
    const answer = { rows, query: { dateRange: { from: '2026-11-15', to: '2026-12-14' } } };
    renderPage(Page, 'platform', api(answer));
    const period = await waitFor(() => {
      const line = document.querySelector('[data-share-period]');
      expect(line).not.toBeNull();
      return line;
    });
    expect(period).toHaveTextContent('2026年11月15日 – 2026年12月14日');
  });

  it('commission rules hide the margin from an agent', async () => {
    render(<CommissionRulesPage view="agent" api={api({ rows })} apiBase="" scopes={[]} />);
    expect(await screen.findAllByText('不显示')).toHaveLength(2);
    expect(screen.queryByText('Gross')).toBeNull();
  });
});

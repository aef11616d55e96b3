import { screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { renderPage } from '../../test/consolePage';
import type { MonetizationApi } from '../api/monetizationApi';
import ReconcilePage from './ReconcilePage';

describe('reconcile page', () => {
  it.each([
    [
      'a window the server names',
      { from: '2026-11-15', to: '2026-12-14' },
      '2026年11月15日 – 2026年12月14日',
    ],
    ['no window', undefined, null],
  ])('with %s, says which days its sums cover', async (_case, dateRange, text) => {
    const answer = {
      rows: [{ network: 'admob', fee_received: '10', fee_received_real: '9.5', rate_real: '95' }],
      query: { groupByList: ['network'], metrics: ['fee_received'], ...(dateRange ? { dateRange } : {}) },
    };
    const api = { queryReport: vi.fn(async () => answer) } as unknown as MonetizationApi;
    renderPage(ReconcilePage, 'merchant', api);
    await waitFor(() => expect(screen.getByText('admob')).toBeInTheDocument());
    const period = document.querySelector('[data-reconcile-period]');
    if (text === null) expect(period).toBeNull();
    else expect(period).toHaveTextContent(text);
  });
});

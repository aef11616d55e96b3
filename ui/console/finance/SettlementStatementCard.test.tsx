import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { LANGUAGE_STORAGE_KEY } from '../../app/i18n/language';
import { SettlementStatementCard } from './SettlementStatementCard';
import { buildStatement, type SettlementStatement } from './settlementModel';

const STATEMENT: SettlementStatement = {
  id: 'st_1',
  period: { from: '2026-11-15', to: '2026-12-14' },
  currency: 'USD',
  totals: { net: 1234.5 },
  lineItems: [
    { key: 'a', label: 'Lumen Games · admob', amount: 1000, currency: 'USD', description: 'paid' },
    { key: 'b', label: 'Lumen Games · meta', amount: 234.5, currency: 'USD', description: 'on_hold' },
  ],
  lineCount: 2,
  issuedAt: '2026-12-14',
};

afterEach(() => {
  cleanup();
  localStorage.removeItem(LANGUAGE_STORAGE_KEY);
});

describe('the settlement statement card', () => {
  it.each([
    ['zh-CN', '2026年12月14日', '已付款', 'Settlement 2026年11月15日 – 2026年12月14日'],
    ['en-US', 'Dec 14, 2026', 'Paid', 'Settlement Nov 15, 2026 – Dec 14, 2026'],
  ])(
    'in %s: the period, issue date and pay states in the UI language, amounts in cents',
    (language, date, paid, title) => {
      localStorage.setItem(LANGUAGE_STORAGE_KEY, language);
      render(<SettlementStatementCard statement={{ ...STATEMENT, issuedAt: '2026-12-14' }} />);
      expect(document.querySelector('[data-statement-period]')).toHaveTextContent(title);
      expect(screen.getAllByText(date)[0]).toHaveAttribute('translate', 'no');
      expect(screen.getByText(paid)).toHaveAttribute('translate', 'no');
      // A pay state the vocabulary does not know is shown as it came, never translated.
      expect(screen.getByText('on_hold')).toHaveAttribute('translate', 'no');
      expect(document.querySelector('[data-statement-total]')).toHaveTextContent('$1,234.50');
      expect(document.querySelector('[data-statement-line="a"]')).toHaveTextContent('$1,000.00');
    },
  );

  // The server gives the 30-day statement no status and here no issue day: the card claims neither.
  it.each(['zh-CN', 'en-US'])('in %s names no status or day the server does not give', (language) => {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, language);
    const rows = [
      { id: 'dl_1', currency: 'USD', payee_name: 'Lumen Games', amount_local: '5', pay_status: 'paid' },
    ];
    render(<SettlementStatementCard statement={buildStatement(rows)} />);
    for (const word of ['草稿', '已出账', 'Draft', 'Issued', 'open', '1970'])
      expect(document.body.textContent).not.toContain(word);
    expect(document.querySelector('[data-statement-issued]')).toBeNull();
  });
});

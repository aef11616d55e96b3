import { describe, expect, it } from 'vitest';
import type { PayeeBalance, ReportRow, Withdrawal } from '../api/types';
import { amountUnits, parseDecimal } from './decimal';
import { formatMoneyFigure } from '../../app/blocks/moneyFigure';
import {
  buildStatement,
  emptyStatement,
  reconcileQuery,
  statementRows,
  visibleLines,
} from './settlementModel';
import {
  ADVERTISER_REFUSAL,
  AMOUNT_EXCEEDS,
  AMOUNT_PRECISION,
  balanceSummary,
  checkAmount,
  confirmationFor,
  canRequestWithdrawal,
  missingPayoutSettings,
  missingSettingsText,
  payoutFieldLabel,
  storedPayoutSettings,
  withPayoutSettings,
  EMPTY_PAYOUT_SETTINGS,
  withdrawalMetrics,
  withdrawalReadiness,
  requestProblems,
  withdrawalRequestBody,
  withdrawalRowActions,
  withdrawalStrip,
  type ApprovalState,
} from './withdrawalModel';

describe('decimal text', () => {
  it.each([
    ['12', { ok: true, text: '12', units: 12_000_000n }],
    ['  0012.50 ', { ok: true, text: '12.50', units: 12_500_000n }],
    ['.25', { ok: true, text: '0.25', units: 250_000n }],
    ['0.000001', { ok: true, text: '0.000001', units: 1n }],
    ['0.0000001', { ok: false, reason: 'precision' }],
    ['', { ok: false, reason: 'empty' }],
    ['1e3', { ok: false, reason: 'format' }],
    ['-5', { ok: false, reason: 'format' }],
    ['1,000', { ok: false, reason: 'format' }],
    ['12.', { ok: false, reason: 'format' }],
    ['0x10', { ok: false, reason: 'format' }],
  ])('parseDecimal(%j)', (input, expected) => {
    expect(parseDecimal(input)).toEqual(expected);
  });

  it.each([
    ['3315.400000', 3_315_400_000n],
    [0.1, 100_000n],
    ['0.0000005', 1n],
    ['-2.5', -2_500_000n],
    ['abc', null],
    [undefined, null],
  ])('amountUnits(%j)', (value, units) => {
    expect(amountUnits(value)).toBe(units);
  });
});

const balance = (available: string, currency = 'USD'): PayeeBalance => ({
  currency,
  availableAmount: available,
  pendingAmount: '800.000000',
  withdrawnTotal: '12000.000000',
});

describe('balance summary and readiness', () => {
  it('reads the first balance row, camel or snake case', () => {
    expect(
      balanceSummary([{ currency: 'HKD', available_amount: '10.5', pending_amount: 2 }, balance('99')]),
    ).toEqual({
      currency: 'HKD',
      available: 10.5,
      pending: 2,
      withdrawnTotal: 0,
      availableUnits: 10_500_000n,
    });
  });

  it('with no balance rows is USD with nothing available', () => {
    const summary = balanceSummary([]);
    expect(summary).toMatchObject({ currency: 'USD', available: 0, pending: 0, withdrawnTotal: 0 });
    expect(withdrawalReadiness(summary)).toEqual({ canRequest: false, label: 'No available balance' });
    expect(withdrawalMetrics(summary, [])[0]).toMatchObject({ value: '0.00', hint: 'USD', tone: 'warning' });
  });

  it.each<[ApprovalState | undefined, string, boolean, string]>([
    ['pending', '100', false, 'Approval pending'],
    ['approved', '100', false, 'Approved'],
    ['rejected', '0', true, 'Rejected'],
    ['idle', '0', false, 'No available balance'],
    [undefined, '-3', false, 'No available balance'],
    ['idle', '0.000001', true, 'Ready'],
  ])('state %s with %s available → %s', (state, available, canRequest, label) => {
    expect(withdrawalReadiness(balanceSummary([balance(available)]), state)).toEqual({ canRequest, label });
  });
});

describe('the requested amount', () => {
  const summary = balanceSummary([balance('3315.400000')]);
  const ready = withdrawalReadiness(summary);
  it.each([
    ['', false, false, '', undefined],
    ['3315.4', true, false, '', '3315.4'],
    ['3315.400000', true, false, '', '3315.400000'],
    ['3315.41', false, true, AMOUNT_EXCEEDS, undefined],
    ['3315.400001', false, true, AMOUNT_EXCEEDS, undefined],
    ['0', false, true, '', undefined],
    ['0.000000', false, true, '', undefined],
    ['12.1234567', false, true, AMOUNT_PRECISION, undefined],
    ['abc', false, true, '', undefined],
    [' 0100.5 ', true, false, '', '100.5'],
  ])('%j → submit %s, invalid %s, message %j', (text, canSubmit, invalid, message, amount) => {
    expect(checkAmount(text, summary, ready)).toEqual({
      canSubmit,
      invalid,
      message,
      ...(amount ? { amount } : {}),
    });
    // The request dialog holds submit back on the same check, saying what it says.
    expect(requestProblems({ amount: text, note: '' }, summary, ready)).toEqual(
      canSubmit ? [] : [{ field: 'amount', message }],
    );
  });

  it('cannot be submitted while the readiness forbids it, even within the balance', () => {
    const pending = withdrawalReadiness(summary, 'pending');
    expect(checkAmount('10', summary, pending).canSubmit).toBe(false);
    expect(requestProblems({ amount: '10', note: '' }, summary, pending)).toHaveLength(1);
  });

  it.each([
    ['agent', { ok: true, body: { amount: '12.5', currency: 'HKD', payeeRole: 'agent' } }],
    ['merchant', { ok: true, body: { amount: '12.5', currency: 'HKD', payeeRole: 'merchant' } }],
    ['advertiser', { ok: false, error: ADVERTISER_REFUSAL }],
  ] as const)('the %s view asks for %j', (view, result) => {
    expect(withdrawalRequestBody(view, '12.5', 'HKD')).toEqual(result);
  });

  it.each([
    ['  March payout ', { note: 'March payout' }],
    ['   ', {}],
    [undefined, {}],
  ])('the typed note %j is sent as %j', (note, extra) => {
    expect(withdrawalRequestBody('merchant', '1', 'USD', note)).toEqual({
      ok: true,
      body: { amount: '1', currency: 'USD', payeeRole: 'merchant', ...extra },
    });
  });

  it.each([
    ['platform', false],
    ['agent', true],
    ['merchant', true],
    ['advertiser', false],
  ] as const)('the %s view offers a request: %s', (view, offered) => {
    expect(canRequestWithdrawal(view)).toBe(offered);
  });
});

describe('withdrawal rows', () => {
  it.each([
    ['requested', 'platform', 'actions', '创建审批', ['通过', '拒绝', '取消']],
    ['approved', 'platform', 'actions', '付款', ['取消']],
    ['paid', 'platform', 'done', undefined, undefined],
    ['rejected', 'platform', 'closed', undefined, undefined],
    ['cancelled', 'platform', 'closed', undefined, undefined],
    ['failed', 'platform', 'closed', undefined, undefined],
    ['on_hold', 'platform', 'review', undefined, undefined],
    [undefined, 'platform', 'review', undefined, undefined],
    ['requested', 'agent', 'readOnly', undefined, undefined],
    ['approved', 'merchant', 'readOnly', undefined, undefined],
  ] as const)('%s for %s → %s', (status, view, kind, primary, menu) => {
    const actions = withdrawalRowActions(status, view);
    expect(actions.kind).toBe(kind);
    if (actions.kind === 'actions') {
      expect(actions.primary.label).toBe(primary);
      expect(actions.menu.map((a) => a.label)).toEqual(menu);
    }
  });

  it('sends the decision each menu entry names, and asks first for every decision', () => {
    const requested = withdrawalRowActions('requested', 'platform');
    const approved = withdrawalRowActions('approved', 'platform');
    if (requested.kind !== 'actions' || approved.kind !== 'actions') throw new Error('expected actions');
    expect(requested.primary).toMatchObject({ operation: { kind: 'approval' } });
    expect(requested.primary.confirm).toBeUndefined();
    expect(requested.menu.map((a) => [a.operation, Boolean(a.confirm), Boolean(a.danger)])).toEqual([
      [{ kind: 'decision', status: 'approved' }, true, false],
      [{ kind: 'decision', status: 'rejected' }, true, true],
      [{ kind: 'decision', status: 'cancelled' }, true, false],
    ]);
    expect(approved.primary).toMatchObject({ operation: { kind: 'pay' }, confirm: true });
  });

  it('the pay confirmation says what happens and names the payee', () => {
    const approved = withdrawalRowActions('approved', 'platform');
    if (approved.kind !== 'actions') throw new Error('expected actions');
    const w: Withdrawal = {
      id: 'wd_1003',
      amount: '1320.005000',
      currency: 'HKD',
      payeeEnterpriseId: 'ent_bluewave',
    };
    expect(confirmationFor(approved.primary, w)).toEqual({
      title: '确认付款',
      message: '标记付款后，这笔提现按已付给收款方记账，不能撤销。',
      payee: 'ent_bluewave',
      button: '确认付款',
      asksReason: false,
    });
  });

  it.each([
    ['通过', 'approved', false],
    ['拒绝', 'rejected', true],
    ['取消', 'cancelled', false],
  ] as const)('%s confirms naming the payee; a reason: %s', (label, status, reason) => {
    const requested = withdrawalRowActions('requested', 'platform');
    if (requested.kind !== 'actions') throw new Error('expected actions');
    const action = requested.menu.find((a) => a.label === label)!;
    expect(action.operation).toEqual({ kind: 'decision', status });
    const w: Withdrawal = {
      amount: '0.004200',
      currency: 'USD',
      payeeEnterpriseId: 'ent_lumen',
      payeeName: 'Lumen Games',
    };
    expect(confirmationFor(action, w)).toMatchObject({
      payee: 'Lumen Games',
      asksReason: reason,
    });
  });

  const SETTINGS = {
    submitterEmployeeId: 'emp_1',
    approverEmployeeId: 'emp_2',
    connectedAccountId: 'acct_1',
  };
  it.each([
    [{ kind: 'approval' }, { ...SETTINGS, approverEmployeeId: ' ' }, ['审批人']],
    [{ kind: 'approval' }, { ...SETTINGS, connectedAccountId: '' }, []],
    [{ kind: 'pay' }, { ...SETTINGS, connectedAccountId: '' }, ['付款账户']],
    [{ kind: 'pay' }, { submitterEmployeeId: '', approverEmployeeId: '', connectedAccountId: 'a' }, []],
    [
      { kind: 'approval' },
      { submitterEmployeeId: '', approverEmployeeId: '', connectedAccountId: '' },
      ['提交人', '审批人'],
    ],
    [
      { kind: 'decision', status: 'rejected' },
      { submitterEmployeeId: '', approverEmployeeId: '', connectedAccountId: '' },
      [],
    ],
  ] as const)('%j with %j lacks %j', (operation, settings, missing) => {
    const keys = missingPayoutSettings(operation, settings);
    expect(keys.map((key) => payoutFieldLabel(key, 'zh-CN'))).toEqual(missing);
  });

  it('says what is missing in the UI language', () => {
    const keys = ['submitterEmployeeId', 'connectedAccountId'] as const;
    expect(missingSettingsText(keys, 'zh-CN')).toBe('请先填写平台付款设置：提交人、付款账户');
    expect(missingSettingsText(keys, 'en-US')).toBe(
      'Fill in the payout settings first: Submitter, Payout account',
    );
  });

  it('keeps payout settings per user; anything unreadable is no settings', () => {
    const one = withPayoutSettings(null, 'user-a', SETTINGS);
    const two = withPayoutSettings(one, 'user-b', { ...SETTINGS, connectedAccountId: 'acct_b' });
    expect(storedPayoutSettings(two, 'user-a')).toEqual(SETTINGS);
    expect(storedPayoutSettings(two, 'user-b').connectedAccountId).toBe('acct_b');
    expect(storedPayoutSettings(two, 'user-c')).toEqual(EMPTY_PAYOUT_SETTINGS);
    for (const raw of ['{', '[]', '"x"', JSON.stringify({ 'user-a': { submitterEmployeeId: 5 } })])
      expect(storedPayoutSettings(raw, 'user-a').submitterEmployeeId).toBe('');
    expect(JSON.parse(withPayoutSettings('{', 'user-a', SETTINGS))).toEqual({ 'user-a': SETTINGS });
  });

  it('counts every listed withdrawal while the figures count approved and paid', () => {
    const list: Withdrawal[] = Array.from({ length: 20 }, (_, i) => ({
      id: `wd_${i}`,
      status: i < 3 ? 'approved' : i < 4 ? 'paid' : 'requested',
    }));
    const metrics = withdrawalMetrics(balanceSummary([balance('5')]), list);
    expect(metrics.map((m) => [m.label, m.value, m.tone])).toEqual([
      ['可提现', '5.00', 'good'],
      ['待确认', '800.00', undefined],
      ['申请数', '20', undefined],
      ['已通过', '3', 'warning'],
      ['已付款', '1', undefined],
    ]);
    // The platform reads payees' balances only: none of them is shown as its own.
    expect(
      withdrawalMetrics(balanceSummary([balance('5')]), list, 'platform').map((m) => [m.label, m.value]),
    ).toEqual([
      ['待处理', '16'],
      ['已通过', '3'],
      ['已付款', '1'],
      ['申请数', '20'],
    ]);
  });
});

const row = (extra: ReportRow): ReportRow => ({ currency: 'USD', ...extra });

describe('settlement statement', () => {
  it('without rows is one Net line of 0, with no issue day and no status', () => {
    expect(buildStatement([])).toEqual(emptyStatement());
    expect(emptyStatement()).toMatchObject({
      period: null,
      totals: { net: 0 },
      lineItems: [{ key: 'net', label: 'Net', amount: 0, currency: 'USD' }],
      issuedAt: null,
    });
    expect(emptyStatement()).not.toHaveProperty('status');
    expect(formatMoneyFigure(emptyStatement().totals.net, 'USD')).toBe('$0.00');
  });

  // The rows are summed over the server's window (the last 30 days), which spans two months: the month
  // of the rows' report date is not the statement's period.
  it.each([
    [
      { from: '2026-11-15', to: '2026-12-14' },
      { from: '2026-11-15', to: '2026-12-14' },
    ],
    [{ from: '2026-11-15', to: undefined }, null],
    [{ from: ' ', to: '2026-12-14' }, null],
    [{}, null],
  ])('the period of window %j is %j', (window, period) => {
    const rows = [row({ report_date: '2026-12-14', issued_date: '2026-12-15' })];
    expect(buildStatement(rows, window).period).toEqual(period);
  });

  // The server gives the statement no status (only each line's pay_status) and names its issue day.
  it.each([
    [{ issued_date: '2026-12-15' }, '2026-12-15'],
    [{ issued_date: ' ' }, null],
    [{}, null],
  ])('of rows %j says no status and the issue day %j', (extra, issuedAt) => {
    const statement = buildStatement([row({ pay_status: 'pending', ...extra })]);
    expect(statement).not.toHaveProperty('status');
    expect(statement.issuedAt).toBe(issuedAt);
  });

  it('lists eight lines while the total sums every row', () => {
    const rows = Array.from({ length: 10 }, (_, i) =>
      row({ id: `dl_${i}`, payee_role: 'merchant', payee_enterprise_id: `ent_${i}`, amount_local: '1.5' }),
    );
    const statement = buildStatement(rows);
    expect(statement.lineItems).toHaveLength(8);
    expect(statement.lineCount).toBe(10);
    expect(statement.totals.net).toBe(15);
    expect(statement).toMatchObject({ id: 'dl_0' });
  });

  it('reads each line amount from amount_local, then the override, then 0', () => {
    const statement = buildStatement([
      row({
        payee_role: 'merchant',
        source_enterprise_id: 'ent_a',
        amount_local: '10',
        pay_status: 'pending',
      }),
      row({ payee_role: 'agent', payee_enterprise_id: 'ent_b', own_override_amount: '2.5' }),
      row({ currency: 'EUR' }),
    ]);
    expect(statement.lineItems).toEqual([
      {
        key: 'merchant',
        label: 'ent_a',
        payee: 'ent_a',
        amount: 10,
        currency: 'USD',
        description: 'pending',
      },
      { key: 'agent', label: 'ent_b', payee: 'ent_b', amount: 2.5, currency: 'USD', description: '' },
      { key: 'net', label: 'Settlement 3', amount: 0, currency: 'USD', description: '' },
    ]);
    expect(statement.totals.net).toBe(12.5);
  });

  // The server's answer to a merchant: its own lines, each with its role word. Keeping only "net"
  // lines left the merchant a statement of nothing but "Total".
  const ownAndOthers = [
    row({
      payee_role: 'merchant',
      payee_enterprise_id: 'ent_lumen',
      payee_name: 'Lumen Games',
      network: 'admob',
      amount_local: '3',
    }),
    row({
      payee_role: 'merchant',
      payee_enterprise_id: 'ent_lumen',
      payee_name: 'Lumen Games',
      network: 'meta',
      amount_local: '2',
    }),
    row({
      payee_role: 'agent',
      payee_enterprise_id: 'ent_north',
      network: 'admob',
      own_override_amount: '1',
    }),
  ];
  it.each([
    ['merchant', 'ent_lumen', ['Lumen Games · admob', 'Lumen Games · meta'], 5],
    ['agent', 'ent_north', ['Lumen Games · admob', 'Lumen Games · meta', 'ent_north · admob'], 6],
    ['platform', 'ent_orvane', ['Lumen Games · admob', 'Lumen Games · meta', 'ent_north · admob'], 6],
  ] as const)('%s (%s) sees lines %j totalling %s', (view, self, labels, total) => {
    const statement = buildStatement(statementRows(ownAndOthers, view, self));
    expect(visibleLines(statement).map((l) => l.label)).toEqual(labels);
    expect(statement.totals.net).toBe(total);
  });
});

describe('reconciliation query', () => {
  const now = new Date('2026-03-31T12:00:00Z');
  it.each([
    ['platform', ['gross_revenue', 'fee_received', 'fee_received_real', 'rate_real', 'platform_margin']],
    ['merchant', ['fee_received', 'fee_received_real', 'rate_real']],
  ] as const)('%s compares the estimate with what was settled: %j', (view, metrics) => {
    expect(reconcileQuery(view, now)).toEqual({
      groupByList: ['network'],
      metrics,
      dateRange: { from: '2026-03-02', to: '2026-03-31' },
      revenueBasis: 'estimated',
      limit: 20,
    });
  });
});

describe('withdrawal strip', () => {
  // Each item's status and tone are one state: an advertiser cannot request, only the platform works the queue.
  it.each([
    [
      'advertiser',
      [
        ['不可用', 'warning'],
        ['只读', 'neutral'],
        ['需确认', 'warning'],
      ],
    ],
    [
      'platform',
      [
        ['可申请', 'good'],
        ['平台处理', 'good'],
        ['需确认', 'warning'],
      ],
    ],
    [
      'merchant',
      [
        ['可申请', 'good'],
        ['只读', 'neutral'],
        ['需确认', 'warning'],
      ],
    ],
  ] as const)('%s', (view, states) => {
    expect(withdrawalStrip(view).map((item) => [item.status, item.tone])).toEqual(states);
  });
});

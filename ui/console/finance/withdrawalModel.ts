// Everything the withdrawal page decides: the balance summary, whether and how much a payee may
// request, the request body, the figures, and what the platform may do with each withdrawal.
import type { RoleView } from '../../app/access/access';
import { fixedDecimals, formatValue, stripItems, type MetricItem, type StripItem } from '../../app/blocks';
import { normalizePayeeBalance } from '../api/normalize';
import type { PayeeBalance, Withdrawal, WithdrawalDecision, WithdrawalRequestInput } from '../api/types';
import type { FieldProblem } from '../shared/formModel';
import { amountUnits, parseDecimal } from './decimal';

export const WITHDRAWAL_ACTION_FALLBACK = '提现操作失败';
export const REQUEST_FAILED_FALLBACK = 'Withdrawal request failed';
export const REQUEST_STATUS = '正在提交提现申请';
export const ADVERTISER_REFUSAL = '投放视角不可申请提现';

export interface BalanceSummary {
  currency: string;
  available: number;
  pending: number;
  withdrawnTotal: number;
  /** The available amount exactly as the server sent it, in micro units, for the request check. */
  availableUnits: bigint;
}

export function balanceSummary(balances: readonly PayeeBalance[]): BalanceSummary {
  const first = balances[0];
  if (!first) return { currency: 'USD', available: 0, pending: 0, withdrawnTotal: 0, availableUnits: 0n };
  const figures = normalizePayeeBalance(first);
  const raw = first.availableAmount ?? first.available_amount;
  return {
    currency: figures.currency || 'USD',
    available: figures.available,
    pending: figures.pending,
    withdrawnTotal: figures.withdrawnTotal,
    availableUnits: amountUnits(raw) ?? 0n,
  };
}

export type ApprovalState = 'idle' | 'pending' | 'approved' | 'rejected';

export interface Readiness {
  canRequest: boolean;
  label: string;
}

export function withdrawalReadiness(
  balance: BalanceSummary,
  approvalState: ApprovalState = 'idle',
): Readiness {
  switch (approvalState) {
    case 'pending':
      return { canRequest: false, label: 'Approval pending' };
    case 'approved':
      return { canRequest: false, label: 'Approved' };
    case 'rejected':
      return { canRequest: true, label: 'Rejected' };
    default:
      return balance.availableUnits <= 0n
        ? { canRequest: false, label: 'No available balance' }
        : { canRequest: true, label: 'Ready' };
  }
}

export const AMOUNT_EXCEEDS = 'Amount exceeds available balance';
export const AMOUNT_PRECISION = 'Amount allows at most 6 decimal places';

export interface AmountCheck {
  canSubmit: boolean;
  /** The field shows as invalid: non-empty and not submittable. */
  invalid: boolean;
  message: string;
  /** The amount as the decimal text to send, when it can be submitted. */
  amount?: string;
}

/** Checks the typed amount against the readiness and the available balance, on the decimal text. */
export function checkAmount(text: string, balance: BalanceSummary, readiness: Readiness): AmountCheck {
  const parsed = parseDecimal(text);
  if (!parsed.ok) {
    const invalid = parsed.reason !== 'empty';
    return { canSubmit: false, invalid, message: parsed.reason === 'precision' ? AMOUNT_PRECISION : '' };
  }
  if (parsed.units > balance.availableUnits)
    return { canSubmit: false, invalid: true, message: AMOUNT_EXCEEDS };
  if (!readiness.canRequest || parsed.units <= 0n) return { canSubmit: false, invalid: true, message: '' };
  return { canSubmit: true, invalid: false, message: '', amount: parsed.text };
}

export interface WithdrawalRequest {
  amount: string;
  note: string;
}

/**
 * What holds a request back while it is typed: the amount's problem, or one without a message
 * (nothing typed yet, a zero, a balance not ready) that only keeps submit disabled.
 */
export function requestProblems(
  form: WithdrawalRequest,
  balance: BalanceSummary,
  readiness: Readiness,
): FieldProblem<'amount'>[] {
  const check = checkAmount(form.amount, balance, readiness);
  return check.canSubmit ? [] : [{ field: 'amount', message: check.message }];
}

export type RequestBodyResult = { ok: true; body: WithdrawalRequestInput } | { ok: false; error: string };

export function withdrawalRequestBody(
  view: RoleView,
  amount: string,
  currency: string,
  note?: string,
): RequestBodyResult {
  if (view === 'advertiser') return { ok: false, error: ADVERTISER_REFUSAL };
  const kept = note?.trim();
  return { ok: true, body: { amount, currency, payeeRole: view, ...(kept ? { note: kept } : {}) } };
}

/**
 * Only payees request withdrawals: the platform pays them and holds no balance of its own here (the
 * server refuses its requests), and an advertiser's wallet is not paid out.
 */
export function canRequestWithdrawal(view: RoleView): boolean {
  return view === 'agent' || view === 'merchant';
}

export function withdrawalStrip(view: RoleView): StripItem[] {
  const advertiser = view === 'advertiser';
  const platform = view === 'platform';
  return stripItems(
    [
      '申请信息',
      advertiser ? ['不可用', 'warning'] : ['可申请', 'good'],
      '申请前先确认可提现余额、收款对象和提现金额。',
    ],
    [
      '审批处理',
      platform ? ['平台处理', 'good'] : ['只读', 'neutral'],
      '审批、拒绝和取消操作都保留在提现记录旁边。',
    ],
    ['付款操作', ['需确认', 'warning'], '付款账户和付款动作与申请信息分开，避免误操作。'],
  );
}

export function withdrawalMetrics(
  balance: BalanceSummary,
  withdrawals: readonly Withdrawal[],
  view: RoleView = 'merchant',
): MetricItem[] {
  const approved = withdrawals.filter((w) => w.status === 'approved').length;
  const paid = withdrawals.filter((w) => w.status === 'paid').length;
  // The platform works the payees' queue; the balances it may read are theirs, never its own.
  if (view === 'platform') {
    const requested = withdrawals.filter((w) => w.status === 'requested').length;
    return [
      {
        label: '待处理',
        value: String(requested),
        hint: '待审批',
        tone: requested > 0 ? 'warning' : 'neutral',
      },
      {
        label: '已通过',
        value: String(approved),
        hint: '待付款',
        tone: approved > 0 ? 'warning' : 'neutral',
      },
      { label: '已付款', value: String(paid), hint: '已完成转账' },
      { label: '申请数', value: String(withdrawals.length), hint: '最近申请' },
    ];
  }
  return [
    {
      label: '可提现',
      value: fixedDecimals(balance.available),
      hint: balance.currency,
      tone: balance.available > 0 ? 'good' : 'warning',
    },
    { label: '待确认', value: fixedDecimals(balance.pending), hint: '暂不可提现' },
    { label: '申请数', value: String(withdrawals.length), hint: '最近申请' },
    { label: '已通过', value: String(approved), hint: '待付款', tone: approved > 0 ? 'warning' : 'neutral' },
    { label: '已付款', value: String(paid), hint: '已完成转账' },
  ];
}

export type RowOperation =
  { kind: 'approval' } | { kind: 'decision'; status: WithdrawalDecision } | { kind: 'pay' };

export interface RowAction {
  label: string;
  operation: RowOperation;
  danger?: boolean;
  /** Irreversible money actions ask first, naming the amount, currency and payee. */
  confirm?: boolean;
}

export type RowActions =
  | { kind: 'readOnly' }
  | { kind: 'actions'; primary: RowAction; menu: RowAction[] }
  | { kind: 'done' }
  | { kind: 'closed' }
  | { kind: 'review' };

const APPROVE: RowAction = {
  label: '通过',
  operation: { kind: 'decision', status: 'approved' },
  confirm: true,
};
const REJECT: RowAction = {
  label: '拒绝',
  operation: { kind: 'decision', status: 'rejected' },
  danger: true,
  confirm: true,
};
const CANCEL: RowAction = {
  label: '取消',
  operation: { kind: 'decision', status: 'cancelled' },
  confirm: true,
};

/** What a row offers: only the platform acts, and only on requested and approved withdrawals. */
export function withdrawalRowActions(status: unknown, view: RoleView): RowActions {
  if (view !== 'platform') return { kind: 'readOnly' };
  switch (status) {
    case 'requested':
      return {
        kind: 'actions',
        primary: { label: '创建审批', operation: { kind: 'approval' } },
        menu: [APPROVE, REJECT, CANCEL],
      };
    case 'approved':
      return {
        kind: 'actions',
        primary: { label: '付款', operation: { kind: 'pay' }, confirm: true },
        menu: [CANCEL],
      };
    case 'paid':
      return { kind: 'done' };
    case 'rejected':
    case 'cancelled':
    case 'failed':
      return { kind: 'closed' };
    default:
      return { kind: 'review' };
  }
}

export function operationStatusText(operation: RowOperation): string {
  switch (operation.kind) {
    case 'approval':
      return '正在创建审批';
    case 'decision':
      return '正在更新审批结果';
    case 'pay':
      return '正在标记付款';
  }
}

/** The payout settings, with the labels the settings dialog gives them in each UI language. */
export const PAYOUT_FIELDS: readonly [keyof PayoutSettings, zh: string, en: string][] = [
  ['submitterEmployeeId', '提交人', 'Submitter'],
  ['approverEmployeeId', '审批人', 'Approver'],
  ['connectedAccountId', '付款账户', 'Payout account'],
];

function settingsOf(operation: RowOperation): readonly (keyof PayoutSettings)[] {
  if (operation.kind === 'approval') return ['submitterEmployeeId', 'approverEmployeeId'];
  if (operation.kind === 'pay') return ['connectedAccountId'];
  return [];
}

/** The payout settings an operation needs and does not have; empty when it may be sent. */
export function missingPayoutSettings(
  operation: RowOperation,
  settings: PayoutSettings,
): (keyof PayoutSettings)[] {
  const needed = settingsOf(operation);
  return PAYOUT_FIELDS.filter(([key]) => needed.includes(key) && settings[key].trim() === '').map(
    ([key]) => key,
  );
}

export function payoutFieldLabel(key: keyof PayoutSettings, language: string): string {
  const field = PAYOUT_FIELDS.find(([k]) => k === key)!;
  return language === 'en-US' ? field[2] : field[1];
}

export function missingSettingsText(keys: readonly (keyof PayoutSettings)[], language: string): string {
  const labels = keys.map((key) => payoutFieldLabel(key, language));
  return language === 'en-US'
    ? `Fill in the payout settings first: ${labels.join(', ')}`
    : `请先填写平台付款设置：${labels.join('、')}`;
}

/**
 * Payout settings are kept per user on this device: one JSON record keyed by the user. Anything that
 * is not such a record reads as no settings.
 */
export function storedPayoutSettings(raw: string | null, user: string): PayoutSettings {
  try {
    const all: unknown = raw ? JSON.parse(raw) : null;
    const mine = all && typeof all === 'object' ? (all as Record<string, unknown>)[user] : undefined;
    if (!mine || typeof mine !== 'object') return EMPTY_PAYOUT_SETTINGS;
    const text = (key: keyof PayoutSettings) => {
      const value = (mine as Record<string, unknown>)[key];
      return typeof value === 'string' ? value : '';
    };
    return {
      submitterEmployeeId: text('submitterEmployeeId'),
      approverEmployeeId: text('approverEmployeeId'),
      connectedAccountId: text('connectedAccountId'),
    };
  } catch {
    return EMPTY_PAYOUT_SETTINGS;
  }
}

/** The stored record with this user's settings replaced (other users' kept). */
export function withPayoutSettings(raw: string | null, user: string, settings: PayoutSettings): string {
  let all: Record<string, unknown> = {};
  try {
    const parsed: unknown = raw ? JSON.parse(raw) : null;
    if (parsed && typeof parsed === 'object' && !Array.isArray(parsed))
      all = parsed as Record<string, unknown>;
  } catch {
    all = {};
  }
  return JSON.stringify({ ...all, [user]: settings });
}

export interface PayoutSettings {
  submitterEmployeeId: string;
  approverEmployeeId: string;
  connectedAccountId: string;
}

export const EMPTY_PAYOUT_SETTINGS: PayoutSettings = {
  submitterEmployeeId: '',
  approverEmployeeId: '',
  connectedAccountId: '',
};

/** Who is paid, as a person reads it: the payee's name, else its id. */
export function payeeText(withdrawal: Withdrawal): string {
  const name = withdrawal.payeeName;
  return typeof name === 'string' && name.trim() !== '' ? name : formatValue(withdrawal.payeeEnterpriseId);
}

export interface Confirmation {
  title: string;
  /** What will happen, in a sentence. */
  message: string;
  payee: string;
  button: string;
  /** A rejection may say why; the reason goes to the payee with the decision. */
  asksReason: boolean;
}

const MESSAGES: Readonly<Record<string, readonly [zh: string, en: string]>> = {
  pay: [
    '标记付款后，这笔提现按已付给收款方记账，不能撤销。',
    'Once marked paid, the withdrawal is booked as paid to the payee; this cannot be undone.',
  ],
  approved: ['通过后，这笔提现进入待付款。', 'Once approved, the withdrawal waits for payment.'],
  rejected: [
    '拒绝后，金额退回收款方的可提现余额，此申请不能再处理。',
    "Once rejected, the amount returns to the payee's available balance and the request is closed.",
  ],
  cancelled: [
    '取消后，金额退回收款方的可提现余额，此申请不能再处理。',
    "Once cancelled, the amount returns to the payee's available balance and the request is closed.",
  ],
};

function messageOf(operation: RowOperation, language: string): string {
  const key = operation.kind === 'decision' ? operation.status : operation.kind;
  const texts = MESSAGES[key];
  return texts ? texts[language === 'en-US' ? 1 : 0] : '';
}

/** The question a row action asks before anything is sent (the amount is shown exactly beside it). */
export function confirmationFor(action: RowAction, withdrawal: Withdrawal, language = 'zh-CN'): Confirmation {
  return {
    title: `确认${action.label}`,
    message: messageOf(action.operation, language),
    payee: payeeText(withdrawal),
    button: `确认${action.label}`,
    asksReason: action.operation.kind === 'decision' && action.operation.status === 'rejected',
  };
}

// Everything the advertiser pages decide: form checks in the order the user reads them, request
// bodies, chip colours, the launch strip and figures. Amounts stay decimal strings throughout.
import {
  fixedDecimals,
  formatValue,
  numberOf,
  stripItems,
  type MetricItem,
  type StripItem,
} from '../../app/blocks';
import { campaignTotalSpend, normalizeAdvertiserBalance } from '../api/normalize';
import type {
  AdGroup,
  AdGroupInput,
  Advertiser,
  AdvertiserBalance,
  Campaign,
  CampaignSwitch,
  CampaignInput,
  CreativeInput,
  DirectAd,
  DirectAdInput,
  DirectFillInput,
  DirectSpendInput,
  RechargeInput,
} from '../api/types';
import type { RoleView } from '../../app/access/access';
import { AMOUNT_SCALE, parseDecimal } from '../finance/decimal';
import type { FieldProblem } from '../shared';

export const CAMPAIGN_FALLBACK = '广告活动操作失败';
export const LIST_ROWS = 12;
export const CREATIVE_ROWS = 16;

export interface CampaignState {
  campaignName: string;
  bid: string;
  dailyBudget: string;
  totalBudget: string;
  campaignId: string;
  adGroupName: string;
  adGroupBid: string;
  adGroupId: string;
  creativeId: string;
  landingUrl: string;
  adId: string;
  spend: string;
  adUnit: string;
  /** The advertiser a new campaign is for; the platform view chooses it, an advertiser is itself. */
  advertiserId: string;
}

export const INITIAL_CAMPAIGN_STATE: CampaignState = {
  campaignName: '',
  bid: '1.000000',
  dailyBudget: '',
  totalBudget: '',
  campaignId: '',
  adGroupName: '',
  adGroupBid: '',
  adGroupId: '',
  creativeId: '',
  landingUrl: '',
  adId: '',
  spend: '0.500000',
  adUnit: '',
  advertiserId: '',
};

/** A form's outcome: the errors in reading order, and the body when there are none. */
export type Checked<T> = { errors: string[]; body?: T };

function checked<T>(errors: string[], body: () => T): Checked<T> {
  return errors.length > 0 ? { errors } : { errors, body: body() };
}

/** A form's errors as the form dialog shows them: the first in its error box. */
export function formProblems(form: Checked<unknown>): FieldProblem<never>[] {
  return form.errors.map((message) => ({ message }));
}

/**
 * The amount error for a typed field, or none: it must read as a decimal above zero with at most
 * six fractional digits ("1e3" and "0x10" are not amounts a person types into a money field).
 */
export function amountError(label: string, input: string): string | undefined {
  const parsed = parseDecimal(input, AMOUNT_SCALE);
  if (parsed.ok) return parsed.units > 0n ? undefined : `${label} must be positive`;
  return parsed.reason === 'precision'
    ? `${label} allows at most 6 decimal places`
    : `${label} must be positive`;
}

function blank(value: string): boolean {
  return value.trim() === '';
}

function push(errors: string[], error: string | undefined): void {
  if (error) errors.push(error);
}

/**
 * The advertiser a platform write is for. The platform has no campaigns or wallets of its own, so it
 * must choose one; an advertiser always writes for itself and sends none.
 */
function advertiserOf(view: RoleView, advertiserId: string, errors: string[]): { advertiserId?: string } {
  if (view !== 'platform') return {};
  push(errors, blank(advertiserId) ? 'Advertiser is required' : undefined);
  return blank(advertiserId) ? {} : { advertiserId: advertiserId.trim() };
}

export function campaignForm(state: CampaignState, view: RoleView = 'advertiser'): Checked<CampaignInput> {
  const name = state.campaignName.trim() || 'New campaign';
  const errors: string[] = [];
  const owner = advertiserOf(view, state.advertiserId, errors);
  push(errors, name === '' ? 'Name is required' : undefined);
  push(errors, amountError('Bid', state.bid));
  if (!blank(state.dailyBudget)) push(errors, amountError('Daily budget', state.dailyBudget));
  if (!blank(state.totalBudget)) push(errors, amountError('Total budget', state.totalBudget));
  return checked(errors, () => ({
    name,
    bid: state.bid.trim(),
    status: 'draft',
    ...(blank(state.dailyBudget) ? {} : { dailyBudget: state.dailyBudget.trim() }),
    ...(blank(state.totalBudget) ? {} : { totalBudget: state.totalBudget.trim() }),
    ...owner,
  }));
}

export function adGroupForm(state: CampaignState): Checked<AdGroupInput> {
  const errors: string[] = [];
  const name = state.adGroupName.trim() || 'Default ad group';
  push(errors, blank(state.campaignId) ? 'Campaign is required' : undefined);
  push(errors, name === '' ? 'Name is required' : undefined);
  if (!blank(state.adGroupBid)) push(errors, amountError('Bid', state.adGroupBid));
  return checked(errors, () => ({
    campaignId: state.campaignId.trim(),
    name,
    ...(blank(state.adGroupBid) ? {} : { bid: state.adGroupBid.trim() }),
    status: 'active',
  }));
}

export function isHttpUrl(text: string): boolean {
  const trimmed = text.trim();
  return trimmed.startsWith('http://') || trimmed.startsWith('https://');
}

export function adForm(state: CampaignState): Checked<DirectAdInput> {
  const errors: string[] = [];
  push(errors, blank(state.adGroupId) ? 'Ad group is required' : undefined);
  push(errors, blank(state.creativeId) ? 'Creative is required' : undefined);
  push(errors, isHttpUrl(state.landingUrl) ? undefined : 'Landing URL must start with http:// or https://');
  return checked(errors, () => ({
    adGroupId: state.adGroupId.trim(),
    creativeId: state.creativeId.trim(),
    landingUrl: state.landingUrl.trim(),
    status: 'active',
  }));
}

export function utcDate(now: Date): string {
  return now.toISOString().slice(0, 10);
}

export function spendForm(state: CampaignState, now: Date = new Date()): Checked<DirectSpendInput> {
  const errors: string[] = [];
  const date = utcDate(now);
  push(errors, blank(state.campaignId) ? 'Campaign is required' : undefined);
  push(errors, blank(state.adGroupId) ? 'Ad group is required' : undefined);
  push(errors, blank(state.adId) ? 'Ad is required' : undefined);
  push(errors, amountError('Spend', state.spend));
  push(errors, date === '' ? 'Date is required' : undefined);
  // Sent as typed: the server reads the ids and the amount exactly as the user entered them.
  return checked(errors, () => ({
    campaignId: state.campaignId,
    adGroupId: state.adGroupId,
    adId: state.adId,
    spend: state.spend,
    date,
  }));
}

export function fillForm(state: CampaignState, now: Date = new Date()): Checked<DirectFillInput> {
  const errors: string[] = [];
  const adUnitId = state.adUnit.trim() || 'unit_1';
  const ts = now.toISOString();
  push(errors, adUnitId === '' ? 'Ad unit is required' : undefined);
  push(errors, ts.trim() === '' ? 'Timestamp is required' : undefined);
  return checked(errors, () => ({ adUnitId, country: 'US', ts: ts.trim() }));
}

export function creativeForm(
  type: string,
  materialRef: string,
  view: RoleView = 'advertiser',
  advertiserId = '',
): Checked<CreativeInput> {
  const errors: string[] = [];
  const owner = advertiserOf(view, advertiserId, errors);
  push(errors, blank(type) ? 'Type is required' : undefined);
  push(errors, blank(materialRef) ? 'Material ref is required' : undefined);
  return checked(errors, () => ({ type: type.trim(), materialRef: materialRef.trim(), ...owner }));
}

export function rechargeForm(
  amount: string,
  view: RoleView = 'advertiser',
  advertiserId = '',
): Checked<RechargeInput> {
  const errors: string[] = [];
  const owner = advertiserOf(view, advertiserId, errors);
  push(errors, amountError('Amount', amount));
  return checked(errors, () => ({ amount: amount.trim(), currency: 'USD', ...owner }));
}

/** The advertisers a platform user chooses between, by name; nameless ones by id. */
export interface AdvertiserOption {
  id: string;
  name: string;
}

export function advertiserOptions(payload: unknown): AdvertiserOption[] {
  if (!Array.isArray(payload)) return [];
  return (payload as Advertiser[])
    .filter((a) => typeof a?.id === 'string' && a.id !== '')
    .map((a) => ({
      id: a.id as string,
      name: typeof a.name === 'string' && a.name ? a.name : (a.id as string),
    }));
}

/** The name of an advertiser for a row that names its owner's id (the id itself when unknown). */
export function advertiserName(options: readonly AdvertiserOption[], id: unknown): string {
  if (typeof id !== 'string' || id === '') return formatValue(id);
  return options.find((o) => o.id === id)?.name ?? id;
}

/**
 * What a campaign row offers: a draft or paused campaign can be activated, an active one paused.
 * Other statuses offer nothing (the server would refuse).
 */
export function campaignSwitch(status: unknown): { next: CampaignSwitch; label: string } | undefined {
  if (status === 'draft' || status === 'paused') return { next: 'active', label: '启用投放' };
  if (status === 'active') return { next: 'paused', label: '暂停投放' };
  return undefined;
}

/** The `id` of an answer that is an object carrying one; nothing otherwise. */
export function answerId(answer: unknown): string | undefined {
  if (typeof answer !== 'object' || answer === null || Array.isArray(answer)) return undefined;
  const id = (answer as Record<string, unknown>).id;
  return typeof id === 'string' && id !== '' ? id : typeof id === 'number' ? String(id) : undefined;
}

/** An answer kept for display: objects as they are, anything else wrapped. */
export function wrapAnswer(answer: unknown): Record<string, unknown> {
  return typeof answer === 'object' && answer !== null && !Array.isArray(answer)
    ? (answer as Record<string, unknown>)
    : { value: answer };
}

function firstText(record: Record<string, unknown>, ...keys: string[]): string | undefined {
  for (const key of keys) {
    const value = record[key];
    if (typeof value === 'string' && value !== '') return value;
    if (typeof value === 'number') return String(value);
  }
  return undefined;
}

/** What a fill preview answered: its status, else its id, else "已选择". */
export function fillPreviewValue(answer: Record<string, unknown>): string {
  return firstText(answer, 'status', 'id') ?? '已选择';
}

export function fillPreviewText(answer: Record<string, unknown>): string {
  return `可投放状态 ${fillPreviewValue(answer)}`;
}

/** Which ad and campaign a filled preview picked, when it says ("" otherwise). */
export function fillPreviewPick(answer: Record<string, unknown>): { adId?: string; campaignId?: string } {
  const adId = answer.status === 'filled' ? firstText(answer, 'id') : undefined;
  const campaignId = answer.status === 'filled' ? firstText(answer, 'campaignId', 'campaign_id') : undefined;
  return { ...(adId ? { adId } : {}), ...(campaignId ? { campaignId } : {}) };
}

/** What a recharge answered: its status, else its currency, else "已记录". */
export function rechargeStatusValue(answer: Record<string, unknown>): string {
  return firstText(answer, 'status', 'currency') ?? '已记录';
}

export function rechargeStatusText(answer: Record<string, unknown>): string {
  return `充值状态 ${rechargeStatusValue(answer)}`;
}

export const SUBMITTABLE_REVIEW = new Set(['draft', 'rejected', 'changes_requested']);

export function canSubmitReview(status: unknown): boolean {
  return typeof status === 'string' && SUBMITTABLE_REVIEW.has(status);
}

export function campaignStrip(state: CampaignState): StripItem[] {
  const budget = !blank(state.dailyBudget) || !blank(state.totalBudget);
  const content = !blank(state.adGroupId) || !blank(state.creativeId);
  return stripItems(
    [
      '上线检查',
      blank(state.campaignId) ? ['草稿', 'warning'] : ['已关联', 'good'],
      '创建活动、设置投放组、绑定素材，并在消耗前预览可投放状态。',
    ],
    [
      '预算保护',
      budget ? ['已设置', 'good'] : ['未设置', 'neutral'],
      '活动开始投放前，先确认每日预算和总预算。',
    ],
    [
      '投放内容',
      content ? ['处理中', 'warning'] : ['待补充', 'neutral'],
      '投放组、素材、广告和预览结果放在同一条上线流程里。',
    ],
  );
}

export interface CampaignData {
  campaigns: Campaign[];
  adGroups: AdGroup[];
  ads: DirectAd[];
  /** Whom the platform can launch for; empty for an advertiser. */
  advertisers: AdvertiserOption[];
}

export function campaignMetrics(data: CampaignData): MetricItem[] {
  const active = data.campaigns.filter((c) => c.status === 'active').length;
  return [
    {
      label: '广告活动',
      value: String(data.campaigns.length),
      hint: `${active} 个投放中`,
      tone: active > 0 ? 'good' : 'neutral',
    },
    {
      label: '每日预算',
      value: fixedDecimals(data.campaigns.reduce((sum, c) => sum + numberOf(c.daily_budget), 0)),
      hint: '已设置上限',
    },
    {
      label: '累计消耗',
      value: fixedDecimals(data.campaigns.reduce((sum, c) => sum + campaignTotalSpend(c), 0)),
      hint: '直接投放消耗',
    },
    { label: '投放组', value: String(data.adGroups.length), hint: '定向设置' },
    { label: '广告', value: String(data.ads.length), hint: '可投放素材' },
  ];
}

export interface WalletRow {
  currency: string;
  updatedAt: string;
  available: string;
  spent: string;
}

export function walletRow(balance: AdvertiserBalance): WalletRow {
  const figures = normalizeAdvertiserBalance(balance);
  return {
    currency: formatValue(figures.currency),
    updatedAt: formatValue(balance.updated_at),
    available: formatValue(balance.available_amount ?? balance.availableAmount),
    spent: formatValue(balance.spent_total ?? balance.spentTotal),
  };
}

// Ad units: the create dialog's form, its per-field validation and body, and the unit list.
import type { AdUnit, AdUnitInput, NetworkAccount } from '../api/types';
import { textOf } from './inventoryModel';

export const AD_UNIT_FORMATS = ['banner', 'feed', 'interstitial', 'rewarded', 'splash'] as const;
export const AD_UNIT_SYSTEMS = ['web', 'android', 'ios'] as const;

export interface AdUnitForm {
  accountId: string;
  name: string;
  adFormat: string;
  typeOs: string;
  appBundle: string;
  siteDomain: string;
}

export function defaultAdUnitForm(accounts: readonly NetworkAccount[]): AdUnitForm {
  return {
    accountId: textOf(accounts[0]?.id),
    name: '',
    adFormat: 'banner',
    typeOs: 'web',
    appBundle: '',
    siteDomain: '',
  };
}

export function accountLabel(account: NetworkAccount): string {
  return textOf(account.externalAccountId).trim() || textOf(account.id) || '--';
}

/** One select of the create dialog: the form key it sets and its options (server words, shown as sent). */
export interface AdUnitChoice {
  key: 'accountId' | 'adFormat' | 'typeOs';
  label: string;
  options: readonly { value: string; label: string }[];
}

export function adUnitChoices(accounts: readonly NetworkAccount[]): AdUnitChoice[] {
  const plain = (values: readonly string[]) => values.map((value) => ({ value, label: value }));
  return [
    {
      key: 'accountId',
      label: '账户',
      options: accounts.map((account) => ({ value: textOf(account.id), label: accountLabel(account) })),
    },
    { key: 'adFormat', label: '展示形式', options: plain(AD_UNIT_FORMATS) },
    { key: 'typeOs', label: '系统', options: plain(AD_UNIT_SYSTEMS) },
  ];
}

export function accountNetwork(accounts: readonly NetworkAccount[], accountId: string): string {
  return textOf(accounts.find((account) => account.id === accountId.trim())?.network);
}

export type AdUnitErrors = Partial<Record<'accountId' | 'name', string>>;

export type AdUnitCheck = { ok: true; body: AdUnitInput } | { ok: false; errors: AdUnitErrors };

/** The checks as the dialog shows them: the name under its field, the account in the error box. */
export function adUnitProblems(
  form: AdUnitForm,
  accounts: readonly NetworkAccount[],
): { field?: 'name'; message: string }[] {
  const check = checkAdUnit(form, accounts);
  if (check.ok) return [];
  return [
    ...(check.errors.accountId ? [{ message: check.errors.accountId }] : []),
    ...(check.errors.name ? [{ field: 'name' as const, message: check.errors.name }] : []),
  ];
}

export function checkAdUnit(form: AdUnitForm, accounts: readonly NetworkAccount[]): AdUnitCheck {
  const errors: AdUnitErrors = {};
  if (form.accountId.trim() === '') errors.accountId = 'Account is required';
  if (form.name.trim() === '') errors.name = 'Name is required';
  if (errors.accountId || errors.name) return { ok: false, errors };
  const body: AdUnitInput = {
    accountId: form.accountId.trim(),
    network: accountNetwork(accounts, form.accountId),
    name: form.name.trim(),
    adFormat: form.adFormat,
    typeOs: form.typeOs,
  };
  const bundle = form.appBundle.trim();
  const domain = form.siteDomain.trim();
  if (bundle) body.appBundle = bundle;
  if (domain) body.siteDomain = domain;
  if (form.adFormat === 'rewarded') {
    body.serverVerify = true;
    body.rewardCount = 1;
  }
  return { ok: true, body };
}

export interface AdUnitRow {
  key: string;
  /** The unit's id as the server has it ("" when it has none); mediation and SDKs need it. */
  id: string;
  name: string;
  line: string;
  auditStatus: unknown;
  enabled: boolean;
}

/** Rows shown at first, and added by each "load more". */
export const AD_UNIT_PAGE = 12;

export function adUnitRows(units: readonly AdUnit[]): AdUnitRow[] {
  return units.map((unit, index) => ({
    key: textOf(unit.id) || `unit-${index + 1}`,
    id: textOf(unit.id).trim(),
    name: textOf(unit.name) || textOf(unit.id) || '--',
    line: `${unit.network ?? '--'} · ${unit.adFormat ?? '--'} · ${unit.typeOs ?? '--'}`,
    auditStatus: unit.auditStatus,
    enabled: unit.enabled === true,
  }));
}

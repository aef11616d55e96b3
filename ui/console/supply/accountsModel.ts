// Network accounts: the onboarding steps, the link-account form built from an ad source's
// credential schema, its validation and request body, and the account list.
import { lastDays } from '../../app/blocks';
import type { RoleView } from '../../app/access/access';
import type {
  CredentialField,
  LinkAccountInput,
  NetworkAccount,
  NetworkDescriptor,
  ReportQuery,
} from '../api/types';

export type StepStatus = 'complete' | 'current' | 'pending';

export interface OnboardingCounts {
  networks: number;
  accounts: number;
  adUnits: number;
  revenue: number;
}

export interface OnboardingStep {
  key: keyof OnboardingCounts;
  label: string;
  status: StepStatus;
}

const STEPS: readonly (readonly [keyof OnboardingCounts, string])[] = [
  ['networks', 'Choose network'],
  ['accounts', 'Link account'],
  ['adUnits', 'Create ad unit'],
  ['revenue', 'Receive revenue'],
];

/** Each step stands on its own count, so a later step may be complete while an earlier one is current. */
export function onboardingSteps(counts: OnboardingCounts): OnboardingStep[] {
  const firstOpen = STEPS.findIndex(([key]) => !(counts[key] > 0));
  return STEPS.map(([key, label], index) => ({
    key,
    label,
    status: counts[key] > 0 ? 'complete' : index === firstOpen ? 'current' : 'pending',
  }));
}

export function stepColor(status: StepStatus): 'success' | 'primary' | 'default' {
  return status === 'complete' ? 'success' : status === 'current' ? 'primary' : 'default';
}

/** The one-row revenue probe that tells whether any revenue arrived yet. */
export function revenueProbe(view: RoleView, now: Date = new Date()): ReportQuery {
  return {
    groupByList: ['network'],
    metrics: view === 'platform' ? ['gross_revenue', 'fee_received'] : ['fee_received'],
    dateRange: lastDays(30, now),
    revenueBasis: 'estimated',
    limit: 1,
  };
}

export interface LinkField {
  code: string;
  label: string;
  type: string;
  required: boolean;
  helpText: string;
}

function fieldOf(field: CredentialField): LinkField | null {
  if (typeof field.fieldCode !== 'string' || field.fieldCode.trim() === '') return null;
  return {
    code: field.fieldCode,
    label: typeof field.label === 'string' && field.label ? field.label : field.fieldCode,
    type: typeof field.type === 'string' ? field.type : 'text',
    required: field.required === true,
    helpText: typeof field.helpText === 'string' ? field.helpText : '',
  };
}

/**
 * The dialog's fields for one ad source: the stored credential and the external account unless the
 * schema names them itself, then the schema's own fields. A code appears once.
 */
export function linkFields(network: NetworkDescriptor | undefined): LinkField[] {
  const schema = (Array.isArray(network?.credentialSchema) ? network.credentialSchema : [])
    .map((field) => (typeof field === 'object' && field !== null ? fieldOf(field) : null))
    .filter((field): field is LinkField => field !== null);
  const has = (code: string) => schema.some((field) => field.code === code);
  const fields: LinkField[] = [];
  if (!has('vaultCredentialId')) {
    fields.push({
      code: 'vaultCredentialId',
      label: '已保存授权',
      type: 'text',
      required: true,
      helpText: '',
    });
  }
  if (!has('externalAccountId')) {
    fields.push({
      code: 'externalAccountId',
      label: '外部账号',
      type: 'text',
      required: false,
      helpText: '',
    });
  }
  const seen = new Set(fields.map((field) => field.code));
  for (const field of schema) {
    if (seen.has(field.code)) continue;
    seen.add(field.code);
    fields.push(field);
  }
  return fields;
}

export type LinkValues = Readonly<Record<string, string>>;

export function emptyValues(fields: readonly LinkField[]): Record<string, string> {
  return Object.fromEntries(fields.map((field) => [field.code, '']));
}

export type LinkCheck =
  { ok: true; body: LinkAccountInput } | { ok: false; errors: Readonly<Record<string, string>> };

export function checkLink(network: string, fields: readonly LinkField[], values: LinkValues): LinkCheck {
  const errors: Record<string, string> = {};
  for (const field of fields) {
    if (field.required && (values[field.code] ?? '').trim() === '')
      errors[field.code] = `${field.label} is required`;
  }
  const vault = (values.vaultCredentialId ?? '').trim();
  if (vault === '' && errors.vaultCredentialId === undefined) {
    errors.vaultCredentialId = 'Vault credential is required';
  }
  if (Object.keys(errors).length > 0) return { ok: false, errors };
  const external = (values.externalAccountId ?? '').trim();
  return {
    ok: true,
    body: external
      ? { network, vaultCredentialId: vault, externalAccountId: external }
      : { network, vaultCredentialId: vault },
  };
}

/** The input type a field is drawn with; oauth fields are buttons and have none. */
export function inputType(field: LinkField): 'text' | 'password' | 'url' {
  return field.type === 'password' || field.type === 'url' ? field.type : 'text';
}

export interface AccountRow {
  key: string;
  title: string;
  subtitle: string;
  status: string | undefined;
}

export const ACCOUNT_ROWS_SHOWN = 12;

export function accountRows(accounts: readonly NetworkAccount[]): AccountRow[] {
  return accounts.slice(0, ACCOUNT_ROWS_SHOWN).map((account, index) => {
    const external = typeof account.externalAccountId === 'string' ? account.externalAccountId.trim() : '';
    const id = typeof account.id === 'string' ? account.id : '';
    return {
      key: id || `account-${index + 1}`,
      title: external || id || '--',
      subtitle: `${account.network ?? '--'} · ${account.enterpriseId ?? '--'}`,
      status: account.status,
    };
  });
}

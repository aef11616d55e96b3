// Network accounts: the onboarding steps, the link-account form built from an ad source's
// credential schema, its validation and request body, and the account list.
import { lastDays } from '../../app/blocks';
import type { RoleView } from '../../app/access/access';
import type { WordLabels } from '../shared/vocabulary';
import type {
  CredentialField,
  LinkAccountInput,
  NetworkAccount,
  NetworkDescriptor,
  OAuthAuthorization,
  ReportQuery,
  VaultCredential,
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

/** How a step's state reads on the page (its chip's colour comes from `stepColor`). */
export const STEP_LABELS: WordLabels = {
  words: {
    complete: ['已完成', 'Done', 'success'],
    current: ['进行中', 'In progress', 'default'],
    pending: ['未开始', 'Not started', 'default'],
  },
};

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

function schemaOf(network: NetworkDescriptor | undefined): LinkField[] {
  return (Array.isArray(network?.credentialSchema) ? network.credentialSchema : [])
    .map((field) => (typeof field === 'object' && field !== null ? fieldOf(field) : null))
    .filter((field): field is LinkField => field !== null);
}

/** The members of a link request; every other schema field is held by the stored credential. */
const LINK_CODES = ['vaultCredentialId', 'externalAccountId'] as const;

/**
 * The dialog's fields for one ad source: the stored credential (chosen from the saved ones) and the
 * external account, with the schema's label and required mark where the schema names them. The
 * schema's other fields (keys, sign-ins, endpoints) were given when the credential was stored: the
 * link request cannot carry them, so they are not asked for.
 */
export function linkFields(network: NetworkDescriptor | undefined): LinkField[] {
  const schema = schemaOf(network);
  const own = (code: string) => schema.find((field) => field.code === code);
  return [
    {
      ...(own('vaultCredentialId') ?? { label: '已保存授权', helpText: '', required: true }),
      code: 'vaultCredentialId',
      type: 'credential',
    },
    {
      ...(own('externalAccountId') ?? { label: '外部账号', helpText: '', required: false }),
      code: 'externalAccountId',
      type: 'text',
    },
  ];
}

/** Labels of what the stored credential holds for this ad source (shown, never asked for). */
export function heldByCredential(network: NetworkDescriptor | undefined): string[] {
  return schemaOf(network)
    .filter((field) => !(LINK_CODES as readonly string[]).includes(field.code))
    .map((field) => field.label);
}

/** The sign-in an OAuth ad source asks for (its schema's oauth field), or null for key-based sources. */
export function oauthSignIn(
  network: NetworkDescriptor | undefined,
): { label: string; helpText: string } | null {
  const field = schemaOf(network).find((item) => item.type === 'oauth');
  if (field) return { label: field.label, helpText: field.helpText };
  return network?.authType === 'oauth' ? { label: network.network ?? 'OAuth', helpText: '' } : null;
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

/** A failed check as the dialog shows it: the external account under its field, the credential in the error box. */
export function linkProblems(check: LinkCheck): { field?: 'externalAccountId'; message: string }[] {
  if (check.ok) return [];
  return Object.entries(check.errors)
    .filter(([, message]) => message !== '')
    .map(([code, message]) =>
      code === 'externalAccountId' ? { field: 'externalAccountId' as const, message } : { message },
    );
}

export interface CredentialOption {
  value: string;
  label: string;
}

/** The saved authorizations of one ad source, newest first as the server lists them. */
export function credentialOptions(
  credentials: readonly VaultCredential[],
  network: string,
): CredentialOption[] {
  return credentials
    .filter((item) => typeof item.id === 'string' && item.id !== '' && item.network === network)
    .map((item) => {
      const kind = item.kind === 'oauth' ? 'OAuth' : item.kind === 'api_key' ? 'API key' : (item.kind ?? '');
      const day = typeof item.createdAt === 'string' ? item.createdAt.slice(0, 10) : '';
      return { value: item.id as string, label: [item.id, kind, day].filter(Boolean).join(' · ') };
    });
}

/**
 * Where a started authorization may be opened: the provider's https page, or a page of the API server
 * itself (the stand-in provider). Anything else is refused rather than handed to the system browser.
 */
export function authorizeTarget(answer: OAuthAuthorization, apiOrigin: string): string | null {
  if (typeof answer.authorizeUrl !== 'string') return null;
  let url: URL;
  try {
    url = new URL(answer.authorizeUrl);
  } catch {
    return null;
  }
  if (url.username !== '' || url.password !== '') return null;
  if (url.protocol === 'https:' || (apiOrigin !== '' && url.origin === apiOrigin)) return url.href;
  return null;
}

/** The origin of the configured API base ("" when it is no absolute address). */
export function originOfBase(apiBase: string): string {
  try {
    return new URL(apiBase).origin;
  } catch {
    return '';
  }
}

export type AuthorizationOutcome =
  | { state: 'pending' }
  | { state: 'granted'; vaultCredentialId: string }
  | { state: 'refused'; message: string };

export const AUTHORIZATION_DENIED = '授权未通过，请重新授权';
export const AUTHORIZATION_EXPIRED = '授权已过期，请重新授权';
export const AUTHORIZATION_FAILED = '授权失败';

/** What a poll of the authorization means for the dialog. */
export function authorizationOutcome(answer: OAuthAuthorization): AuthorizationOutcome {
  switch (answer.status) {
    case 'pending':
      return { state: 'pending' };
    case 'granted':
      return typeof answer.vaultCredentialId === 'string' && answer.vaultCredentialId !== ''
        ? { state: 'granted', vaultCredentialId: answer.vaultCredentialId }
        : { state: 'refused', message: AUTHORIZATION_FAILED };
    case 'denied':
      return { state: 'refused', message: AUTHORIZATION_DENIED };
    case 'expired':
      return { state: 'refused', message: AUTHORIZATION_EXPIRED };
    default:
      return { state: 'refused', message: AUTHORIZATION_FAILED };
  }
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

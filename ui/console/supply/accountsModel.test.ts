import { describe, expect, it } from 'vitest';
import type { NetworkAccount, NetworkDescriptor, OAuthAuthorization, VaultCredential } from '../api/types';
import {
  AUTHORIZATION_DENIED,
  AUTHORIZATION_EXPIRED,
  AUTHORIZATION_FAILED,
  accountRows,
  authorizationOutcome,
  authorizeTarget,
  checkLink,
  credentialOptions,
  emptyValues,
  heldByCredential,
  linkFields,
  linkProblems,
  oauthSignIn,
  originOfBase,
  type AuthorizationOutcome,
  type LinkField,
  onboardingSteps,
  revenueProbe,
  stepColor,
} from './accountsModel';

describe('onboarding steps', () => {
  // [ad sources, accounts, ad units, revenue rows] and the step statuses in order: choose network, link
  // account, create ad unit, receive revenue.
  it.each<[string, [number, number, number, number], string]>([
    ['nothing yet', [0, 0, 0, 0], 'current pending pending pending'],
    ['ad sources only', [4, 0, 0, 0], 'complete current pending pending'],
    ['30 accounts', [4, 30, 0, 0], 'complete complete current pending'],
    ['revenue before ad units', [4, 2, 0, 1], 'complete complete current complete'],
    ['a later step done early', [0, 3, 0, 0], 'current complete pending pending'],
    ['all done', [1, 1, 1, 1], 'complete complete complete complete'],
  ])('%s', (_case, [networks, accounts, adUnits, revenue], statuses) => {
    const steps = onboardingSteps({ networks, accounts, adUnits, revenue });
    expect(steps.map((step) => step.label)).toEqual([
      'Choose network',
      'Link account',
      'Create ad unit',
      'Receive revenue',
    ]);
    expect(steps.map((step) => step.status)).toEqual(statuses.split(' '));
  });

  it.each([
    ['complete', 'success'],
    ['current', 'primary'],
    ['pending', 'default'],
  ] as const)('%s is drawn %s', (status, color) => expect(stepColor(status)).toBe(color));

  it.each([
    ['platform', ['gross_revenue', 'fee_received']],
    ['merchant', ['fee_received']],
  ] as const)('the revenue probe of the %s view', (view, metrics) => {
    expect(revenueProbe(view, new Date('2026-12-13T03:00:00Z'))).toEqual({
      groupByList: ['network'],
      metrics,
      dateRange: { from: '2026-11-14', to: '2026-12-13' },
      revenueBasis: 'estimated',
      limit: 1,
    });
  });
});

const PARTNER: NetworkDescriptor = {
  network: 'pangle',
  credentialSchema: [
    { fieldCode: 'partnerId', label: 'Partner ID', type: 'text', required: true, helpText: '合作方编号' },
    { fieldCode: 'secret', label: 'Secret', type: 'password', required: false },
    { fieldCode: 'report', label: 'Report URL', type: 'url', required: false },
    { fieldCode: 'connect', label: 'Connect', type: 'oauth', required: false },
  ],
};
const OWN_VAULT: NetworkDescriptor = {
  network: 'custom',
  credentialSchema: [
    { fieldCode: 'vaultCredentialId', label: 'Stored key', type: 'text', required: true },
    { fieldCode: 'externalAccountId', label: 'Account', type: 'text', required: false },
  ],
};

describe('link-account fields', () => {
  it('asks for the stored credential and the external account, and for nothing the request cannot carry', () => {
    const fields = linkFields(PARTNER);
    expect(fields.map((field) => [field.code, field.label, field.type, field.required])).toEqual([
      ['vaultCredentialId', '已保存授权', 'credential', true],
      ['externalAccountId', '外部账号', 'text', false],
    ]);
    expect(emptyValues(fields)).toEqual({ vaultCredentialId: '', externalAccountId: '' });
    // The schema's own fields are what the stored credential holds: shown as such, not typed.
    expect(heldByCredential(PARTNER)).toEqual(['Partner ID', 'Secret', 'Report URL', 'Connect']);
  });

  it("shows a schema's own vaultCredentialId once, with the schema's label", () => {
    const fields = linkFields(OWN_VAULT);
    expect(fields.map((field) => [field.code, field.label, field.type])).toEqual([
      ['vaultCredentialId', 'Stored key', 'credential'],
      ['externalAccountId', 'Account', 'text'],
    ]);
    expect(heldByCredential(OWN_VAULT)).toEqual([]);
  });

  it('has only the two fields without an ad source or schema', () => {
    expect(linkFields(undefined).map((field) => field.code)).toEqual([
      'vaultCredentialId',
      'externalAccountId',
    ]);
  });

  it.each<[string, NetworkDescriptor | undefined, { label: string; helpText: string } | null]>([
    ['the schema names the sign-in', PARTNER, { label: 'Connect', helpText: '' }],
    [
      'an OAuth source without an oauth field',
      { network: 'adx', authType: 'oauth' },
      { label: 'adx', helpText: '' },
    ],
    ['a key-based source', OWN_VAULT, null],
    ['no source', undefined, null],
  ])('the browser sign-in: %s', (_case, network, signIn) => {
    expect(oauthSignIn(network)).toEqual(signIn);
  });
});

describe('saved authorizations and the browser sign-in', () => {
  it('offers the ad source’s own saved authorizations in the order listed', () => {
    const list: VaultCredential[] = [
      { id: 'vault_new', network: 'admob', kind: 'oauth', createdAt: '2026-12-13T09:00:00Z' },
      { id: 'vault_key', network: 'applovin', kind: 'api_key', createdAt: '2026-11-01T00:00:00Z' },
      { id: 'vault_old', network: 'admob', kind: 'api_key' },
      { network: 'admob', kind: 'oauth' },
    ];
    expect(credentialOptions(list, 'admob')).toEqual([
      { value: 'vault_new', label: 'vault_new · OAuth · 2026-12-13' },
      { value: 'vault_old', label: 'vault_old · API key' },
    ]);
    expect(credentialOptions(list, 'unity')).toEqual([]);
  });

  it.each<[string, unknown, string | null]>([
    [
      'the stand-in provider on the API origin',
      'http://localhost:4200/api/v1/oauth-provider/authorize?state=a',
      'http://localhost:4200/api/v1/oauth-provider/authorize?state=a',
    ],
    [
      'a provider over https',
      'https://accounts.example.com/o/auth?x=1',
      'https://accounts.example.com/o/auth?x=1',
    ],
    ['plain http elsewhere', 'http://evil.example/authorize', null],
    ['another port of the same host', 'http://localhost:4201/authorize', null],
    ['a script address', 'javascript:alert(1)', null],
    ['a file', 'file:///etc/passwd', null],
    ['credentials in the address', 'https://user:pw@accounts.example.com/', null],
    ['no address', undefined, null],
    ['not an address', 'authorize', null],
  ])('opens %s: %s', (_case, authorizeUrl, expected) => {
    expect(authorizeTarget({ authorizeUrl } as OAuthAuthorization, 'http://localhost:4200')).toBe(expected);
  });

  it.each<[string, OAuthAuthorization, AuthorizationOutcome]>([
    ['pending', { status: 'pending' }, { state: 'pending' }],
    [
      'granted',
      { status: 'granted', vaultCredentialId: 'vault_9' },
      { state: 'granted', vaultCredentialId: 'vault_9' },
    ],
    [
      'granted without a credential',
      { status: 'granted', vaultCredentialId: null },
      { state: 'refused', message: AUTHORIZATION_FAILED },
    ],
    ['denied', { status: 'denied' }, { state: 'refused', message: AUTHORIZATION_DENIED }],
    ['expired', { status: 'expired' }, { state: 'refused', message: AUTHORIZATION_EXPIRED }],
    ['an unknown word', { status: 'weird' }, { state: 'refused', message: AUTHORIZATION_FAILED }],
  ])('a poll answering %s', (_case, answer, outcome) => {
    expect(authorizationOutcome(answer)).toEqual(outcome);
  });

  it.each([
    ['http://localhost:4200/api/v1', 'http://localhost:4200'],
    ['https://api.example.com:8443/api/v1/', 'https://api.example.com:8443'],
    ['', ''],
    ['/api/v1', ''],
  ])('the origin of the API base %s', (base, origin) => expect(originOfBase(base)).toBe(origin));
});

describe('link-account validation', () => {
  const fields = linkFields(PARTNER);
  const accountRequired = linkFields({
    credentialSchema: [{ fieldCode: 'externalAccountId', label: 'Account', required: true }],
  });
  it.each<[string, LinkField[], Record<string, string>, Record<string, string>]>([
    ['everything blank', fields, {}, { vaultCredentialId: '已保存授权 is required' }],
    [
      'whitespace counts as blank',
      fields,
      { vaultCredentialId: '  ', partnerId: 'p1' },
      { vaultCredentialId: '已保存授权 is required' },
    ],
    [
      'a schema that makes the external account required',
      accountRequired,
      { vaultCredentialId: 'vault_1' },
      { externalAccountId: 'Account is required' },
    ],
  ])('%s', (_case, shown, values, errors) => {
    expect(checkLink('pangle', shown, values)).toEqual({ ok: false, errors });
  });

  it('asks for the stored credential even when the schema makes it optional', () => {
    const optional = linkFields({ credentialSchema: [{ fieldCode: 'vaultCredentialId', label: 'Key' }] });
    expect(checkLink('x', optional, { vaultCredentialId: ' ' })).toEqual({
      ok: false,
      errors: { vaultCredentialId: 'Vault credential is required' },
    });
  });

  it.each([
    [
      'without an external account',
      { vaultCredentialId: ' vault_1 ', partnerId: 'p', externalAccountId: '  ' },
      { network: 'pangle', vaultCredentialId: 'vault_1' },
    ],
    [
      'with an external account',
      { vaultCredentialId: 'vault_1', partnerId: 'p', externalAccountId: ' pub-9 ' },
      { network: 'pangle', vaultCredentialId: 'vault_1', externalAccountId: 'pub-9' },
    ],
  ])('a valid form %s becomes the body', (_case, values, body) => {
    const check = checkLink('pangle', fields, values);
    expect(check).toEqual({ ok: true, body });
    // Typed schema secrets never travel: the server works with the stored credential only.
    expect(JSON.stringify(check)).not.toContain('secret');
  });
});

describe('account list', () => {
  it('shows 12 of 30 accounts, the external id first', () => {
    const accounts: NetworkAccount[] = Array.from({ length: 30 }, (_, i) => ({
      id: `acct_${i}`,
      externalAccountId: i === 0 ? 'pub-123' : undefined,
      network: 'admob',
      enterpriseId: 'ent_lumen',
      status: 'active',
    }));
    const rows = accountRows(accounts);
    expect(rows).toHaveLength(12);
    expect(rows[0]).toEqual({
      key: 'acct_0',
      title: 'pub-123',
      subtitle: 'admob · ent_lumen',
      status: 'active',
    });
    expect(rows[1]?.title).toBe('acct_1');
  });

  it('fills gaps with dashes', () => {
    expect(accountRows([{}])).toEqual([
      { key: 'account-1', title: '--', subtitle: '-- · --', status: undefined },
    ]);
  });
});

describe('link problems in the dialog', () => {
  const accountRequired = linkFields({
    credentialSchema: [{ fieldCode: 'externalAccountId', label: 'Account', required: true }],
  });
  it.each<[string, Record<string, string>, { field?: string; message: string }[]]>([
    ['a valid form', { vaultCredentialId: 'v', externalAccountId: 'a' }, []],
    [
      'the credential in the error box, the account under its field',
      {},
      [{ message: '已保存授权 is required' }, { field: 'externalAccountId', message: 'Account is required' }],
    ],
  ])('%s', (_case, values, problems) => {
    expect(linkProblems(checkLink('admob', accountRequired, values))).toEqual(problems);
  });
});

import { describe, expect, it } from 'vitest';
import type { NetworkAccount, NetworkDescriptor } from '../api/types';
import {
  accountRows,
  checkLink,
  emptyValues,
  inputType,
  linkFields,
  onboardingSteps,
  revenueProbe,
  stepColor,
  type OnboardingCounts,
} from './accountsModel';

describe('onboarding steps', () => {
  it.each<[string, OnboardingCounts, string[]]>([
    [
      'nothing yet',
      { networks: 0, accounts: 0, adUnits: 0, revenue: 0 },
      ['current', 'pending', 'pending', 'pending'],
    ],
    [
      'ad sources only',
      { networks: 4, accounts: 0, adUnits: 0, revenue: 0 },
      ['complete', 'current', 'pending', 'pending'],
    ],
    [
      '30 accounts',
      { networks: 4, accounts: 30, adUnits: 0, revenue: 0 },
      ['complete', 'complete', 'current', 'pending'],
    ],
    [
      'revenue before ad units',
      { networks: 4, accounts: 2, adUnits: 0, revenue: 1 },
      ['complete', 'complete', 'current', 'complete'],
    ],
    [
      'a later step done early',
      { networks: 0, accounts: 3, adUnits: 0, revenue: 0 },
      ['current', 'complete', 'pending', 'pending'],
    ],
    [
      'all done',
      { networks: 1, accounts: 1, adUnits: 1, revenue: 1 },
      ['complete', 'complete', 'complete', 'complete'],
    ],
  ])('%s', (_case, counts, statuses) => {
    const steps = onboardingSteps(counts);
    expect(steps.map((step) => step.label)).toEqual([
      'Choose network',
      'Link account',
      'Create ad unit',
      'Receive revenue',
    ]);
    expect(steps.map((step) => step.status)).toEqual(statuses);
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
      dateRange: { from: '2026-11-13', to: '2026-12-13' },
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
  it('puts the stored credential and the external account before the schema fields', () => {
    const fields = linkFields(PARTNER);
    expect(fields.map((field) => [field.code, field.label, field.required])).toEqual([
      ['vaultCredentialId', '已保存授权', true],
      ['externalAccountId', '外部账号', false],
      ['partnerId', 'Partner ID', true],
      ['secret', 'Secret', false],
      ['report', 'Report URL', false],
      ['connect', 'Connect', false],
    ]);
    expect(fields.map(inputType)).toEqual(['text', 'text', 'text', 'password', 'url', 'text']);
    expect(emptyValues(fields)).toEqual({
      vaultCredentialId: '',
      externalAccountId: '',
      partnerId: '',
      secret: '',
      report: '',
      connect: '',
    });
  });

  it("shows a schema's own vaultCredentialId once, with the schema's label", () => {
    const fields = linkFields(OWN_VAULT);
    expect(fields.map((field) => [field.code, field.label])).toEqual([
      ['vaultCredentialId', 'Stored key'],
      ['externalAccountId', 'Account'],
    ]);
  });

  it('has only the two fields without an ad source or schema', () => {
    expect(linkFields(undefined).map((field) => field.code)).toEqual([
      'vaultCredentialId',
      'externalAccountId',
    ]);
  });
});

describe('link-account validation', () => {
  const fields = linkFields(PARTNER);
  it.each<[string, Record<string, string>, Record<string, string>]>([
    [
      'everything blank',
      {},
      { vaultCredentialId: '已保存授权 is required', partnerId: 'Partner ID is required' },
    ],
    [
      'whitespace counts as blank',
      { vaultCredentialId: '  ', partnerId: 'p1' },
      { vaultCredentialId: '已保存授权 is required' },
    ],
  ])('%s', (_case, values, errors) => {
    expect(checkLink('pangle', fields, values)).toEqual({ ok: false, errors });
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

import { describe, expect, it } from 'vitest';
import { MonetizationApiError } from '../../app/api/monetizationCore';
import { createMonetizationApi, type MonetizationApi } from './monetizationApi';

const BASE = 'http://api.test/api/v1';

interface Sent {
  method: string;
  url: string;
  body: unknown;
  rawBody: string | undefined;
  contentType: string | null;
  authorization: string | null;
}

function fakeTransport(answer: () => Response = () => Response.json({})) {
  const sent: Sent[] = [];
  const fetch = (async (url: RequestInfo | URL, init?: RequestInit) => {
    const headers = new Headers(init?.headers);
    const rawBody = typeof init?.body === 'string' ? init.body : undefined;
    sent.push({
      method: init?.method ?? 'GET',
      url: String(url),
      body: rawBody === undefined ? undefined : (JSON.parse(rawBody) as unknown),
      rawBody,
      contentType: headers.get('Content-Type'),
      authorization: headers.get('Authorization'),
    });
    return answer();
  }) as typeof globalThis.fetch;
  let token = 'tok-1';
  const api = createMonetizationApi({ apiBase: `${BASE}/`, fetch, getAccessToken: async () => token });
  return { api, sent, setToken: (next: string) => (token = next) };
}

// [method, call, verb, path and query below the base, JSON body or undefined for none]
type Row = [string, (api: MonetizationApi) => Promise<unknown>, string, string, unknown?];

/** A method called with these arguments, and what must go out: verb, path and JSON body (if any). */
function calls<K extends keyof MonetizationApi>(
  method: K,
  args: Parameters<MonetizationApi[K]>,
  verb: string,
  path: string,
  body?: unknown,
  note?: string,
): Row {
  const call = (api: MonetizationApi) => (api[method] as (...args: unknown[]) => Promise<unknown>)(...args);
  return [note ? `${method} ${note}` : method, call, verb, path, body];
}

/** The client's methods whose one argument is the body they send. */
type BodyMethod = {
  [K in keyof MonetizationApi]: Parameters<MonetizationApi[K]> extends [unknown] ? K : never;
}[keyof MonetizationApi];

/** A write that sends its argument as the JSON body: the body is written once, as sent and as expected. */
function sends<K extends BodyMethod>(
  method: K,
  verb: string,
  path: string,
  body: Parameters<MonetizationApi[K]>[0],
  note?: string,
): Row {
  return calls(method, [body] as Parameters<MonetizationApi[K]>, verb, path, body, note);
}

/** The client's methods that take a record's id and the body they send. */
type IdBodyMethod = {
  [K in keyof MonetizationApi]: Parameters<MonetizationApi[K]> extends [string, unknown] ? K : never;
}[keyof MonetizationApi];

/** The same for a write that names its record: the body goes out beside the id in the path. */
function sendsFor<K extends IdBodyMethod>(
  method: K,
  id: string,
  verb: string,
  path: string,
  body: Parameters<MonetizationApi[K]>[1],
  note?: string,
): Row {
  return calls(method, [id, body] as Parameters<MonetizationApi[K]>, verb, path, body, note);
}

const reports: Row[] = [
  sends('queryReport', 'POST', '/monetization/reports/query', {
    groupByList: ['date', 'network'],
    metrics: ['fee_received', 'cpm'],
    dateRange: { from: '2026-11-12', to: '2026-12-12' },
    dateCompare: 'prev_period',
    revenueBasis: 'estimated',
    limit: 50,
  }),
  calls(
    'listColumnTemplates',
    [{ pageCode: 'revenue_detail', userId: 'u 1' }],
    'GET',
    '/monetization/column-templates?page_code=revenue_detail&user_id=u+1',
  ),
  sends('createColumnTemplate', 'POST', '/monetization/column-templates', {
    pageCode: 'revenue_detail',
    columns: [
      { key: 'date', order: 1 },
      { key: 'cpm', order: 2 },
    ],
  }),
  sendsFor('updateColumnTemplate', 'ct 1', 'PATCH', '/monetization/column-templates/ct%201', {
    columns: [{ key: 'date', order: 1 }],
  }),
  calls('deleteColumnTemplate', ['ct/1'], 'DELETE', '/monetization/column-templates/ct%2F1'),
  calls(
    'listReportTemplates',
    [{ pageCode: 'revenue_detail' }],
    'GET',
    '/monetization/report-templates?page_code=revenue_detail',
  ),
  calls('getReportTemplate', ['rt-1'], 'GET', '/monetization/report-templates/rt-1'),
  sends('createReportTemplate', 'POST', '/monetization/report-templates', {
    name: 'Daily revenue',
    pageCode: 'revenue_detail',
    filters: { groupByList: ['date'], metrics: ['cpm'], revenueBasis: 'settled' },
  }),
  sendsFor('updateReportTemplate', 'rt 1', 'PATCH', '/monetization/report-templates/rt%201', {
    name: 'Renamed',
  }),
  calls('deleteReportTemplate', ['rt-1'], 'DELETE', '/monetization/report-templates/rt-1'),
  calls('getReportFunnel', [], 'GET', '/monetization/reports/funnel'),
  calls('getSdkVersions', [], 'GET', '/monetization/reports/sdk-versions'),
  calls('getReportDrilldown', [], 'GET', '/monetization/reports/drilldown'),
  calls('listRevenue', ['2026-12-01'], 'GET', '/monetization/revenue?date=2026-12-01'),
  calls('listRevenue', [], 'GET', '/monetization/revenue', undefined, 'without a date'),
  calls('listDictionaries', [], 'GET', '/monetization/dictionaries'),
];

// An aggregator's key and secret: what goes out is the same without the report endpoint, which travels
// in metadata with the names of the headers the server will use.
const CREDENTIAL_SENT = {
  ownerType: 'platform',
  network: 'aggregator_x',
  apiKey: 'k',
  apiSecret: 's',
  externalAccountId: 'ext',
  apiVersion: 'v1',
  enabled: true,
} as const;
const CREDENTIAL = { ...CREDENTIAL_SENT, reportEndpoint: 'https://agg.test/report' };
const CREDENTIAL_METADATA = {
  reportEndpoint: 'https://agg.test/report',
  authHeaderName: 'X-API-Key',
  secretHeaderName: 'X-API-Secret',
};

const supply: Row[] = [
  calls('listNetworks', [], 'GET', '/monetization/networks'),
  calls('getNetworkMeta', ['ad mob'], 'GET', '/monetization/networks/ad%20mob/meta'),
  calls('listAccounts', [{ limit: 50 }], 'GET', '/monetization/accounts?limit=50'),
  calls('listAccounts', [{ limit: 0 }], 'GET', '/monetization/accounts', undefined, 'with limit 0'),
  calls('listAccounts', [], 'GET', '/monetization/accounts', undefined, 'without limit'),
  sends('linkAccount', 'POST', '/monetization/accounts/link', {
    network: 'admob',
    vaultCredentialId: 'vault-1',
    externalAccountId: 'pub-9',
  }),
  sends(
    'linkAccount',
    'POST',
    '/monetization/accounts/link',
    { network: 'admob', vaultCredentialId: 'vault-1' },
    'without an external account',
  ),
  calls(
    'listVaultCredentials',
    ['admob'],
    'GET',
    '/monetization/vault-credentials?network=admob',
    undefined,
    'of one ad source',
  ),
  calls(
    'listVaultCredentials',
    [],
    'GET',
    '/monetization/vault-credentials',
    undefined,
    'of every ad source',
  ),
  calls('startOAuthAuthorization', ['adsense'], 'POST', '/monetization/oauth/authorizations', {
    network: 'adsense',
  }),
  calls(
    'getOAuthAuthorization',
    ['../accounts?x=1'],
    'GET',
    '/monetization/oauth/authorizations/..%2Faccounts%3Fx%3D1',
    undefined,
    'with a hostile id',
  ),
  calls('listIntegrationSettings', [], 'GET', '/monetization/integration-settings'),
  sends('createIntegrationSetting', 'POST', '/monetization/integration-settings', {
    ownerType: 'platform',
    network: 'adsense',
    credentialRef: 'vault://x',
    provider: 'google',
    mode: 'oauth',
    credType: 'oauth2',
    externalAccountId: 'pub-1',
    apiVersion: 'v2',
    enabled: true,
  }),
  calls(
    'createIntegrationSetting',
    [
      {
        ownerType: 'enterprise',
        network: 'adsense',
        credentialRef: 'vault://x',
        provider: ' ',
        mode: '',
        credType: '',
        externalAccountId: '',
        apiVersion: '  ',
        enabled: false,
      },
    ],
    'POST',
    '/monetization/integration-settings',
    { ownerType: 'enterprise', network: 'adsense', credentialRef: 'vault://x', enabled: false },
    'with blank optional members',
  ),
  calls(
    'createIntegrationCredential',
    [CREDENTIAL],
    'POST',
    '/monetization/integration-settings/credentials',
    { ...CREDENTIAL_SENT, metadata: CREDENTIAL_METADATA },
  ),
  calls(
    'createIntegrationCredential',
    [{ ...CREDENTIAL, apiSecret: '', apiVersion: '' }],
    'POST',
    '/monetization/integration-settings/credentials',
    {
      ownerType: 'platform',
      network: 'aggregator_x',
      apiKey: 'k',
      externalAccountId: 'ext',
      enabled: true,
      metadata: CREDENTIAL_METADATA,
    },
    'without secret and version',
  ),
];

const inventory: Row[] = [
  calls('listMediaApps', [{ limit: 50 }], 'GET', '/monetization/media-apps?limit=50'),
  sends('createMediaApp', 'POST', '/monetization/media-apps', {
    name: 'Puzzle',
    platform: 'android',
    packageName: 'com.p',
    status: 'pending',
  }),
  sendsFor('updateMediaApp', 'app 1', 'PATCH', '/monetization/media-apps/app%201', {
    allowedOrigins: ['https://a.test'],
  }),
  calls(
    'getPlatformInstallUrl',
    ['shopify', 'my shop&x'],
    'GET',
    '/monetization/apps/shopify/install?shop=my%20shop%26x',
  ),
  calls('listAdSpaces', [{ limit: 50 }], 'GET', '/monetization/ad-spaces?limit=50'),
  sends('createAdSpace', 'POST', '/monetization/ad-spaces', {
    appId: 'app-1',
    name: 'Home feed',
    adFormat: 'feed',
    area: 'overseas',
    countries: ['ALL'],
    frequencyDaily: 20,
  }),
  calls('listAdUnits', [{ limit: 50 }], 'GET', '/monetization/ad-units?limit=50'),
  calls(
    'createAdUnit',
    [
      {
        accountId: 'acc-1',
        network: 'admob',
        name: 'Top banner',
        adFormat: 'banner',
        typeOs: 'web',
        appBundle: '',
        siteDomain: 'a.test',
        siteId: ' ',
        serverVerify: true,
        rewardCount: 1,
      },
    ],
    'POST',
    '/monetization/ad-units',
    {
      accountId: 'acc-1',
      network: 'admob',
      name: 'Top banner',
      adFormat: 'banner',
      typeOs: 'web',
      siteDomain: 'a.test',
    },
    '(banner, blank site fields left out, reward members not sent)',
  ),
  sends(
    'createAdUnit',
    'POST',
    '/monetization/ad-units',
    {
      accountId: 'acc-1',
      network: 'admob',
      name: 'Reward',
      adFormat: 'rewarded',
      typeOs: 'android',
      appBundle: 'com.p',
      serverVerify: true,
      rewardCount: 1,
    },
    '(rewarded)',
  ),
];

const mediation: Row[] = [
  calls('getMediationRule', ['unit 1'], 'GET', '/monetization/mediation/rules?ad_unit_id=unit%201'),
  calls(
    'getMediationRule',
    [''],
    'GET',
    '/monetization/mediation/rules?ad_unit_id=',
    undefined,
    'with an empty id',
  ),
  sends('saveMediationRule', 'POST', '/monetization/mediation/rules', {
    adUnitId: 'u1',
    enabledNetworks: ['admob', 'meta'],
    floorEcpm: '1.500000',
  }),
  sends(
    'saveMediationRule',
    'POST',
    '/monetization/mediation/rules',
    { adUnitId: 'u1', enabledNetworks: [], floorEcpm: null },
    'without a floor sends an explicit null',
  ),
  calls(
    'rankMediationNetworks',
    [{ adUnitId: 'u1', country: 'US', from: '2026-12-01', to: '2026-12-12' }],
    'GET',
    '/monetization/mediation/ranking?ad_unit_id=u1&country=US&from=2026-12-01&to=2026-12-12',
  ),
  calls(
    'rankMediationNetworks',
    [{ adUnitId: 'u1', from: '2026-12-01', to: '2026-12-12' }],
    'GET',
    '/monetization/mediation/ranking?ad_unit_id=u1&from=2026-12-01&to=2026-12-12',
    undefined,
    'without a country',
  ),
];

const finance: Row[] = [
  calls('listDownline', [], 'GET', '/monetization/downline'),
  calls(
    'listDownline',
    ['2026-12-01'],
    'GET',
    '/monetization/downline?date=2026-12-01',
    undefined,
    'for a date',
  ),
  calls('listMonthlySettlementBoard', [], 'GET', '/monetization/settlements/monthly-board'),
  calls('listBalances', [{ limit: 10 }], 'GET', '/monetization/withdrawals/balances?limit=10'),
  calls('listWithdrawals', [{ limit: 20 }], 'GET', '/monetization/withdrawals?limit=20'),
  sends('requestWithdrawal', 'POST', '/monetization/withdrawals', {
    amount: '100.000000',
    currency: 'USD',
    payeeRole: 'merchant',
  }),
  sendsFor('createWithdrawalApproval', 'wd 1', 'POST', '/monetization/withdrawals/wd%201/approval', {
    submitterEmployeeId: 'e1',
    approverEmployeeId: 'e2',
  }),
  calls('decideWithdrawal', ['wd-1', 'rejected'], 'POST', '/monetization/withdrawals/wd-1/decision', {
    status: 'rejected',
  }),
  calls('payWithdrawal', ['wd-1', 'acct_9'], 'POST', '/monetization/withdrawals/wd-1/pay', {
    connectedAccountId: 'acct_9',
  }),
];

const advertiser: Row[] = [
  calls('listCampaigns', [{ limit: 20 }], 'GET', '/monetization/dsp/campaigns?limit=20'),
  calls(
    'createCampaign',
    [
      {
        name: 'Q3',
        bid: '1.000000',
        status: 'draft',
        dailyBudget: '50',
        totalBudget: '500',
      },
    ],
    'POST',
    '/monetization/dsp/campaigns',
    { name: 'Q3', bid: '1.000000', status: 'draft', dailyBudget: '50', totalBudget: '500' },
  ),
  sends(
    'createCampaign',
    'POST',
    '/monetization/dsp/campaigns',
    { name: 'Q3', bid: '1', status: 'draft', advertiserId: 'ent_brightcart' },
    'for an advertiser the platform chose',
  ),
  calls('setCampaignStatus', ['cmp/1', 'paused'], 'PATCH', '/monetization/dsp/campaigns/cmp%2F1', {
    status: 'paused',
  }),
  calls('listAdvertisers', [], 'GET', '/monetization/dsp/advertisers'),
  calls(
    'createCampaign',
    [{ name: 'Q3', bid: '1.000000', status: 'draft', dailyBudget: '', totalBudget: ' ' }],
    'POST',
    '/monetization/dsp/campaigns',
    { name: 'Q3', bid: '1.000000', status: 'draft' },
    'with blank budgets',
  ),
  calls(
    'listAdGroups',
    [{ campaignId: 'cmp 1', limit: 20 }],
    'GET',
    '/monetization/dsp/ad-groups?campaign_id=cmp+1&limit=20',
  ),
  calls('listAdGroups', [], 'GET', '/monetization/dsp/ad-groups', undefined, 'with nothing'),
  calls(
    'createAdGroup',
    [{ campaignId: 'cmp_1', name: 'G', bid: '', status: 'active' }],
    'POST',
    '/monetization/dsp/ad-groups',
    { campaignId: 'cmp_1', name: 'G', status: 'active' },
  ),
  calls(
    'listDirectAds',
    [{ adGroupId: 'ag_1', limit: 5 }],
    'GET',
    '/monetization/dsp/ads?ad_group_id=ag_1&limit=5',
  ),
  sends('createAd', 'POST', '/monetization/dsp/ads', {
    adGroupId: 'ag_1',
    creativeId: 'cr_1',
    landingUrl: 'https://l.test',
    status: 'active',
  }),
  calls('listCreatives', [{ limit: 20 }], 'GET', '/monetization/dsp/creatives?limit=20'),
  sends('createCreative', 'POST', '/monetization/dsp/creatives', {
    type: 'image',
    materialRef: 'cdn://a.png',
    auditStatus: 'draft',
  }),
  sends(
    'createCreative',
    'POST',
    '/monetization/dsp/creatives',
    { type: 'image', materialRef: 'cdn://a.png' },
    'without an audit status',
  ),
  calls('submitCreativeReview', ['cr 1'], 'POST', '/monetization/dsp/creatives/cr%201/review'),
  calls('listAdvertiserBalances', [{ limit: 10 }], 'GET', '/monetization/dsp/balances?limit=10'),
  sends('rechargeAdvertiser', 'POST', '/monetization/dsp/recharges', {
    amount: '100.000000',
    currency: 'USD',
  }),
  sends(
    'rechargeAdvertiser',
    'POST',
    '/monetization/dsp/recharges',
    { amount: '5', currency: 'USD', advertiserId: 'ent_sunpeak' },
    'for an advertiser the platform chose',
  ),
  calls(
    'deductDirectSpend',
    [
      {
        campaignId: 'c',
        adGroupId: 'g',
        adId: 'a',
        spend: '1.000000',
        date: '2026-12-12',
      },
    ],
    'POST',
    '/monetization/dsp/spend/deduct',
    { campaignId: 'c', adGroupId: 'g', adId: 'a', spend: '1.000000', date: '2026-12-12' },
  ),
  calls(
    'selectDirectFill',
    [
      {
        adUnitId: 'u1',
        country: 'US',
        ts: '2026-12-12T00:00:00Z',
        placementType: 'banner',
      },
    ],
    'POST',
    '/monetization/dsp/direct-fill',
    { adUnitId: 'u1', country: 'US', ts: '2026-12-12T00:00:00Z', placementType: 'banner' },
  ),
  sends(
    'selectDirectFill',
    'POST',
    '/monetization/dsp/direct-fill',
    { adUnitId: 'u1', ts: '2026-12-12T00:00:00Z' },
    'without country and placement',
  ),
];

const rule = {
  metric: 'fee_received',
  op: 'lt',
  threshold: '10.000000',
  windowSpec: '1d',
  channels: ['email'],
  enabled: true,
};
const alerts: Row[] = [
  calls('listAlertRules', [], 'GET', '/monetization/alerts/rules'),
  calls('createAlertRule', [rule], 'POST', '/monetization/alerts/rules', rule),
  sendsFor('updateAlertRule', 'r 1', 'PATCH', '/monetization/alerts/rules/r%201', rule),
  calls('setAlertRuleEnabled', ['r1', false], 'POST', '/monetization/alerts/rules/r1/enabled', {
    enabled: false,
  }),
  calls('scanAlerts', [], 'POST', '/monetization/alerts/scan'),
  calls('listAlertChannelRoutes', [], 'GET', '/monetization/alerts/channels'),
  sends('upsertAlertChannelRoute', 'PUT', '/monetization/alerts/channels', {
    channel: 'email',
    target: 'ops@a.test',
    enabled: true,
  }),
];

const openApi: Row[] = [
  calls('listOpenApiKeys', [], 'GET', '/monetization/open/api-keys'),
  sends('createOpenApiKey', 'POST', '/monetization/open/api-keys', {
    name: 'ci',
    scopes: ['report:read'],
    expiresAt: '2027-01-01T00:00:00Z',
  }),
  sends(
    'createOpenApiKey',
    'POST',
    '/monetization/open/api-keys',
    { name: 'ci', scopes: [] },
    'without expiry',
  ),
  calls('revokeOpenApiKey', ['key 1'], 'DELETE', '/monetization/open/api-keys/key%201'),
  calls('listWebhookSubscriptions', [], 'GET', '/monetization/open/webhooks'),
  sends('createWebhookSubscription', 'POST', '/monetization/open/webhooks', {
    url: 'https://h.test',
    events: ['a'],
    isActive: true,
    secret: 's3',
  }),
  calls(
    'createWebhookSubscription',
    [{ url: 'https://h.test', events: ['a'], isActive: false, secret: '' }],
    'POST',
    '/monetization/open/webhooks',
    { url: 'https://h.test', events: ['a'], isActive: false },
    'with a blank secret',
  ),
  sendsFor(
    'updateWebhookSubscription',
    'wh 1',
    'PATCH',
    '/monetization/open/webhooks/wh%201',
    { url: 'https://h.test', events: ['a', 'b'], isActive: true },
    'with the create body',
  ),
  sendsFor(
    'updateWebhookSubscription',
    'wh1',
    'PATCH',
    '/monetization/open/webhooks/wh1',
    { isActive: false },
    'with isActive alone',
  ),
  calls('deleteWebhookSubscription', ['wh1'], 'DELETE', '/monetization/open/webhooks/wh1'),
  calls(
    'listWebhookDeliveries',
    ['wh 1', 25],
    'GET',
    '/monetization/open/webhooks/wh%201/deliveries?limit=25',
  ),
  calls(
    'listWebhookDeliveries',
    ['wh1'],
    'GET',
    '/monetization/open/webhooks/wh1/deliveries',
    undefined,
    'without a limit',
  ),
];

const aiAndAudit: Row[] = [
  calls(
    'listPlacementProposals',
    [{ limit: 20 }],
    'GET',
    '/monetization/ai-skill/placement-proposals?limit=20',
  ),
  calls(
    'runPlacementOptimization',
    [
      {
        adUnitIds: ['u1', 'u2'],
        from: '2026-11-12',
        to: '2026-12-12',
        approverEmployeeId: 'emp-2',
        dryRun: true,
      },
    ],
    'POST',
    '/monetization/ai-skill/placement-proposals/run',
    {
      ad_unit_ids: ['u1', 'u2'],
      from: '2026-11-12',
      to: '2026-12-12',
      approver_employee_id: 'emp-2',
      dry_run: true,
    },
    '(body in snake case)',
  ),
  calls(
    'listAuditLogs',
    [
      {
        limit: 20,
        offset: 40,
        actorUserId: 'u 1',
        resourceType: 'mon_withdrawals',
        source: 'enterprise',
        startDate: '2026-12-01',
        endDate: '2026-12-12',
      },
    ],
    'GET',
    '/audit-logs/unified?limit=20&offset=40&actorUserId=u+1&resourceType=mon_withdrawals&source=enterprise&startDate=2026-12-01&endDate=2026-12-12',
  ),
  calls(
    'listAuditLogs',
    [{ limit: 20, offset: 0 }],
    'GET',
    '/audit-logs/unified?limit=20',
    undefined,
    'with offset 0',
  ),
  calls('exportUnifiedAuditCsv', [{ source: 'logto' }], 'GET', '/audit-logs/unified/export?source=logto'),
  calls('listAuditFacets', [], 'GET', '/audit-logs/unified/facets'),
];

const groups: [string, Row[]][] = [
  ['reports and saved report work', reports],
  ['ad sources, accounts and credential routes', supply],
  ['inventory', inventory],
  ['mediation', mediation],
  ['distribution, settlement and payouts', finance],
  ['advertiser', advertiser],
  ['alerts', alerts],
  ['open API keys and webhooks', openApi],
  ['AI proposals and audit trail', aiAndAudit],
];

describe.each(groups)('monetization client: %s', (_group, rows) => {
  it.each(rows)('%s', async (_name, call, verb, path, body) => {
    const { api, sent } = fakeTransport();
    await call(api);
    expect(sent).toHaveLength(1);
    const request = sent[0]!;
    expect(request.method).toBe(verb);
    expect(request.url).toBe(`${BASE}${path}`);
    expect(request.authorization).toBe('Bearer tok-1');
    if (body === undefined) {
      // No body argument: no body travels, and so no content type either.
      expect(request.rawBody).toBeUndefined();
      expect(request.contentType).toBeNull();
    } else {
      expect(request.body).toStrictEqual(body);
      expect(request.contentType).toBe('application/json');
    }
  });
});

// The 73 operations of the server that the console knows; every one is a method of the client.
const OPERATIONS = [
  'queryReport',
  'listColumnTemplates',
  'createColumnTemplate',
  'updateColumnTemplate',
  'deleteColumnTemplate',
  'listReportTemplates',
  'getReportTemplate',
  'createReportTemplate',
  'updateReportTemplate',
  'deleteReportTemplate',
  'getReportFunnel',
  'getSdkVersions',
  'getReportDrilldown',
  'listRevenue',
  'listDictionaries',
  'listNetworks',
  'getNetworkMeta',
  'listAccounts',
  'linkAccount',
  'listVaultCredentials',
  'startOAuthAuthorization',
  'getOAuthAuthorization',
  'listIntegrationSettings',
  'createIntegrationSetting',
  'createIntegrationCredential',
  'listMediaApps',
  'createMediaApp',
  'updateMediaApp',
  'getPlatformInstallUrl',
  'listAdSpaces',
  'createAdSpace',
  'listAdUnits',
  'createAdUnit',
  'getMediationRule',
  'saveMediationRule',
  'rankMediationNetworks',
  'listDownline',
  'listMonthlySettlementBoard',
  'listBalances',
  'listWithdrawals',
  'requestWithdrawal',
  'createWithdrawalApproval',
  'decideWithdrawal',
  'payWithdrawal',
  'listCampaigns',
  'createCampaign',
  'listAdGroups',
  'createAdGroup',
  'listDirectAds',
  'createAd',
  'listCreatives',
  'createCreative',
  'submitCreativeReview',
  'listAdvertiserBalances',
  'rechargeAdvertiser',
  'deductDirectSpend',
  'selectDirectFill',
  'listAlertRules',
  'createAlertRule',
  'updateAlertRule',
  'setAlertRuleEnabled',
  'scanAlerts',
  'listAlertChannelRoutes',
  'upsertAlertChannelRoute',
  'listOpenApiKeys',
  'createOpenApiKey',
  'revokeOpenApiKey',
  'listWebhookSubscriptions',
  'createWebhookSubscription',
  'updateWebhookSubscription',
  'deleteWebhookSubscription',
  'listWebhookDeliveries',
  'listPlacementProposals',
  'runPlacementOptimization',
  'listAuditLogs',
  'exportUnifiedAuditCsv',
  'listAuditFacets',
  'setCampaignStatus',
  'listAdvertisers',
];

describe('ids that a URL would resolve away', () => {
  // Every operation with an id in its path.
  const withId: [string, (api: MonetizationApi, id: string) => Promise<unknown>][] = [
    [
      'updateColumnTemplate',
      (api, id) => api.updateColumnTemplate(id, { columns: [{ key: 'date', order: 0 }] }),
    ],
    ['deleteColumnTemplate', (api, id) => api.deleteColumnTemplate(id)],
    ['getReportTemplate', (api, id) => api.getReportTemplate(id)],
    ['updateReportTemplate', (api, id) => api.updateReportTemplate(id, { name: 'n' })],
    ['deleteReportTemplate', (api, id) => api.deleteReportTemplate(id)],
    ['getNetworkMeta', (api, id) => api.getNetworkMeta(id)],
    ['updateMediaApp', (api, id) => api.updateMediaApp(id, { name: 'n' })],
    [
      'createWithdrawalApproval',
      (api, id) => api.createWithdrawalApproval(id, { submitterEmployeeId: 'a', approverEmployeeId: 'b' }),
    ],
    ['decideWithdrawal', (api, id) => api.decideWithdrawal(id, 'approved')],
    ['payWithdrawal', (api, id) => api.payWithdrawal(id, 'acct')],
    ['submitCreativeReview', (api, id) => api.submitCreativeReview(id)],
    [
      'updateAlertRule',
      (api, id) =>
        api.updateAlertRule(id, {
          metric: 'cpm',
          op: 'gt',
          threshold: '1',
          windowSpec: '1d',
          channels: [],
          enabled: true,
        }),
    ],
    ['setAlertRuleEnabled', (api, id) => api.setAlertRuleEnabled(id, false)],
    ['revokeOpenApiKey', (api, id) => api.revokeOpenApiKey(id)],
    ['updateWebhookSubscription', (api, id) => api.updateWebhookSubscription(id, { isActive: false })],
    ['deleteWebhookSubscription', (api, id) => api.deleteWebhookSubscription(id)],
    ['listWebhookDeliveries', (api, id) => api.listWebhookDeliveries(id)],
  ];
  const rows = withId.flatMap(([name, call]) => ['.', '..', ''].map((id) => [name, id, call] as const));

  it.each(rows)('%s(%j) rejects and sends nothing', async (_name, id, call) => {
    const { api, sent } = fakeTransport();
    await expect(call(api, id)).rejects.toThrow('not a usable id');
    expect(sent).toEqual([]);
  });

  it.each(withId)('%s sends an id with dots and slashes as one segment', async (_name, call) => {
    const { api, sent } = fakeTransport();
    await call(api, '../x');
    expect(sent).toHaveLength(1);
    expect(sent[0]!.url).toContain('/..%2Fx');
  });
});

describe('monetization client as a whole', () => {
  it('has exactly the known operations, and each of them is exercised by a table above', () => {
    const { api } = fakeTransport();
    expect(Object.keys(api).sort()).toEqual([...OPERATIONS].sort());
    const tabled = new Set(groups.flatMap(([, rows]) => rows.map(([name]) => name.split(' ')[0]!)));
    expect(OPERATIONS.filter((name) => !tabled.has(name))).toEqual([]);
  });

  it('asks the token getter afresh on every call', async () => {
    const { api, sent, setToken } = fakeTransport();
    await api.listNetworks();
    setToken('tok-2');
    await api.listNetworks();
    expect(sent.map((s) => s.authorization)).toEqual(['Bearer tok-1', 'Bearer tok-2']);
  });

  it.each([
    ['a JSON list', () => Response.json([{ network: 'admob' }]), [{ network: 'admob' }]],
    ['an empty body', () => new Response('', { status: 200 }), null],
    ['204', () => new Response(null, { status: 204 }), null],
    ['text that is not JSON', () => new Response('ok, done', { status: 200 }), 'ok, done'],
  ])('resolves to the body as read: %s', async (_case, answer, expected) => {
    const { api } = fakeTransport(answer);
    await expect(api.listNetworks()).resolves.toEqual(expected);
  });

  it.each([
    [
      'a JSON message',
      () => Response.json({ message: 'floor must be positive' }, { status: 422 }),
      'floor must be positive',
      422,
    ],
    [
      'no usable message',
      () => Response.json({ message: 7 }, { status: 500 }),
      'Monetization API request failed with HTTP 500',
      500,
    ],
    ['a plain-text body', () => new Response('upstream down', { status: 502 }), 'upstream down', 502],
  ])('rejects a non-2xx answer with a MonetizationApiError: %s', async (_case, answer, message, status) => {
    const { api } = fakeTransport(answer);
    const error = await api
      .saveMediationRule({ adUnitId: 'u', enabledNetworks: [], floorEcpm: null })
      .catch((e: unknown) => e);
    expect(error).toBeInstanceOf(MonetizationApiError);
    expect((error as MonetizationApiError).message).toBe(message);
    expect((error as MonetizationApiError).status).toBe(status);
  });

  it('passes a transport failure through unchanged', async () => {
    const failure = new TypeError('Load failed');
    const api = createMonetizationApi({
      apiBase: BASE,
      fetch: (() => Promise.reject(failure)) as typeof fetch,
    });
    await expect(api.listAlertRules()).rejects.toBe(failure);
  });

  it('resolves the audit export to its CSV text', async () => {
    const { api } = fakeTransport(() => new Response('id,action\n1,withdrawal.approve', { status: 200 }));
    await expect(api.exportUnifiedAuditCsv()).resolves.toBe('id,action\n1,withdrawal.approve');
  });
});

// The console's one client of the monetization API: one method per server operation, no state.
import {
  createMonetizationRequest,
  type MonetizationCoreConfig,
  type MonetizationRequest,
} from '../../app/api/monetizationCore';
import {
  adGroupListQuery,
  auditLogQuery,
  directAdListQuery,
  limitQuery,
  rankingQuery,
  templateListQuery,
  type AuditLogParams,
} from '../../app/api/queries';
import { pathSegment } from './pathSegment';
import type {
  AdGroup,
  AdGroupInput,
  AdGroupListParams,
  AdSpace,
  AdSpaceInput,
  AdUnit,
  AdUnitInput,
  Advertiser,
  AdvertiserBalance,
  AlertChannelRoute,
  AlertChannelRouteInput,
  AlertRule,
  AlertRuleInput,
  AlertScanResult,
  AuditFacets,
  AuditLogPage,
  Campaign,
  CampaignInput,
  CampaignSwitch,
  ColumnTemplate,
  ColumnTemplateInput,
  Creative,
  CreativeInput,
  DirectAd,
  DirectAdInput,
  DirectAdListParams,
  DirectFillInput,
  DirectSpendInput,
  InstallPlatform,
  IntegrationCredentialInput,
  IntegrationSetting,
  IntegrationSettingInput,
  LimitParams,
  LinkAccountInput,
  MediaApp,
  MediaAppChanges,
  MediaAppInput,
  MediationRule,
  MediationRuleInput,
  NetworkAccount,
  NetworkDescriptor,
  NetworkRank,
  OAuthAuthorization,
  OpenApiKey,
  OpenApiKeyInput,
  OptimizationRun,
  PayeeBalance,
  PlacementOptimizationInput,
  PlacementProposal,
  RankingParams,
  RechargeInput,
  ReportQuery,
  ReportResult,
  ReportTemplate,
  ReportTemplateInput,
  TemplateListParams,
  Unread,
  VaultCredential,
  WebhookDelivery,
  WebhookInput,
  WebhookSubscription,
  Withdrawal,
  WithdrawalApprovalInput,
  WithdrawalDecision,
  WithdrawalRequestInput,
} from './types';

export type MonetizationApiConfig = MonetizationCoreConfig;

export interface MonetizationApi {
  // Reports and saved report work
  queryReport(query: ReportQuery): Promise<ReportResult>;
  listColumnTemplates(params?: TemplateListParams): Promise<ColumnTemplate[]>;
  createColumnTemplate(input: ColumnTemplateInput): Promise<Unread>;
  updateColumnTemplate(id: string, changes: Partial<ColumnTemplateInput>): Promise<Unread>;
  deleteColumnTemplate(id: string): Promise<Unread>;
  listReportTemplates(params?: TemplateListParams): Promise<ReportTemplate[]>;
  getReportTemplate(id: string): Promise<Unread>;
  createReportTemplate(input: ReportTemplateInput): Promise<Unread>;
  updateReportTemplate(id: string, changes: Partial<ReportTemplateInput>): Promise<Unread>;
  deleteReportTemplate(id: string): Promise<Unread>;
  getReportFunnel(): Promise<Unread>;
  getSdkVersions(): Promise<Unread>;
  getReportDrilldown(): Promise<Unread>;
  listRevenue(date?: string): Promise<Unread>;
  listDictionaries(): Promise<Unread>;
  // Ad sources, accounts and credential routes
  listNetworks(): Promise<NetworkDescriptor[]>;
  getNetworkMeta(network: string): Promise<Unread>;
  listAccounts(params?: LimitParams): Promise<NetworkAccount[]>;
  linkAccount(input: LinkAccountInput): Promise<Unread>;
  listVaultCredentials(network?: string): Promise<VaultCredential[]>;
  startOAuthAuthorization(network: string): Promise<OAuthAuthorization>;
  getOAuthAuthorization(id: string): Promise<OAuthAuthorization>;
  listIntegrationSettings(): Promise<IntegrationSetting[]>;
  createIntegrationSetting(input: IntegrationSettingInput): Promise<Unread>;
  createIntegrationCredential(input: IntegrationCredentialInput): Promise<Unread>;
  // Inventory
  listMediaApps(params?: LimitParams): Promise<MediaApp[]>;
  createMediaApp(input: MediaAppInput): Promise<Unread>;
  updateMediaApp(id: string, changes: MediaAppChanges): Promise<Unread>;
  getPlatformInstallUrl(platform: InstallPlatform, shop: string): Promise<{ url?: string }>;
  listAdSpaces(params?: LimitParams): Promise<AdSpace[]>;
  createAdSpace(input: AdSpaceInput): Promise<Unread>;
  listAdUnits(params?: LimitParams): Promise<AdUnit[]>;
  createAdUnit(input: AdUnitInput): Promise<Unread>;
  // Mediation
  getMediationRule(adUnitId: string): Promise<MediationRule | null>;
  saveMediationRule(input: MediationRuleInput): Promise<Unread>;
  rankMediationNetworks(params: RankingParams): Promise<NetworkRank[]>;
  // Distribution, settlement and payouts
  listDownline(date?: string): Promise<ReportResult>;
  listMonthlySettlementBoard(): Promise<Unread>;
  listBalances(params?: LimitParams): Promise<PayeeBalance[]>;
  listWithdrawals(params?: LimitParams): Promise<Withdrawal[]>;
  requestWithdrawal(input: WithdrawalRequestInput): Promise<Unread>;
  createWithdrawalApproval(id: string, input: WithdrawalApprovalInput): Promise<Unread>;
  decideWithdrawal(id: string, status: WithdrawalDecision, reason?: string): Promise<Unread>;
  payWithdrawal(id: string, connectedAccountId: string): Promise<Unread>;
  // Advertiser (direct demand)
  listCampaigns(params?: LimitParams): Promise<Campaign[]>;
  createCampaign(input: CampaignInput): Promise<{ id?: string }>;
  setCampaignStatus(id: string, status: CampaignSwitch): Promise<Campaign>;
  listAdvertisers(): Promise<Advertiser[]>;
  listAdGroups(params?: AdGroupListParams): Promise<AdGroup[]>;
  createAdGroup(input: AdGroupInput): Promise<{ id?: string }>;
  listDirectAds(params?: DirectAdListParams): Promise<DirectAd[]>;
  createAd(input: DirectAdInput): Promise<Unread>;
  listCreatives(params?: LimitParams): Promise<Creative[]>;
  createCreative(input: CreativeInput): Promise<{ id?: string }>;
  submitCreativeReview(id: string): Promise<Unread>;
  listAdvertiserBalances(params?: LimitParams): Promise<AdvertiserBalance[]>;
  rechargeAdvertiser(input: RechargeInput): Promise<{ status?: string; currency?: string }>;
  deductDirectSpend(input: DirectSpendInput): Promise<Unread>;
  selectDirectFill(input: DirectFillInput): Promise<{ status?: string; id?: string }>;
  // Alerts
  listAlertRules(): Promise<AlertRule[]>;
  createAlertRule(input: AlertRuleInput): Promise<Unread>;
  updateAlertRule(id: string, input: AlertRuleInput): Promise<Unread>;
  setAlertRuleEnabled(id: string, enabled: boolean): Promise<Unread>;
  scanAlerts(): Promise<AlertScanResult>;
  listAlertChannelRoutes(): Promise<AlertChannelRoute[]>;
  upsertAlertChannelRoute(input: AlertChannelRouteInput): Promise<Unread>;
  // Open API keys and webhooks
  listOpenApiKeys(): Promise<OpenApiKey[]>;
  createOpenApiKey(input: OpenApiKeyInput): Promise<Unread>;
  revokeOpenApiKey(id: string): Promise<Unread>;
  listWebhookSubscriptions(): Promise<WebhookSubscription[]>;
  createWebhookSubscription(input: WebhookInput): Promise<Unread>;
  updateWebhookSubscription(id: string, changes: WebhookInput | { isActive: boolean }): Promise<Unread>;
  deleteWebhookSubscription(id: string): Promise<Unread>;
  listWebhookDeliveries(id: string, limit?: number): Promise<WebhookDelivery[]>;
  // AI yield proposals
  listPlacementProposals(params?: LimitParams): Promise<PlacementProposal[]>;
  runPlacementOptimization(input: PlacementOptimizationInput): Promise<OptimizationRun>;
  // Audit trail
  listAuditLogs(params?: AuditLogParams): Promise<AuditLogPage>;
  exportUnifiedAuditCsv(params?: AuditLogParams): Promise<string>;
  listAuditFacets(): Promise<AuditFacets>;
}

const M = '/monetization';

/** Every operation answers by its promise: a refused id (see pathSegment) rejects it instead of throwing. */
function rejectingThrows(api: MonetizationApi): MonetizationApi {
  const wrapped: Record<string, unknown> = {};
  for (const [name, operation] of Object.entries(api) as [string, (...args: unknown[]) => unknown][]) {
    wrapped[name] = (...args: unknown[]) => {
      try {
        return operation(...args);
      } catch (error) {
        return Promise.reject(error);
      }
    };
  }
  return wrapped as unknown as MonetizationApi;
}

/** `?key=value` for a single parameter, percent-encoded; nothing when the value is missing or empty. */
function single(path: string, key: string, value: string | number | undefined): string {
  return value ? `${path}?${key}=${encodeURIComponent(String(value))}` : path;
}

/** The value, or nothing when it is a blank text (so the member is left out of the body). */
function nonBlank(value: string | undefined): string | undefined {
  return value === undefined || value.trim() === '' ? undefined : value;
}

/** The value, or nothing when it was not given (null counts as not given). */
function given<T>(value: T | null | undefined): T | undefined {
  return value ?? undefined;
}

export function createMonetizationApi(config: MonetizationApiConfig): MonetizationApi {
  const request: MonetizationRequest = createMonetizationRequest(config);
  // JSON.stringify leaves members holding undefined out of the text, which is how absent members vanish.
  const get = <T>(path: string) => request(path) as Promise<T>;
  const del = (path: string) => request(path, { method: 'DELETE' });
  const send = <T>(method: 'POST' | 'PATCH' | 'PUT', path: string, body?: object) =>
    request(path, body === undefined ? { method } : { method, body: JSON.stringify(body) }) as Promise<T>;

  const api: MonetizationApi = {
    queryReport: (query) => send('POST', `${M}/reports/query`, query),
    listColumnTemplates: (params) => get(templateListQuery(`${M}/column-templates`, params)),
    createColumnTemplate: ({ pageCode, columns }) =>
      send('POST', `${M}/column-templates`, {
        pageCode,
        columns: columns.map(({ key, order }) => ({ key, order })),
      }),
    updateColumnTemplate: (id, changes) => send('PATCH', `${M}/column-templates/${pathSegment(id)}`, changes),
    deleteColumnTemplate: (id) => del(`${M}/column-templates/${pathSegment(id)}`),
    listReportTemplates: (params) => get(templateListQuery(`${M}/report-templates`, params)),
    getReportTemplate: (id) => get(`${M}/report-templates/${pathSegment(id)}`),
    createReportTemplate: ({ name, pageCode, filters }) =>
      send('POST', `${M}/report-templates`, {
        name,
        pageCode,
        filters: {
          groupByList: filters.groupByList,
          metrics: filters.metrics,
          revenueBasis: filters.revenueBasis,
        },
      }),
    updateReportTemplate: (id, changes) => send('PATCH', `${M}/report-templates/${pathSegment(id)}`, changes),
    deleteReportTemplate: (id) => del(`${M}/report-templates/${pathSegment(id)}`),
    getReportFunnel: () => get(`${M}/reports/funnel`),
    getSdkVersions: () => get(`${M}/reports/sdk-versions`),
    getReportDrilldown: () => get(`${M}/reports/drilldown`),
    listRevenue: (date) => get(single(`${M}/revenue`, 'date', date)),
    listDictionaries: () => get(`${M}/dictionaries`),

    listNetworks: () => get(`${M}/networks`),
    getNetworkMeta: (network) => get(`${M}/networks/${pathSegment(network)}/meta`),
    listAccounts: (params) => get(limitQuery(`${M}/accounts`, params)),
    linkAccount: (input) =>
      send('POST', `${M}/accounts/link`, {
        network: input.network,
        vaultCredentialId: input.vaultCredentialId,
        externalAccountId: given(input.externalAccountId),
      }),
    listVaultCredentials: (network) => get(single(`${M}/vault-credentials`, 'network', network)),
    startOAuthAuthorization: (network) => send('POST', `${M}/oauth/authorizations`, { network }),
    getOAuthAuthorization: (id) => get(`${M}/oauth/authorizations/${pathSegment(id)}`),
    listIntegrationSettings: () => get(`${M}/integration-settings`),
    createIntegrationSetting: (input) =>
      send('POST', `${M}/integration-settings`, {
        ownerType: input.ownerType,
        network: input.network,
        credentialRef: input.credentialRef,
        provider: nonBlank(input.provider),
        mode: nonBlank(input.mode),
        credType: nonBlank(input.credType),
        externalAccountId: nonBlank(input.externalAccountId),
        apiVersion: nonBlank(input.apiVersion),
        enabled: input.enabled,
      }),
    createIntegrationCredential: (input) =>
      send('POST', `${M}/integration-settings/credentials`, {
        ownerType: input.ownerType,
        network: input.network,
        apiKey: input.apiKey,
        apiSecret: nonBlank(input.apiSecret),
        externalAccountId: given(input.externalAccountId),
        apiVersion: nonBlank(input.apiVersion),
        enabled: input.enabled,
        metadata: {
          reportEndpoint: input.reportEndpoint,
          authHeaderName: 'X-API-Key',
          secretHeaderName: 'X-API-Secret',
        },
      }),

    listMediaApps: (params) => get(limitQuery(`${M}/media-apps`, params)),
    createMediaApp: ({ name, platform, packageName, status }) =>
      send('POST', `${M}/media-apps`, { name, platform, packageName, status }),
    updateMediaApp: (id, changes) => send('PATCH', `${M}/media-apps/${pathSegment(id)}`, changes),
    // The platform is one of two fixed words, so it goes into the path as it is.
    getPlatformInstallUrl: (platform, shop) =>
      get(`${M}/apps/${pathSegment(platform)}/install?shop=${encodeURIComponent(shop)}`),
    listAdSpaces: (params) => get(limitQuery(`${M}/ad-spaces`, params)),
    createAdSpace: ({ appId, name, adFormat, area, countries, frequencyDaily }) =>
      send('POST', `${M}/ad-spaces`, { appId, name, adFormat, area, countries, frequencyDaily }),
    listAdUnits: (params) => get(limitQuery(`${M}/ad-units`, params)),
    createAdUnit: (input) => {
      const rewarded = input.adFormat === 'rewarded';
      return send('POST', `${M}/ad-units`, {
        accountId: input.accountId,
        network: input.network,
        name: input.name,
        adFormat: input.adFormat,
        typeOs: input.typeOs,
        appBundle: nonBlank(input.appBundle),
        siteDomain: nonBlank(input.siteDomain),
        siteId: nonBlank(input.siteId),
        serverVerify: rewarded ? input.serverVerify : undefined,
        rewardCount: rewarded ? input.rewardCount : undefined,
      });
    },

    getMediationRule: (adUnitId) => get(`${M}/mediation/rules?ad_unit_id=${encodeURIComponent(adUnitId)}`),
    saveMediationRule: ({ adUnitId, enabledNetworks, floorEcpm }) =>
      send('POST', `${M}/mediation/rules`, { adUnitId, enabledNetworks, floorEcpm: floorEcpm ?? null }),
    rankMediationNetworks: (params) => get(rankingQuery(`${M}/mediation/ranking`, params)),

    listDownline: (date) => get(single(`${M}/downline`, 'date', date)),
    listMonthlySettlementBoard: () => get(`${M}/settlements/monthly-board`),
    listBalances: (params) => get(limitQuery(`${M}/withdrawals/balances`, params)),
    listWithdrawals: (params) => get(limitQuery(`${M}/withdrawals`, params)),
    requestWithdrawal: ({ amount, currency, payeeRole, note }) =>
      send('POST', `${M}/withdrawals`, { amount, currency, payeeRole, ...(note ? { note } : {}) }),
    createWithdrawalApproval: (id, { submitterEmployeeId, approverEmployeeId }) =>
      send('POST', `${M}/withdrawals/${pathSegment(id)}/approval`, {
        submitterEmployeeId,
        approverEmployeeId,
      }),
    decideWithdrawal: (id, status, reason) =>
      send('POST', `${M}/withdrawals/${pathSegment(id)}/decision`, { status, ...(reason ? { reason } : {}) }),
    payWithdrawal: (id, connectedAccountId) =>
      send('POST', `${M}/withdrawals/${pathSegment(id)}/pay`, { connectedAccountId }),

    listCampaigns: (params) => get(limitQuery(`${M}/dsp/campaigns`, params)),
    createCampaign: (input) =>
      send('POST', `${M}/dsp/campaigns`, {
        name: input.name,
        bid: input.bid,
        status: input.status,
        dailyBudget: nonBlank(input.dailyBudget),
        totalBudget: nonBlank(input.totalBudget),
        advertiserId: given(input.advertiserId),
      }),
    setCampaignStatus: (id, status) => send('PATCH', `${M}/dsp/campaigns/${pathSegment(id)}`, { status }),
    listAdvertisers: () => get(`${M}/dsp/advertisers`),
    listAdGroups: (params) => get(adGroupListQuery(`${M}/dsp/ad-groups`, params)),
    createAdGroup: (input) =>
      send('POST', `${M}/dsp/ad-groups`, {
        campaignId: input.campaignId,
        name: input.name,
        bid: nonBlank(input.bid),
        status: input.status,
      }),
    listDirectAds: (params) => get(directAdListQuery(`${M}/dsp/ads`, params)),
    createAd: ({ adGroupId, creativeId, landingUrl, status }) =>
      send('POST', `${M}/dsp/ads`, { adGroupId, creativeId, landingUrl, status }),
    listCreatives: (params) => get(limitQuery(`${M}/dsp/creatives`, params)),
    createCreative: (input) =>
      send('POST', `${M}/dsp/creatives`, {
        type: input.type,
        materialRef: input.materialRef,
        auditStatus: given(input.auditStatus),
        advertiserId: given(input.advertiserId),
      }),
    submitCreativeReview: (id) => send('POST', `${M}/dsp/creatives/${pathSegment(id)}/review`),
    listAdvertiserBalances: (params) => get(limitQuery(`${M}/dsp/balances`, params)),
    rechargeAdvertiser: ({ amount, currency, advertiserId }) =>
      send('POST', `${M}/dsp/recharges`, { amount, currency, advertiserId: given(advertiserId) }),
    deductDirectSpend: ({ campaignId, adGroupId, adId, spend, date }) =>
      send('POST', `${M}/dsp/spend/deduct`, { campaignId, adGroupId, adId, spend, date }),
    selectDirectFill: (input) =>
      send('POST', `${M}/dsp/direct-fill`, {
        adUnitId: input.adUnitId,
        country: given(input.country),
        ts: input.ts,
        placementType: given(input.placementType),
      }),

    listAlertRules: () => get(`${M}/alerts/rules`),
    createAlertRule: (input) => send('POST', `${M}/alerts/rules`, alertRuleBody(input)),
    updateAlertRule: (id, input) =>
      send('PATCH', `${M}/alerts/rules/${pathSegment(id)}`, alertRuleBody(input)),
    setAlertRuleEnabled: (id, enabled) =>
      send('POST', `${M}/alerts/rules/${pathSegment(id)}/enabled`, { enabled }),
    scanAlerts: () => send('POST', `${M}/alerts/scan`),
    listAlertChannelRoutes: () => get(`${M}/alerts/channels`),
    upsertAlertChannelRoute: ({ channel, target, enabled }) =>
      send('PUT', `${M}/alerts/channels`, { channel, target, enabled }),

    listOpenApiKeys: () => get(`${M}/open/api-keys`),
    createOpenApiKey: ({ name, scopes, expiresAt }) =>
      send('POST', `${M}/open/api-keys`, { name, scopes, expiresAt: given(expiresAt) }),
    revokeOpenApiKey: (id) => del(`${M}/open/api-keys/${pathSegment(id)}`),
    listWebhookSubscriptions: () => get(`${M}/open/webhooks`),
    createWebhookSubscription: (input) => send('POST', `${M}/open/webhooks`, webhookBody(input)),
    updateWebhookSubscription: (id, changes) =>
      send(
        'PATCH',
        `${M}/open/webhooks/${pathSegment(id)}`,
        'url' in changes ? webhookBody(changes) : { isActive: changes.isActive },
      ),
    deleteWebhookSubscription: (id) => del(`${M}/open/webhooks/${pathSegment(id)}`),
    listWebhookDeliveries: (id, limit) =>
      get(single(`${M}/open/webhooks/${pathSegment(id)}/deliveries`, 'limit', limit)),

    listPlacementProposals: (params) => get(limitQuery(`${M}/ai-skill/placement-proposals`, params)),
    runPlacementOptimization: (input) =>
      send('POST', `${M}/ai-skill/placement-proposals/run`, {
        ad_unit_ids: input.adUnitIds,
        from: input.from,
        to: input.to,
        approver_employee_id: input.approverEmployeeId,
        dry_run: input.dryRun,
      }),

    listAuditLogs: (params) => get(auditLogQuery('/audit-logs/unified', params)),
    exportUnifiedAuditCsv: async (params) => {
      const body = await request(auditLogQuery('/audit-logs/unified/export', params));
      return typeof body === 'string' ? body : body == null ? '' : JSON.stringify(body);
    },
    listAuditFacets: () => get('/audit-logs/unified/facets'),
  };
  return rejectingThrows(api);
}

function alertRuleBody(input: AlertRuleInput): object {
  const { metric, op, threshold, windowSpec, channels, enabled } = input;
  return { metric, op, threshold, windowSpec, channels, enabled };
}

function webhookBody(input: WebhookInput): object {
  return { url: input.url, events: input.events, isActive: input.isActive, secret: nonBlank(input.secret) };
}

// Shapes of what the monetization API accepts and answers. Answers are typed as the server may send
// them: every member optional, and where the server uses either camel or snake case both are listed.
// The normalisers in ./normalize.ts turn them into the records the pages read.

export type RevenueBasis = 'estimated' | 'settled';

export interface DateRange {
  from: string;
  to: string;
}

export interface ReportQuery {
  groupByList: string[];
  metrics: string[];
  dateRange: DateRange;
  dateCompare?: 'prev_period';
  revenueBasis: RevenueBasis;
  limit: number;
}

export type ReportRow = Record<string, unknown>;

export interface ReportResult {
  enterpriseId?: string;
  projection?: { view?: string; columns?: string[] };
  rows?: ReportRow[];
  totals?: ReportRow;
  totalRows?: number;
  query?: {
    groupByList?: string[];
    metrics?: string[];
    revenueBasis?: string;
    dateRange?: Partial<DateRange>;
    dateCompare?: string;
  };
}

export interface CredentialField {
  fieldCode?: string;
  label?: string;
  type?: 'text' | 'password' | 'url' | 'oauth' | string;
  required?: boolean;
  helpText?: string;
  customComponent?: string;
}

export interface NetworkDescriptor {
  network?: string;
  authType?: 'oauth' | 'api_key' | string;
  supportedPlacements?: string[];
  supportedCurrencies?: string[];
  credentialSchema?: CredentialField[];
  revenueGranularity?: string;
}

export interface NetworkAccount {
  id?: string;
  externalAccountId?: string;
  network?: string;
  enterpriseId?: string;
  status?: string;
}

export interface AdUnit {
  id?: string;
  name?: string;
  network?: string;
  adFormat?: string;
  typeOs?: string;
  auditStatus?: string;
  enabled?: boolean;
}

export interface MediaApp {
  id?: string;
  name?: string;
  platform?: string;
  appKey?: string;
  adSpaceCount?: number | string;
  status?: string;
  allowedOrigins?: string[];
  /** The organisation that owns the app (the one its embed snippet serves). */
  enterpriseId?: string;
}

export interface AdSpace {
  id?: string;
  name?: string;
  adFormat?: string;
  area?: string;
  enabled?: boolean;
  status?: string;
}

export type Amount = string | number | null;

export interface PayeeBalance {
  id?: string;
  payeeEnterpriseId?: string;
  payeeRole?: string;
  currency?: string;
  availableAmount?: Amount;
  available_amount?: Amount;
  pendingAmount?: Amount;
  pending_amount?: Amount;
  withdrawnTotal?: Amount;
  withdrawn_total?: Amount;
}

export interface Withdrawal {
  id?: string;
  amount?: Amount;
  currency?: string;
  payeeEnterpriseId?: string;
  status?: string;
  requestedAt?: string;
  approvedAt?: string;
  paidAt?: string;
  payChannel?: string;
  payRef?: string;
  payeeName?: string;
  note?: string | null;
  decisionReason?: string | null;
}

export interface IntegrationSetting {
  id?: string;
  ownerType?: string;
  owner_type?: string;
  network?: string;
  credentialRef?: string;
  credential_ref?: string;
  provider?: string;
  mode?: string;
  credType?: string;
  cred_type?: string;
  enabled?: boolean;
  updatedAt?: string;
  updated_at?: string;
}

export interface MediationRule {
  enabledNetworks?: string[];
  enabled_networks?: string[];
  floorEcpm?: string | null;
  floor_ecpm?: string | null;
  updatedAt?: string;
  updated_at?: string;
  metadata?: { updatedAt?: string; updated_at?: string };
}

export interface NetworkRank {
  network?: string;
  ecpm?: string;
  cpm?: string;
  estimatedEcpm?: string;
  fillRate?: string;
  rate_fill?: string;
  score?: number;
}

export interface AlertRule {
  id?: string;
  metric?: string;
  op?: string;
  threshold?: string;
  windowSpec?: string;
  window_spec?: string;
  channels?: string[];
  enabled?: boolean;
  updatedAt?: string;
  updated_at?: string;
}

export interface AlertChannelRoute {
  id?: string;
  channel?: string;
  target?: string;
  enabled?: boolean;
}

export interface AlertScanResult {
  scanned?: number | string;
  fired?: number | string;
  skipped?: number | string;
  failed?: number | string;
}

export interface OpenApiKey {
  id?: string;
  name?: string;
  keyPrefix?: string;
  key_prefix?: string;
  scopes?: string[];
  status?: string;
  expiresAt?: string | null;
  expires_at?: string | null;
  revokedAt?: string | null;
  revoked_at?: string | null;
  createdAt?: string;
  created_at?: string;
}

export interface WebhookSubscription {
  id?: string;
  url?: string;
  events?: string[];
  isActive?: boolean;
  is_active?: boolean;
  createdAt?: string;
  created_at?: string;
  updatedAt?: string;
  updated_at?: string;
}

export interface WebhookDelivery {
  id?: string;
  event?: string;
  status?: string;
  attempts?: number | string;
  statusCode?: number;
  status_code?: number;
  createdAt?: string;
  created_at?: string;
}

export interface Campaign {
  id?: string;
  name?: string;
  status?: string;
  bid?: Amount;
  daily_budget?: Amount;
  total_spend?: Amount;
  totalSpend?: Amount;
  today_spend?: Amount;
  /** The advertiser the campaign belongs to. */
  enterprise_id?: string;
}

/** An advertiser a campaign, creative or recharge can be for. */
export interface Advertiser {
  id?: string;
  slug?: string;
  name?: string;
}

export type CampaignSwitch = 'active' | 'paused';

export interface AdGroup {
  id?: string;
  name?: string;
  campaign_id?: string;
  status?: string;
}

export interface DirectAd {
  id?: string;
  creative_id?: string;
  landing_url?: string;
  status?: string;
}

export interface Creative {
  id?: string;
  type?: string;
  material_ref?: string;
  audit_status?: string;
}

export interface AdvertiserBalance {
  currency?: string;
  available_amount?: Amount;
  availableAmount?: Amount;
  spent_total?: Amount;
  spentTotal?: Amount;
  updated_at?: string;
  enterprise_id?: string;
}

export interface PlacementProposal {
  id?: string;
  title?: string;
  status?: string;
  adUnitId?: string;
  fromNetwork?: string;
  toNetwork?: string;
  expectedLiftPct?: number | string;
  comment?: string;
  createdAt?: string;
  decidedAt?: string;
  updatedAt?: string;
}

export interface OptimizationRun {
  status?: string;
  created?: number;
  proposals?: PlacementProposal[];
}

export interface AuditLogEntry {
  id?: string;
  source?: string;
  action?: string;
  resourceType?: string;
  resourceId?: string;
  actorEmail?: string;
  actorUserId?: string;
  occurredAt?: string;
}

export interface AuditLogPage {
  data?: AuditLogEntry[];
  total?: number | string;
}

/** What the audit filters can choose from. */
export interface AuditFacets {
  sources?: string[];
  resourceTypes?: string[];
  actors?: { id?: string; email?: string | null }[];
}

export type TemplateColumn = string | { key?: unknown; metric?: unknown; field?: unknown };

export interface ColumnTemplate {
  id?: string;
  pageCode?: string;
  page_code?: string;
  columns?: TemplateColumn[];
  updatedAt?: string;
  updated_at?: string;
}

export interface ReportTemplate {
  id?: string;
  name?: string;
  pageCode?: string;
  page_code?: string;
  filters?: {
    groupByList?: unknown[];
    group_by_list?: unknown[];
    metrics?: unknown[];
    revenueBasis?: string;
  };
  updatedAt?: string;
  updated_at?: string;
}

/** An answer whose shape the console does not read. */
export type Unread = unknown;

// ---- Arguments ----

export interface LimitParams {
  limit?: number;
}

export interface TemplateListParams {
  pageCode?: string;
  userId?: string;
}

export interface ColumnTemplateInput {
  pageCode: string;
  columns: { key: string; order: number }[];
}

export interface ReportTemplateInput {
  name: string;
  pageCode: string;
  filters: { groupByList: string[]; metrics: string[]; revenueBasis: RevenueBasis };
}

export interface LinkAccountInput {
  network: string;
  vaultCredentialId: string;
  externalAccountId?: string;
}

/** A stored credential of the caller's own enterprise: a reference only, never the secret. */
export interface VaultCredential {
  id?: string;
  ref?: string;
  network?: string;
  kind?: string;
  enterpriseId?: string;
  createdAt?: string;
}

/** One attempt to authorize at an OAuth ad source in the system browser. */
export interface OAuthAuthorization {
  id?: string;
  network?: string;
  status?: string;
  authorizeUrl?: string;
  vaultCredentialId?: string | null;
}

export interface IntegrationSettingInput {
  ownerType: string;
  network: string;
  credentialRef: string;
  /** The five below are left out when blank. */
  provider?: string;
  mode?: string;
  credType?: string;
  externalAccountId?: string;
  apiVersion?: string;
  enabled: boolean;
}

export interface IntegrationCredentialInput {
  ownerType: string;
  network: string;
  apiKey: string;
  /** Left out when not given. */
  apiSecret?: string;
  externalAccountId?: string;
  /** Left out when blank. */
  apiVersion?: string;
  enabled: boolean;
  reportEndpoint: string;
}

export interface MediaAppInput {
  name: string;
  platform: string;
  packageName: string;
  status: string;
}

export interface MediaAppChanges {
  allowedOrigins?: string[];
  name?: string;
  status?: string;
}

export type InstallPlatform = 'shopify' | 'shoplazza';

export interface AdSpaceInput {
  appId: string;
  name: string;
  adFormat: string;
  area: 'overseas' | 'domestic' | 'global';
  countries: string[];
  frequencyDaily: number;
}

export interface AdUnitInput {
  accountId: string;
  network: string;
  name: string;
  adFormat: string;
  typeOs: string;
  /** The three below are left out when blank. */
  appBundle?: string;
  siteDomain?: string;
  siteId?: string;
  /** Sent only for the rewarded format. */
  serverVerify?: boolean;
  rewardCount?: number;
}

export interface MediationRuleInput {
  adUnitId: string;
  enabledNetworks: string[];
  /** Always sent; null clears the floor. */
  floorEcpm: string | null;
}

export interface RankingParams {
  adUnitId: string;
  country?: string;
  from: string;
  to: string;
}

export interface WithdrawalRequestInput {
  amount: string;
  currency: string;
  payeeRole: string;
  note?: string;
}

export interface WithdrawalApprovalInput {
  submitterEmployeeId: string;
  approverEmployeeId: string;
}

export type WithdrawalDecision = 'approved' | 'rejected' | 'cancelled';

export interface CampaignInput {
  name: string;
  bid: string;
  status: string;
  /** Left out when blank. */
  dailyBudget?: string;
  totalBudget?: string;
  /** The advertiser it is for; the platform view names one, an advertiser leaves it out. */
  advertiserId?: string;
}

export interface AdGroupListParams {
  campaignId?: string;
  limit?: number;
}

export interface AdGroupInput {
  campaignId: string;
  name: string;
  /** Left out when blank. */
  bid?: string;
  status: string;
}

export interface DirectAdListParams {
  adGroupId?: string;
  limit?: number;
}

export interface DirectAdInput {
  adGroupId: string;
  creativeId: string;
  landingUrl: string;
  status: string;
}

export interface CreativeInput {
  type: string;
  materialRef: string;
  auditStatus?: string;
  advertiserId?: string;
}

export interface RechargeInput {
  amount: string;
  currency: string;
  advertiserId?: string;
}

export interface DirectSpendInput {
  campaignId: string;
  adGroupId: string;
  adId: string;
  spend: string;
  date: string;
}

export interface DirectFillInput {
  adUnitId: string;
  country?: string;
  ts: string;
  placementType?: string;
}

export interface AlertRuleInput {
  metric: string;
  op: string;
  threshold: string;
  windowSpec: string;
  channels: string[];
  enabled: boolean;
}

export interface AlertChannelRouteInput {
  channel: string;
  target: string;
  enabled: boolean;
}

export interface OpenApiKeyInput {
  name: string;
  scopes: string[];
  expiresAt?: string;
}

export interface WebhookInput {
  url: string;
  events: string[];
  isActive: boolean;
  secret?: string;
}

export interface PlacementOptimizationInput {
  adUnitIds: string[];
  from: string;
  to: string;
  approverEmployeeId: string;
  dryRun: boolean;
}

export type { AuditLogParams } from '../../app/api/queries';

// The platform's refusals in the user's language. The server answers in English, built from a field
// name and a fixed phrase ("submitterEmployeeId is required", "no such ad unit"); each known phrase and
// field gets a text in both languages. A message not known here is shown whole and unchanged, as
// data, so the in-place translator never turns half of it into Chinese.
import type { UiLanguage } from '../i18n/language';

type Texts = readonly [zh: string, en: string];

export interface RefusalView {
  text: string;
  /** False when `text` is the server's message as it came. */
  known: boolean;
  /** The request field the refusal is about, as the server named it, when it names one. */
  field?: string;
}

/** Request fields by the names the server uses for them, with what a person calls them. */
export const FIELD_LABELS: Readonly<Record<string, Texts>> = {
  accountId: ['账户', 'Account'],
  actorUserId: ['操作人', 'Actor'],
  ad_group_id: ['广告组', 'Ad group'],
  ad_unit_id: ['广告位', 'Ad unit'],
  ad_unit_ids: ['广告位', 'Ad units'],
  adFormat: ['广告形式', 'Ad format'],
  adGroupId: ['广告组', 'Ad group'],
  adId: ['广告', 'Ad'],
  adUnitId: ['广告位', 'Ad unit'],
  advertiserId: ['广告主', 'Advertiser'],
  allowedOrigins: ['允许的来源', 'Allowed origins'],
  amount: ['金额', 'Amount'],
  apiKey: ['API Key', 'API key'],
  apiSecret: ['API 密钥', 'API secret'],
  apiVersion: ['API 版本', 'API version'],
  app: ['应用', 'App'],
  appBundle: ['应用包名', 'App bundle'],
  appId: ['应用', 'App'],
  approver_employee_id: ['审批人工号', 'Approver employee ID'],
  approverEmployeeId: ['审批人工号', 'Approver employee ID'],
  area: ['区域', 'Area'],
  auditStatus: ['审核状态', 'Review status'],
  authHeaderName: ['鉴权请求头', 'Authorization header'],
  bid: ['出价', 'Bid'],
  campaign_id: ['广告活动', 'Campaign'],
  campaignId: ['广告活动', 'Campaign'],
  category: ['分类', 'Category'],
  channel: ['通知渠道', 'Channel'],
  channels: ['通知方式', 'Channels'],
  columns: ['列', 'Columns'],
  company: ['企业', 'Company'],
  companyName: ['企业名称', 'Company name'],
  connectedAccountId: ['关联账户', 'Connected account'],
  countries: ['国家', 'Countries'],
  country: ['国家', 'Country'],
  creativeId: ['素材', 'Creative'],
  credentialRef: ['凭证', 'Credential'],
  credType: ['凭证类型', 'Credential type'],
  currency: ['币种', 'Currency'],
  dailyBudget: ['日预算', 'Daily budget'],
  date: ['日期', 'Date'],
  dateCompare: ['对比周期', 'Comparison'],
  'dateRange.from': ['开始日期', 'Start date'],
  'dateRange.to': ['结束日期', 'End date'],
  decision: ['审批结果', 'Decision'],
  dry_run: ['试运行', 'Dry run'],
  employee: ['员工', 'Employee'],
  enabled: ['启用状态', 'Enabled'],
  enabledNetworks: ['启用的广告源', 'Enabled networks'],
  endDate: ['结束日期', 'End date'],
  event: ['事件', 'Event'],
  events: ['通知事件', 'Events'],
  expiresAt: ['过期时间', 'Expiry'],
  externalAccountId: ['外部账户', 'External account'],
  filters: ['筛选条件', 'Filters'],
  floorEcpm: ['底价 eCPM', 'Floor eCPM'],
  frequencyDaily: ['每日频次', 'Daily frequency'],
  from: ['开始日期', 'Start date'],
  group_by_list: ['分组维度', 'Grouping'],
  groupByList: ['分组维度', 'Grouping'],
  isActive: ['启用状态', 'Active'],
  landingUrl: ['落地页地址', 'Landing URL'],
  limit: ['条数', 'Limit'],
  materialRef: ['素材文件', 'Material'],
  metric: ['检查指标', 'Metric'],
  metrics: ['指标', 'Metrics'],
  mode: ['模式', 'Mode'],
  name: ['名称', 'Name'],
  network: ['广告源', 'Network'],
  note: ['备注', 'Note'],
  offset: ['起始位置', 'Offset'],
  onlyRead: ['仅已读', 'Read only'],
  op: ['判断条件', 'Condition'],
  organizationId: ['组织', 'Organisation'],
  ownerType: ['归属类型', 'Owner type'],
  packageName: ['包名', 'Package name'],
  page_code: ['页面', 'Page'],
  pageCode: ['页面', 'Page'],
  password: ['密码', 'Password'],
  payeeRole: ['收款方角色', 'Payee role'],
  placementType: ['广告位类型', 'Placement type'],
  platform: ['平台', 'Platform'],
  presetUrl: ['预设头像', 'Preset avatar'],
  productId: ['产品', 'Product'],
  provider: ['登录方式', 'Provider'],
  reason: ['原因', 'Reason'],
  refreshToken: ['刷新令牌', 'Refresh token'],
  reportEndpoint: ['报表地址', 'Report endpoint'],
  resourceType: ['资源类型', 'Resource type'],
  returnTo: ['返回地址', 'Return address'],
  revenueBasis: ['收益口径', 'Revenue basis'],
  rewardCount: ['奖励数量', 'Reward count'],
  scopes: ['可访问范围', 'Scopes'],
  secret: ['签名密钥', 'Signing secret'],
  secretHeaderName: ['密钥请求头', 'Secret header'],
  serverVerify: ['服务端校验', 'Server verification'],
  shop: ['店铺', 'Shop'],
  siteDomain: ['站点域名', 'Site domain'],
  siteId: ['站点', 'Site'],
  slug: ['标识', 'Slug'],
  source: ['来源', 'Source'],
  spend: ['消耗', 'Spend'],
  startDate: ['开始日期', 'Start date'],
  state: ['状态参数', 'State'],
  status: ['状态', 'Status'],
  submitterEmployeeId: ['提交人工号', 'Submitter employee ID'],
  target: ['接收地址', 'Target'],
  threshold: ['阈值', 'Threshold'],
  ticket: ['登录票据', 'Ticket'],
  title: ['标题', 'Title'],
  to: ['结束日期', 'End date'],
  totalBudget: ['总预算', 'Total budget'],
  ts: ['时间', 'Time'],
  type: ['类型', 'Type'],
  typeOs: ['系统类型', 'OS type'],
  unread: ['未读', 'Unread'],
  url: ['通知地址', 'URL'],
  user_id: ['用户', 'User'],
  username: ['用户名', 'User name'],
  vaultCredentialId: ['已存储的凭证', 'Stored credential'],
  windowSpec: ['检查周期', 'Window'],
};

/** What "no such …" names, by the server's word for it. */
const THINGS: Readonly<Record<string, Texts>> = {
  'API key': ['API Key', 'API key'],
  'ad group': ['广告组', 'ad group'],
  'ad unit': ['广告位', 'ad unit'],
  advertiser: ['广告主', 'advertiser'],
  'alert rule': ['预警规则', 'alert rule'],
  authorization: ['授权', 'authorization'],
  campaign: ['广告活动', 'campaign'],
  'column template': ['列模板', 'column template'],
  company: ['企业', 'company'],
  creative: ['素材', 'creative'],
  'demo account': ['演示账号', 'demo account'],
  'media app': ['媒体应用', 'media app'],
  network: ['广告源', 'network'],
  notification: ['通知', 'notification'],
  picture: ['图片', 'picture'],
  'report template': ['报表模板', 'report template'],
  webhook: ['通知地址', 'webhook'],
  withdrawal: ['提现申请', 'withdrawal'],
};

/** Whole messages that name no field. */
const MESSAGES: Readonly<Record<string, Texts>> = {
  'Amount exceeds available balance': ['金额超过可用余额', 'The amount exceeds the available balance'],
  'insufficient prepaid balance': ['预充值余额不足', 'The prepaid balance is too low'],
  'a JSON object body is required': ['请求内容无效', 'The request was not valid'],
  'body must be a JSON object': ['请求内容无效', 'The request was not valid'],
  'body is not valid JSON': ['请求内容无效', 'The request was not valid'],
  'request body too large (limit 64 KiB)': [
    '提交的内容过大（上限 64 KiB）',
    'What was sent is too large (limit 64 KiB)',
  ],
  'sign-in required': ['请先登录', 'Please sign in'],
  'invalid access token': ['登录已失效，请重新登录', 'The sign-in is no longer valid; please sign in again'],
  'invalid or expired access token': [
    '登录已失效，请重新登录',
    'The sign-in is no longer valid; please sign in again',
  ],
  'session has ended; sign in again': [
    '会话已结束，请重新登录',
    'The session has ended; please sign in again',
  ],
  'expiresAt must be in the future': ['过期时间必须晚于现在', 'The expiry must be in the future'],
  'expiresAt must be an ISO date or timestamp': [
    '过期时间必须是日期或时间',
    'The expiry must be a date or a time',
  ],
  'events must name at least one event': ['至少需要一个通知事件', 'At least one event is required'],
  'events must not hold empty names': ['通知事件不能为空', 'Events must not be empty'],
  'url must use https': ['通知地址必须使用 https', 'The URL must use https'],
  'url must use https (http only for localhost or 127.0.0.1)': [
    '通知地址必须使用 https（仅 localhost 或 127.0.0.1 可用 http）',
    'The URL must use https (http only for localhost or 127.0.0.1)',
  ],
  'url must not point at a link-local or metadata address': [
    '通知地址不能指向链路本地或元数据地址',
    'The URL must not point at a link-local or metadata address',
  ],
  'url must name a host (and port) without user information': [
    '通知地址只能包含主机和端口，不能包含用户信息',
    'The URL must name a host (and port) without user information',
  ],
  'url must be an http(s) URL': ['通知地址必须是 http(s) 地址', 'The URL must be an http(s) URL'],
  'target must be an http(s) URL': ['接收地址必须是 http(s) 地址', 'The target must be an http(s) URL'],
  'target must be an e-mail address': ['接收地址必须是电子邮件地址', 'The target must be an e-mail address'],
  'op must be gt, gte, lt, lte or eq': [
    '判断条件必须是 gt、gte、lt、lte 或 eq',
    'The condition must be gt, gte, lt, lte or eq',
  ],
  'windowSpec must look like 1d, 24h or 2w': [
    '检查周期的格式应为 1d、24h 或 2w',
    'The window must look like 1d, 24h or 2w',
  ],
  'Threshold must be numeric': ['阈值必须是数字', 'The threshold must be a number'],
  'currency must be a three-letter code such as USD': [
    '币种必须是三个字母的代码，例如 USD',
    'The currency must be a three-letter code such as USD',
  ],
  'payeeRole must be merchant or agent': [
    '收款方角色必须是商户或代理',
    'The payee role must be merchant or agent',
  ],
  'status must be active or paused': ['状态必须是有效或已暂停', 'The status must be active or paused'],
  'status must be draft, active or paused': [
    '状态必须是草稿、有效或已暂停',
    'The status must be draft, active or paused',
  ],
  'status must be approved, rejected or cancelled': [
    '状态必须是已通过、已拒绝或已取消',
    'The status must be approved, rejected or cancelled',
  ],
  'platform must be android, ios, web or h5': [
    '平台必须是 Android、iOS、Web 或 H5',
    'The platform must be Android, iOS, Web or H5',
  ],
  'approver_employee_id is required unless dry_run is true': [
    '除试运行外必须填写审批人工号',
    'An approver employee ID is required unless this is a dry run',
  ],
  'date must be a date YYYY-MM-DD': ['日期格式应为 YYYY-MM-DD', 'The date must be written YYYY-MM-DD'],
  'from must be a date YYYY-MM-DD': [
    '开始日期格式应为 YYYY-MM-DD',
    'The start date must be written YYYY-MM-DD',
  ],
  'to must be a date YYYY-MM-DD': ['结束日期格式应为 YYYY-MM-DD', 'The end date must be written YYYY-MM-DD'],
  'from..to must be a range of at most 366 days': [
    '日期范围最多 366 天',
    'The date range can span at most 366 days',
  ],
  'dateRange spans more than 366 days': ['日期范围最多 366 天', 'The date range can span at most 366 days'],
  'dateRange.from must not be after dateRange.to': [
    '开始日期不能晚于结束日期',
    'The start date must not be after the end date',
  ],
  'At least one metric is required': ['至少需要一个指标', 'At least one metric is required'],
  'At least one column is required': ['至少需要一列', 'At least one column is required'],
  'At least one group dimension is required': [
    '至少需要一个分组维度',
    'At least one group dimension is required',
  ],
  'At least one network is required': ['至少需要一个广告源', 'At least one network is required'],
  'Landing URL must start with http:// or https://': [
    '落地页地址必须以 http:// 或 https:// 开头',
    'The landing URL must start with http:// or https://',
  ],
  "network does not match the account's network": [
    '广告源与账户的广告源不一致',
    "The network does not match the account's network",
  ],
  'the stored credential belongs to another network': [
    '该凭证属于其他广告源',
    'The stored credential belongs to another network',
  ],
  'only the platform may set platform-wide credentials': [
    '只有平台可以设置全平台凭证',
    'Only the platform may set platform-wide credentials',
  ],
  'only the platform reviews media apps': [
    '只有平台可以审核媒体应用',
    'Only the platform reviews media apps',
  ],
  'the picture must be a PNG or JPEG image': [
    '图片必须是 PNG 或 JPEG 格式',
    'The picture must be a PNG or JPEG image',
  ],
  'the picture is larger than 2 MB': ['图片超过 2 MB', 'The picture is larger than 2 MB'],
  'the picture is empty': ['图片为空', 'The picture is empty'],
  'templates of another user are not visible': [
    '无法查看其他用户的模板',
    "Another user's templates are not visible",
  ],
  'unknown status': ['未知状态', 'Unknown status'],
  'url must name a valid host': ['通知地址必须是有效的主机名', 'The URL must name a valid host'],
  'url must use https (http only for local receivers)': [
    '通知地址必须使用 https（仅本机的接收地址可用 http）',
    'The URL must use https (http only for a receiver on this machine)',
  ],
  'url must point at a public address': [
    '通知地址必须指向公网地址',
    'The URL must point at a public address',
  ],
  'the change conflicts with stored data': [
    '该修改与已保存的数据冲突',
    'The change conflicts with stored data',
  ],
  'internal database error': [
    '平台内部出错，请稍后重试',
    'The platform had an internal error; try again later',
  ],
  'this server does not answer for that Host': [
    '平台不接受该主机名的请求',
    'The platform does not answer for that host',
  ],
  "test hooks answer no other site's pages": [
    '测试接口不接受其他站点的请求',
    "Test hooks answer no other site's pages",
  ],
  'the request body must be JSON (Content-Type: application/json)': [
    '请求内容必须是 JSON',
    'The request body must be JSON',
  ],
  'dateCompare must be "prev_period"': [
    '对比周期必须是上一周期',
    'The comparison must be with the previous period',
  ],
  'revenueBasis must be "estimated" or "settled"': [
    '收益口径必须是预估或已结算',
    'The revenue basis must be estimated or settled',
  ],
  'ad_unit_ids must name at least one ad unit': ['至少需要一个广告位', 'At least one ad unit is required'],
  'the account no longer exists': ['该账号已不存在', 'The account no longer exists'],
  '企业账号已停用,请联系商务恢复': [
    '企业账号已停用,请联系商务恢复',
    'The company account is disabled; contact your account manager to restore it',
  ],
  '公司名称、用户名或密码不正确': [
    '公司名称、用户名或密码不正确',
    'The company name, user name or password is not correct',
  ],
  '该企业已启用强制 SSO 登录,请使用第三方账号登录': [
    '该企业已启用强制 SSO 登录,请使用第三方账号登录',
    'This company signs in by SSO only; sign in with your third-party account',
  ],
  'Android 应用必须填写包名': ['Android 应用必须填写包名', 'An Android app needs a package name'],
  'SSO ticket is unknown, used or expired': [
    'SSO 登录凭据无效、已使用或已过期，请重新登录',
    'The SSO sign-in is unknown, used or expired; please sign in again',
  ],
  'handoff ticket is unknown, used or expired': [
    '登录交接凭据无效、已使用或已过期，请重新登录',
    'The sign-in hand-over is unknown, used or expired; please sign in again',
  ],
  'refresh token required': [
    '登录已失效，请重新登录',
    'The sign-in is no longer valid; please sign in again',
  ],
  'refresh token is unknown, used, revoked or expired': [
    '登录已失效，请重新登录',
    'The sign-in is no longer valid; please sign in again',
  ],
  'unknown product id': ['未知的产品', 'Unknown product'],
  'advertiserId is required: choose the advertiser this is for': [
    '请选择此操作所属的广告主',
    'Choose the advertiser this is for',
  ],
  'a draft campaign cannot be paused; activate it first': [
    '草稿状态的广告活动不能暂停，请先启用',
    'A draft campaign cannot be paused; start it first',
  ],
  'auditStatus of a new creative must be draft or pending': [
    '新素材的审核状态必须是草稿或待处理',
    "A new creative's review status must be draft or pending",
  ],
  'the ad does not belong to that ad group and campaign': [
    '该广告不属于所选的广告组和广告活动',
    'The ad does not belong to that ad group and campaign',
  ],
  'the spend would take the lifetime spend above the largest total kept': [
    '这笔消耗会使累计消耗超过可记录的上限',
    'The spend would take the lifetime spend above the largest total kept',
  ],
  'ts must be an ISO 8601 timestamp': ['时间必须是 ISO 8601 格式', 'The time must be an ISO 8601 timestamp'],
  'presetUrl must be an https URL or a picture of the avatar gallery': [
    '预设头像必须是 https 地址或头像库中的图片',
    'The preset avatar must be an https URL or a picture of the avatar gallery',
  ],
  'expected a multipart form with a "file" field': ['请选择要上传的图片', 'Choose a picture to upload'],
  'could not store the picture': [
    '图片保存失败，请稍后重试',
    'The picture could not be stored; try again later',
  ],
  'seed must be 1 to 32 letters or digits': [
    '种子必须是 1 到 32 个字母或数字',
    'The seed must be 1 to 32 letters or digits',
  ],
  'shop must be a shop domain such as demo.myshopify.com': [
    '店铺必须是店铺域名，例如 demo.myshopify.com',
    'The shop must be a shop domain such as demo.myshopify.com',
  ],
  'countries must name at least one country or ALL': [
    '至少需要一个国家或 ALL',
    'Name at least one country, or ALL',
  ],
  'countries holds two-letter country codes or ALL': [
    '国家必须是两个字母的国家代码或 ALL',
    'Countries must be two-letter country codes or ALL',
  ],
  'columns must be a list of 1 to 64 items': ['列必须有 1 到 64 项', 'Columns must have 1 to 64 items'],
  "state must be letters, digits, '-' or '_'": [
    '状态参数只能包含字母、数字、“-”和“_”',
    "The state may hold only letters, digits, '-' and '_'",
  ],
  'unknown SSO provider': ['未知的 SSO 登录方式', 'Unknown SSO provider'],
  "returnTo must be one of the console's origins": [
    '返回地址必须是控制台的地址之一',
    "The return address must be one of the console's origins",
  ],
  'the sign-in attempt is unknown, used or expired; start again': [
    '该登录尝试无效、已使用或已过期，请重新开始',
    'The sign-in attempt is unknown, used or expired; start again',
  ],
  'ownerType must be "platform" or "enterprise"': [
    '归属类型必须是平台或企业',
    'The owner type must be platform or enterprise',
  ],
  'the authorization is unknown, finished or expired; start again': [
    '该授权无效、已完成或已过期，请重新开始',
    'The authorization is unknown, finished or expired; start again',
  ],
  'credentialRef does not name a stored credential of this enterprise': [
    '所选凭证不是本企业已存储的凭证',
    'The credential is not one stored for this company',
  ],
  'metadata.reportEndpoint must be an http(s) URL': [
    '报表地址必须是 http(s) 地址',
    'The report endpoint must be an http(s) URL',
  ],
  'adFormat must be banner, feed, interstitial, rewarded, native or splash': [
    '广告形式必须是横幅、信息流、插屏、激励视频、原生或开屏',
    'The ad format must be banner, feed, interstitial, rewarded, native or splash',
  ],
  'adFormat must be feed, splash, banner, interstitial, rewarded or native': [
    '广告形式必须是信息流、开屏、横幅、插屏、激励视频或原生',
    'The ad format must be feed, splash, banner, interstitial, rewarded or native',
  ],
  'area must be overseas, domestic or global': [
    '区域必须是国外、国内或全球',
    'The area must be overseas, domestic or global',
  ],
  'typeOs must be android, ios or web': [
    '系统类型必须是 Android、iOS 或 Web',
    'The OS type must be Android, iOS or Web',
  ],
};

const pick = (texts: Texts, language: UiLanguage) => (language === 'zh-CN' ? texts[0] : texts[1]);

/**
 * Phrases about one request field: the server's pattern (its first capture is the field) and the
 * texts in both languages, where {field} is the field's label and {2}, {3} the later captures.
 */
const FIELD_PHRASES: readonly (readonly [RegExp, Texts])[] = [
  [/^([\w.]+) is required$/, ['请填写{field}', '{field} is required']],
  [/^([\w.]+) must be true or false$/, ['{field}必须是“是”或“否”', '{field} must be yes or no']],
  [/^([\w.]+) must be a string$/, ['{field}必须是文本', '{field} must be text']],
  [/^([\w.]+) must be an integer$/, ['{field}必须是整数', '{field} must be a whole number']],
  [
    /^([\w.]+) must be (?:an integer )?between (-?\d+) and (-?\d+)$/,
    ['{field}必须在 {2} 到 {3} 之间', '{field} must be between {2} and {3}'],
  ],
  [/^([\w.]+) must be greater than 0$/, ['{field}必须大于 0', '{field} must be greater than 0']],
  [
    /^([\w.]+) must be a (?:non-negative decimal with at most 6 fractional digits|decimal string such as "1.000000")$/,
    [
      '{field}必须是不小于 0 的数，最多 6 位小数',
      '{field} must be a non-negative number with at most 6 decimals',
    ],
  ],
  [/^([\w.]+) must be a list of strings$/, ['{field}必须是文本列表', '{field} must be a list of texts']],
  [
    /^([\w.]+) is too long \(at most (\d+) bytes\)$/,
    ['{field}过长（最多 {2} 字节）', '{field} is too long (at most {2} bytes)'],
  ],
  [/^([\w.]+) is too long$/, ['{field}过长', '{field} is too long']],
  [
    /^([\w.]+) has an item that is too long$/,
    ['{field}中有一项过长', '{field} has an item that is too long'],
  ],
  [
    /^([\w.]+) must be a date YYYY-MM-DD$/,
    ['{field}格式应为 YYYY-MM-DD', '{field} must be written YYYY-MM-DD'],
  ],
  [/^([\w.]+) contains control characters$/, ['{field}包含控制字符', '{field} contains control characters']],
  [
    /^([\w.]+) has too many items \(at most (\d+)\)$/,
    ['{field}最多 {2} 项', '{field} has too many items (at most {2})'],
  ],
  [/^([\w.]+) has too many items$/, ['{field}项数过多', '{field} has too many items']],
];

/** The states a record can be in, as a refusal names them ("a withdrawal that is paid …"). */
export const STATES: Readonly<Record<string, Texts>> = {
  requested: ['待处理', 'requested'],
  pending: ['待处理', 'pending'],
  pending_approval: ['待审批', 'awaiting approval'],
  changes_requested: ['需修改', 'changes requested'],
  approved: ['已通过', 'approved'],
  rejected: ['已拒绝', 'rejected'],
  cancelled: ['已取消', 'cancelled'],
  paid: ['已付款', 'paid'],
  draft: ['草稿', 'draft'],
};

const ROLE_VIEWS: Readonly<Record<string, Texts>> = {
  platform: ['平台', 'platform'],
  agent: ['代理', 'agent'],
  merchant: ['商户', 'merchant'],
  advertiser: ['广告主', 'advertiser'],
};

/**
 * Phrases carrying values: {1}, {2} are captures shown as they came; {s1}, {s2} are captures that name
 * a state, {r1} a role view. A state or view not known leaves the whole message unknown.
 */
const VALUE_PHRASES: readonly (readonly [RegExp, Texts])[] = [
  [/^malformed input: /, ['请求内容无效', 'The request was not valid']],
  [
    /^a withdrawal that is (\w+) cannot become (\w+)$/,
    ['{s1}的提现申请不能改为{s2}', 'A withdrawal that is {s1} cannot become {s2}'],
  ],
  [
    /^only a requested withdrawal can go to approval \(it is (\w+)\)$/,
    [
      '只有待处理的提现申请可以提交审批（当前为{s1}）',
      'Only a requested withdrawal can go to approval (it is {s1})',
    ],
  ],
  [
    /^only an approved withdrawal can be paid \(it is (\w+)\)$/,
    ['只有已通过的提现申请可以付款（当前为{s1}）', 'Only an approved withdrawal can be paid (it is {s1})'],
  ],
  [
    /^a creative that is (\w+) cannot be submitted for review$/,
    ['{s1}的素材不能提交审核', 'A creative that is {s1} cannot be submitted for review'],
  ],
  [
    /^metric (\S+) is not available to the (\w+) view$/,
    ['{r2}视图不能使用指标 {1}', 'The metric {1} is not available to the {r2} view'],
  ],
  [/^no (\w+) balance for this payee$/, ['该收款方没有 {1} 余额', 'This payee has no {1} balance']],
  [
    /^the recharge would take the (\w+) wallet above (\S+)$/,
    ['充值后 {1} 钱包的余额将超过上限 {2}', 'The recharge would take the {1} wallet above {2}'],
  ],
  [
    /^the account is not a member of organisation (.+)$/,
    ['该账号不属于组织 {1}', 'The account is not a member of organisation {1}'],
  ],
  [/^no release train for channel (.+)$/, ['没有 {1} 渠道的版本', 'No releases for the channel {1}']],
  [/^not an http\(s\) origin: (.+)$/, ['不是 http(s) 来源：{1}', 'Not an http(s) origin: {1}']],
  [/^no such account: (.+)$/, ['找不到账户：{1}', 'No such account: {1}']],
  [
    /^no stored credential (.+) for this enterprise$/,
    ['本企业没有已存储的凭证 {1}', 'This company has no stored credential {1}'],
  ],
  [
    /^network (\S+) does not authorize by OAuth$/,
    ['广告源 {1} 不支持 OAuth 授权', 'The network {1} does not authorize by OAuth'],
  ],
];

function fromValues(message: string, language: UiLanguage): string | undefined {
  for (const [pattern, texts] of VALUE_PHRASES) {
    const parts = pattern.exec(message);
    if (!parts) continue;
    let whole = true;
    const text = pick(texts, language).replace(/\{([sr]?)(\d)\}/g, (_, kind: string, n: string) => {
      const value = parts[Number(n)] ?? '';
      if (!kind) return value;
      const table = kind === 's' ? STATES : ROLE_VIEWS;
      if (!Object.hasOwn(table, value)) whole = false;
      return whole ? pick(table[value]!, language) : '';
    });
    return whole ? text : undefined;
  }
  return undefined;
}

/** Phrases naming a kind of thing (first capture) and a value (second capture, shown as it came). */
const THING_PHRASES: readonly (readonly [RegExp, Texts])[] = [
  [/^no such (.+)$/, ['找不到该{thing}', 'No such {thing}']],
  [
    /^unknown (network|metric|dimension|field|channel|ad unit): (.+)$/,
    ['未知{thing}：{2}', 'Unknown {thing}: {2}'],
  ],
];

const KINDS: Readonly<Record<string, Texts>> = {
  ...THINGS,
  metric: ['指标', 'metric'],
  dimension: ['维度', 'dimension'],
  field: ['字段', 'field'],
  channel: ['通知渠道', 'channel'],
};

function fill(template: string, name: string, parts: RegExpExecArray): string {
  return template.replace(/\{(\w+)\}/g, (_, key: string) =>
    /^\d$/.test(key) ? (parts[Number(key)] ?? '') : name,
  );
}

function fromTable(
  table: readonly (readonly [RegExp, Texts])[],
  names: Readonly<Record<string, Texts>>,
  message: string,
  language: UiLanguage,
): (RefusalView & { subject: string }) | undefined {
  for (const [pattern, texts] of table) {
    const parts = pattern.exec(message);
    if (!parts) continue;
    const subject = parts[1] ?? '';
    const name = Object.hasOwn(names, subject) ? names[subject] : undefined;
    if (!name) return undefined;
    const template = pick(texts, language);
    const text = fill(template, pick(name, language), parts);
    // An English sentence starts with a capital even when the label does not.
    return { text: text.charAt(0).toUpperCase() + text.slice(1), known: true, subject };
  }
  return undefined;
}

/** The text a user reads for a server refusal. */
export function refusalText(message: string, language: UiLanguage): RefusalView {
  const trimmed = message.trim();
  const whole = Object.hasOwn(MESSAGES, trimmed) ? MESSAGES[trimmed] : undefined;
  if (whole) return { text: pick(whole, language), known: true };
  const missingScope = /^missing scope: one of (.+)$/.exec(trimmed);
  if (missingScope)
    return {
      text: pick(
        [`缺少所需权限（任一）：${missingScope[1]}`, `Missing permission (any one of): ${missingScope[1]}`],
        language,
      ),
      known: true,
    };
  const aboutField = fromTable(FIELD_PHRASES, FIELD_LABELS, trimmed, language);
  if (aboutField) return { text: aboutField.text, known: true, field: aboutField.subject };
  const aboutThing = fromTable(THING_PHRASES, KINDS, trimmed, language);
  if (aboutThing) return { text: aboutThing.text, known: true };
  const withValues = fromValues(trimmed, language);
  if (withValues) return { text: withValues, known: true };
  return { text: message, known: false };
}

/** A failure as something to show: a refusal from the server (it carries its HTTP status), or a local message. */
export function isServerRefusal(error: unknown): error is Error & { status: number } {
  return error instanceof Error && typeof (error as { status?: unknown }).status === 'number';
}

/**
 * What the web view itself says when a request fails without an answer ("Load failed") or the answer is
 * not JSON: the engine's English, never the platform's words. Shown as the page's own text instead.
 */
export const ENGINE_FAILURE_TEXTS = {
  network: [
    '无法连接平台，请检查网络后重试。',
    'Could not reach the platform. Check the connection and try again.',
  ],
  unreadable: [
    '平台的回答无法读取，请稍后重试。',
    "The platform's answer could not be read. Try again later.",
  ],
} as const satisfies Record<string, Texts>;

// fetch's rejection when no answer came, as WebKit, Chromium and Firefox word it.
const NETWORK_MESSAGES =
  /^(Load failed|Failed to fetch|NetworkError when attempting to fetch resource\.?|Network request failed)$/;

/** The texts for a failure of the web view's own (no answer, an unreadable answer), else undefined. */
export function engineFailure(error: unknown): Texts | undefined {
  if (error instanceof TypeError && NETWORK_MESSAGES.test(error.message)) return ENGINE_FAILURE_TEXTS.network;
  if (error instanceof SyntaxError) return ENGINE_FAILURE_TEXTS.unreadable;
  return undefined;
}

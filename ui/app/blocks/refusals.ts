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
  adFormat: ['广告形式', 'Ad format'],
  adGroupId: ['广告组', 'Ad group'],
  adId: ['广告', 'Ad'],
  adUnitId: ['广告位', 'Ad unit'],
  ad_unit_id: ['广告位', 'Ad unit'],
  ad_unit_ids: ['广告位', 'Ad units'],
  allowedOrigins: ['允许的来源', 'Allowed origins'],
  amount: ['金额', 'Amount'],
  apiKey: ['API Key', 'API key'],
  apiSecret: ['API 密钥', 'API secret'],
  appBundle: ['应用包名', 'App bundle'],
  appId: ['应用', 'App'],
  approverEmployeeId: ['审批人工号', 'Approver employee ID'],
  approver_employee_id: ['审批人工号', 'Approver employee ID'],
  area: ['区域', 'Area'],
  auditStatus: ['审核状态', 'Review status'],
  campaignId: ['广告活动', 'Campaign'],
  category: ['分类', 'Category'],
  channel: ['通知渠道', 'Channel'],
  channels: ['通知方式', 'Channels'],
  columns: ['列', 'Columns'],
  company: ['企业', 'Company'],
  companyName: ['企业名称', 'Company name'],
  countries: ['国家', 'Countries'],
  country: ['国家', 'Country'],
  creativeId: ['素材', 'Creative'],
  credentialRef: ['凭证', 'Credential'],
  currency: ['币种', 'Currency'],
  date: ['日期', 'Date'],
  'dateRange.from': ['开始日期', 'Start date'],
  'dateRange.to': ['结束日期', 'End date'],
  dry_run: ['试运行', 'Dry run'],
  enabled: ['启用状态', 'Enabled'],
  event: ['事件', 'Event'],
  events: ['通知事件', 'Events'],
  expiresAt: ['过期时间', 'Expiry'],
  externalAccountId: ['外部账户', 'External account'],
  filters: ['筛选条件', 'Filters'],
  from: ['开始日期', 'Start date'],
  isActive: ['启用状态', 'Active'],
  landingUrl: ['落地页地址', 'Landing URL'],
  limit: ['条数', 'Limit'],
  metric: ['检查指标', 'Metric'],
  metrics: ['指标', 'Metrics'],
  name: ['名称', 'Name'],
  network: ['广告源', 'Network'],
  note: ['备注', 'Note'],
  op: ['判断条件', 'Condition'],
  packageName: ['包名', 'Package name'],
  password: ['密码', 'Password'],
  payeeRole: ['收款方角色', 'Payee role'],
  platform: ['平台', 'Platform'],
  reason: ['原因', 'Reason'],
  scopes: ['可访问范围', 'Scopes'],
  secret: ['签名密钥', 'Signing secret'],
  siteDomain: ['站点域名', 'Site domain'],
  status: ['状态', 'Status'],
  submitterEmployeeId: ['提交人工号', 'Submitter employee ID'],
  target: ['接收地址', 'Target'],
  threshold: ['阈值', 'Threshold'],
  title: ['标题', 'Title'],
  to: ['结束日期', 'End date'],
  typeOs: ['系统类型', 'OS type'],
  url: ['通知地址', 'URL'],
  username: ['用户名', 'User name'],
  windowSpec: ['检查周期', 'Window'],
};

/** What "no such …" names, by the server's word for it. */
const THINGS: Readonly<Record<string, Texts>> = {
  'API key': ['API Key', 'API key'],
  'ad unit': ['广告位', 'ad unit'],
  'alert rule': ['预警规则', 'alert rule'],
  'column template': ['列模板', 'column template'],
  company: ['企业', 'company'],
  'demo account': ['演示账号', 'demo account'],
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
};

const pick = (texts: Texts, language: UiLanguage) => (language === 'zh-CN' ? texts[0] : texts[1]);

/**
 * Phrases about one request field: the server's pattern (its first capture is the field) and the
 * texts in both languages, where {field} is the field's label and {2}, {3} the later captures.
 */
const FIELD_PHRASES: readonly (readonly [RegExp, zh: string, en: string])[] = [
  [/^([\w.]+) is required$/, '请填写{field}', '{field} is required'],
  [/^([\w.]+) must be true or false$/, '{field}必须是“是”或“否”', '{field} must be yes or no'],
  [/^([\w.]+) must be a string$/, '{field}必须是文本', '{field} must be text'],
  [/^([\w.]+) must be an integer$/, '{field}必须是整数', '{field} must be a whole number'],
  [
    /^([\w.]+) must be (?:an integer )?between (-?\d+) and (-?\d+)$/,
    '{field}必须在 {2} 到 {3} 之间',
    '{field} must be between {2} and {3}',
  ],
  [/^([\w.]+) must be greater than 0$/, '{field}必须大于 0', '{field} must be greater than 0'],
  [
    /^([\w.]+) must be a (?:non-negative decimal with at most 6 fractional digits|decimal string such as "1.000000")$/,
    '{field}必须是不小于 0 的数，最多 6 位小数',
    '{field} must be a non-negative number with at most 6 decimals',
  ],
  [/^([\w.]+) must be a list of strings$/, '{field}必须是文本列表', '{field} must be a list of texts'],
  [
    /^([\w.]+) is too long \(at most (\d+) bytes\)$/,
    '{field}过长（最多 {2} 字节）',
    '{field} is too long (at most {2} bytes)',
  ],
  [/^([\w.]+) is too long$/, '{field}过长', '{field} is too long'],
  [/^([\w.]+) contains control characters$/, '{field}包含控制字符', '{field} contains control characters'],
  [
    /^([\w.]+) has too many items \(at most (\d+)\)$/,
    '{field}最多 {2} 项',
    '{field} has too many items (at most {2})',
  ],
  [/^([\w.]+) has too many items$/, '{field}项数过多', '{field} has too many items'],
];

/** Phrases naming a kind of thing (first capture) and a value (second capture, shown as it came). */
const THING_PHRASES: readonly (readonly [RegExp, zh: string, en: string])[] = [
  [/^no such (.+)$/, '找不到该{thing}', 'No such {thing}'],
  [
    /^unknown (network|metric|dimension|field|channel|ad unit): (.+)$/,
    '未知{thing}：{2}',
    'Unknown {thing}: {2}',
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
  table: readonly (readonly [RegExp, string, string])[],
  names: Readonly<Record<string, Texts>>,
  message: string,
  language: UiLanguage,
): (RefusalView & { subject: string }) | undefined {
  for (const [pattern, zh, en] of table) {
    const parts = pattern.exec(message);
    if (!parts) continue;
    const subject = parts[1] ?? '';
    const name = Object.hasOwn(names, subject) ? names[subject] : undefined;
    if (!name) return undefined;
    const template = language === 'zh-CN' ? zh : en;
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

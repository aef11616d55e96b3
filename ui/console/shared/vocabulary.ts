// One vocabulary for every status, role, kind and code word the platform sends, with its label in
// both UI languages and the tone of its chip. A word not listed here is shown as it came, as data.
import { formatDecimal } from '../../app/blocks/valueFormat';
import type { UiLanguage } from '../../app/i18n/language';

export type StatusColor = 'success' | 'warning' | 'danger' | 'default';

export type WordEntry = readonly [zh: string, en: string, tone: StatusColor];
type Entry = WordEntry;

/**
 * A page's own names for some words, where its texts differ from the shared ones (the inventory pages
 * say 待审核 where the rest say 待处理), and for a missing word. Words not in it fall back to `WORDS`.
 */
export interface WordLabels {
  readonly words: Readonly<Record<string, WordEntry>>;
  readonly missing?: readonly [zh: string, en: string];
}

const WORDS: Readonly<Record<string, Entry>> = {
  // Records moving through review, payment and delivery
  requested: ['待处理', 'Requested', 'warning'],
  pending: ['待处理', 'Pending', 'warning'],
  pending_approval: ['待审批', 'Awaiting approval', 'warning'],
  pending_verification: ['待验证', 'Awaiting verification', 'warning'],
  submitted: ['已提交', 'Submitted', 'warning'],
  changes_requested: ['需修改', 'Changes requested', 'default'],
  approved: ['已通过', 'Approved', 'success'],
  rejected: ['已拒绝', 'Rejected', 'danger'],
  cancelled: ['已取消', 'Cancelled', 'default'],
  paid: ['已付款', 'Paid', 'success'],
  issued: ['已出账', 'Issued', 'success'],
  settled: ['已结算', 'Settled', 'success'],
  estimated: ['预估', 'Estimated', 'default'],
  dry_run: ['试运行', 'Dry run', 'default'],
  // How an ad source is authorized.
  api_key: ['API 密钥', 'API key', 'default'],
  oauth: ['OAuth', 'OAuth', 'default'],
  applied: ['已应用', 'Applied', 'success'],
  recorded: ['已记录', 'Recorded', 'default'],
  retrying: ['重试中', 'Retrying', 'warning'],
  success: ['成功', 'Succeeded', 'success'],
  succeeded: ['成功', 'Succeeded', 'success'],
  ok: ['正常', 'OK', 'success'],
  failed: ['失败', 'Failed', 'danger'],
  error: ['出错', 'Error', 'danger'],
  // Things that are on or off
  active: ['有效', 'Active', 'success'],
  enabled: ['已启用', 'Enabled', 'success'],
  disabled: ['已停用', 'Disabled', 'default'],
  paused: ['已暂停', 'Paused', 'default'],
  draft: ['草稿', 'Draft', 'default'],
  revoked: ['已停用', 'Revoked', 'danger'],
  expired: ['已过期', 'Expired', 'warning'],
  open: ['未处理', 'Open', 'warning'],
  read: ['已读', 'Read', 'default'],
  unread: ['未读', 'Unread', 'warning'],
  // Connected accounts and sign-in bindings
  connected: ['已连接', 'Connected', 'success'],
  authorized: ['已授权', 'Authorized', 'success'],
  linked: ['已绑定', 'Linked', 'success'],
  link_failed: ['绑定失败', 'Link failed', 'danger'],
  no_binding: ['未绑定', 'Not linked', 'warning'],
  not_provisioned: ['未开通', 'Not provisioned', 'warning'],
  enterprise_disabled: ['企业已停用', 'Company disabled', 'danger'],
  sso_enforced: ['强制 SSO', 'SSO enforced', 'default'],
  // Ad serving
  filled: ['已填充', 'Filled', 'success'],
  no_fill: ['无填充', 'No fill', 'warning'],
  // Alert checks
  scanned: ['已检查', 'Checked', 'default'],
  fired: ['已触发', 'Fired', 'danger'],
  skipped: ['已跳过', 'Skipped', 'default'],
  // Roles and views
  platform: ['平台', 'Platform', 'default'],
  agent: ['代理', 'Agent', 'default'],
  merchant: ['商户', 'Merchant', 'default'],
  advertiser: ['广告主', 'Advertiser', 'default'],
  platform_admin: ['平台管理员', 'Platform admin', 'default'],
  agent_admin: ['代理管理员', 'Agent admin', 'default'],
  merchant_admin: ['商户管理员', 'Merchant admin', 'default'],
  advertiser_admin: ['广告主管理员', 'Advertiser admin', 'default'],
  publisher: ['开发者', 'Publisher', 'default'],
  buyer: ['投放人员', 'Buyer', 'default'],
  employee: ['员工', 'Employee', 'default'],
  // Notification channels
  inapp: ['站内通知', 'In-app', 'default'],
  email: ['邮件', 'E-mail', 'default'],
  webhook: ['Webhook', 'Webhook', 'default'],
  dingtalk: ['钉钉', 'DingTalk', 'default'],
  feishu: ['飞书', 'Feishu', 'default'],
  wecom: ['企业微信', 'WeCom', 'default'],
  // Severities
  info: ['提示', 'Info', 'default'],
  warning: ['警告', 'Warning', 'warning'],
  critical: ['严重', 'Critical', 'danger'],
  // App platforms
  android: ['Android', 'Android', 'default'],
  ios: ['iOS', 'iOS', 'default'],
  web: ['Web', 'Web', 'default'],
  h5: ['H5', 'H5', 'default'],
  // Ad formats
  banner: ['横幅', 'Banner', 'default'],
  feed: ['信息流', 'Feed', 'default'],
  interstitial: ['插屏', 'Interstitial', 'default'],
  rewarded: ['激励视频', 'Rewarded', 'default'],
  native: ['原生', 'Native', 'default'],
  splash: ['开屏', 'Splash', 'default'],
  video: ['视频', 'Video', 'default'],
  // Creative types besides the formats above
  image: ['图片', 'Image', 'default'],
  // Areas
  overseas: ['海外', 'Overseas', 'default'],
  domestic: ['国内', 'Domestic', 'default'],
  global: ['全球', 'Global', 'default'],
  // Payment channels
  bank_transfer: ['银行转账', 'Bank transfer', 'default'],
  paypal: ['PayPal', 'PayPal', 'default'],
};

/** Metric words (in alert rules and their notifications). */
const METRICS: Readonly<Record<string, readonly [zh: string, en: string]>> = {
  gross_revenue: ['总收入', 'Gross revenue'],
  fee_received: ['净收入', 'Net revenue'],
  fee_received_real: ['实际净收入', 'Actual net revenue'],
  platform_margin: ['平台毛利', 'Platform margin'],
  rate_fill: ['填充率', 'Fill rate'],
  cpm: ['千次展示收益', 'CPM'],
  ecpm: ['有效千次展示收益', 'eCPM'],
  quantity_request: ['请求', 'Requests'],
  quantity_fill: ['填充', 'Fills'],
  quantity_show: ['展示', 'Impressions'],
  quantity_click: ['点击', 'Clicks'],
  impressions: ['展示', 'Impressions'],
  clicks: ['点击', 'Clicks'],
  spend: ['消耗', 'Spend'],
};

const OPERATORS: Readonly<Record<string, readonly [zh: string, en: string]>> = {
  gt: ['高于', 'above'],
  gte: ['不低于', 'at least'],
  lt: ['低于', 'below'],
  lte: ['不高于', 'at most'],
  eq: ['等于', 'equal to'],
};

export interface WordView {
  text: string;
  tone: StatusColor;
  /** False when the word is not in the vocabulary: `text` is the word as it came (data). */
  known: boolean;
}

const MISSING = '--';

function entryIn(table: Readonly<Record<string, Entry>>, word: unknown): Entry | undefined {
  return typeof word === 'string' && Object.hasOwn(table, word) ? table[word] : undefined;
}

function entry(word: unknown): Entry | undefined {
  return entryIn(WORDS, word);
}

/** A status, role or kind word as a person reads it; `labels` are the page's own names, if it has any. */
export function wordView(word: unknown, language: UiLanguage, labels?: WordLabels): WordView {
  const known = (labels && entryIn(labels.words, word)) ?? entry(word);
  if (known) return { text: language === 'zh-CN' ? known[0] : known[1], tone: known[2], known: true };
  if (word === null || word === undefined || word === '') {
    const missing = labels?.missing;
    return {
      text: missing ? (language === 'zh-CN' ? missing[0] : missing[1]) : MISSING,
      tone: 'default',
      known: false,
    };
  }
  return { text: String(word), tone: 'default', known: false };
}

export function isKnownWord(word: unknown): boolean {
  return entry(word) !== undefined;
}

export function metricLabel(metric: string, language: UiLanguage): WordView {
  const known = Object.hasOwn(METRICS, metric) ? METRICS[metric] : undefined;
  return known
    ? { text: language === 'zh-CN' ? known[0] : known[1], tone: 'default', known: true }
    : { text: metric, tone: 'default', known: false };
}

/**
 * An alert condition ("rate_fill lt 90", or its parts) as a sentence: "填充率低于 90" / "Fill rate
 * below 90". A condition whose metric or operator is unknown comes back as it was.
 */
export function conditionText(
  condition: string | { metric: string; op: string; threshold: string },
  language: UiLanguage,
): WordView {
  const parts =
    typeof condition === 'string'
      ? /^\s*(\w+)\s+(gt|gte|lt|lte|eq)\s+(\S+)\s*$/.exec(condition)?.slice(1)
      : [condition.metric, condition.op, condition.threshold];
  const original =
    typeof condition === 'string' ? condition : `${condition.metric} ${condition.op} ${condition.threshold}`;
  if (!parts) return { text: original, tone: 'default', known: false };
  const [metric = '', op = '', threshold = ''] = parts;
  const name = metricLabel(metric, language);
  const operator = Object.hasOwn(OPERATORS, op) ? OPERATORS[op] : undefined;
  if (!name.known || !operator) return { text: original, tone: 'default', known: false };
  const amount = formatDecimal(threshold, language);
  const value = amount.readable ? amount.text.replace(/\.00$/, '') : threshold;
  return {
    text:
      language === 'zh-CN' ? `${name.text}${operator[0]} ${value}` : `${name.text} ${operator[1]} ${value}`,
    tone: 'default',
    known: true,
  };
}

/** A check window ("1d", "24h", "2w") in words; anything else as it is. */
export function windowText(span: string, language: UiLanguage): WordView {
  const parts = /^(\d+)([hdw])$/.exec(span.trim());
  if (!parts) return { text: span, tone: 'default', known: false };
  const count = Number(parts[1]);
  const unit = parts[2] === 'h' ? 'hour' : parts[2] === 'd' ? 'day' : 'week';
  const zhUnit = unit === 'hour' ? '小时' : unit === 'day' ? '天' : '周';
  return {
    text: language === 'zh-CN' ? `${count} ${zhUnit}` : `${count} ${unit}${count === 1 ? '' : 's'}`,
    tone: 'default',
    known: true,
  };
}

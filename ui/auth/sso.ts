// Enterprise SSO: providers, result reasons, the start address and the one-time ticket exchange.
import { MESSAGES, userMessage } from './errorText';
import { assertProductScopes, productIdOf } from './productAccess';
import { decodeSignInAnswer, type TokenRecord } from './tokenRecord';

export interface SsoProvider {
  id: 'feishu' | 'dingtalk' | 'wecom';
  alt: string;
  color: string;
  titleKey: string;
  logo: string;
}

export const SSO_PROVIDERS: readonly SsoProvider[] = [
  {
    id: 'feishu',
    alt: 'Feishu / Lark',
    color: '#00D6B9',
    titleKey: 'loginWith.feishu',
    logo: '/logos/feishu.png',
  },
  {
    id: 'dingtalk',
    alt: 'DingTalk',
    color: '#1677FF',
    titleKey: 'loginWith.dingtalk',
    logo: '/logos/dingtalk.png',
  },
  { id: 'wecom', alt: 'WeCom', color: '#07C160', titleKey: 'loginWith.wecom', logo: '/logos/wecom.png' },
];

export const SSO_REASON_TEXTS: Readonly<Record<string, string>> = {
  not_found: '该邮箱未加入企业花名册,请联系管理员添加员工后再登录',
  not_provisioned: '您的账号未在 orvane 开通,请联系管理员开启 JIT 自动开通或先手动添加员工',
  left: '员工已离职,无权登录',
  enterprise_disabled: '企业账号已停用,请联系商务恢复',
  no_company: '未找到该公司或企业未启用 SSO,请在登录页核对公司名称后重试',
  no_email: '飞书/钉钉/企微 未返回邮箱,无法定位员工',
  no_binding:
    '该账号尚未绑定 SSO:请先用密码登录;若你的邮箱与企业花名册一致,下次 SSO 登录将自动完成绑定,否则请联系管理员核对邮箱',
  provider_error: '第三方平台错误,请稍后重试或联系管理员',
  linked: '飞书绑定成功',
  link_failed: '飞书绑定失败(该飞书账号可能已绑定其他用户)',
  unknown: 'SSO 登录失败',
};

export const SSO_SUCCESS_REASONS: readonly string[] = ['linked'];

/** The authorize address; `state` is the attempt's random state, which the server hands back in the result. */
export function ssoStartUrl(
  ssoApiBase: string,
  provider: string,
  origin: string,
  company: string,
  ssoApp?: string,
  state?: string,
): string {
  const query = new URLSearchParams({ returnTo: origin, slug: company.trim() });
  if (ssoApp) query.set('app', ssoApp);
  if (state) query.set('state', state);
  return `${ssoApiBase}/auth/sso/${provider}/authorize?${query.toString()}`;
}

export type SsoExchange =
  | { ok: true; tokens: Record<string, unknown>; record: TokenRecord }
  | { ok: false; error: string; statusCode?: number };

/** What the result page says for a refused exchange; the server's own text only when it reads as Chinese. */
function refusalText(status: number, message: string): string {
  // 401: the ticket is unknown, used or expired; the user can only start over.
  if (status === 401) return MESSAGES.ssoTicketRefused.zh;
  return userMessage(message || `HTTP ${status}`, { fallback: `${MESSAGES.ssoFailed.zh}（HTTP ${status}）` });
}

export async function exchangeSsoTicket(ticket: string, apiBase: string): Promise<SsoExchange> {
  let res: Response;
  try {
    res = await fetch(`${apiBase}/auth/sso/exchange`, {
      method: 'POST',
      credentials: 'include',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ ticket, productId: productIdOf() }),
    });
  } catch (error) {
    return { ok: false, error: userMessage(error, { fallback: MESSAGES.network.zh }) };
  }
  let answer: unknown;
  try {
    answer = await res.json();
  } catch {
    answer = null;
  }
  const body = answer && typeof answer === 'object' ? (answer as Record<string, unknown>) : null;
  if (res.status < 200 || res.status > 299) {
    const message = typeof body?.message === 'string' ? body.message : '';
    return { ok: false, error: refusalText(res.status, message), statusCode: res.status };
  }
  // Checked as strictly as a password answer: no token or no sound expiry stores nothing.
  const record = decodeSignInAnswer(body);
  if (!body || !record) return { ok: false, error: MESSAGES.ssoFailed.zh, statusCode: res.status };
  try {
    assertProductScopes(record.scopes);
  } catch (error) {
    return { ok: false, error: (error as Error).message };
  }
  return { ok: true, tokens: body, record };
}

const memo = new Map<string, Promise<SsoExchange>>();

/** A ticket reaches the page at most once at the server, however often it arrives. */
export function exchangeOnce(ticket: string, apiBase: string): Promise<SsoExchange> {
  let running = memo.get(ticket);
  if (!running) {
    running = exchangeSsoTicket(ticket, apiBase);
    memo.set(ticket, running);
  }
  return running;
}

export interface SsoQuery {
  ok: boolean;
  reason: string;
  ticket: string;
  /** As the link says: anyone can write it, so it is shown only for a result of this window's attempt. */
  email: string;
  returnTo: string;
  /** The state of the attempt the result answers, as the server handed it back. */
  state: string;
}

export function parseSsoQuery(search: string): SsoQuery {
  const q = new URLSearchParams(search);
  return {
    ok: q.get('ok') === '1',
    reason: q.get('reason') ?? '',
    ticket: q.get('ticket') ?? '',
    email: q.get('email') ?? '',
    returnTo: localPath(q.get('returnTo')),
    state: q.get('state') ?? '',
  };
}

/** A path inside this UI, else "/": a result link must not send the window anywhere else. */
function localPath(value: string | null): string {
  if (!value || !value.startsWith('/') || value.startsWith('//') || value.startsWith('/\\')) return '/';
  return value;
}

export type Translate = (key: string, options?: { defaultValue?: string }) => string;

export const defaultTranslate: Translate = (key, options) => options?.defaultValue ?? key;

/** What the page shows before any exchange: a settled state, or null when a ticket must be exchanged. */
export function immediateSsoState(
  query: SsoQuery,
  t: Translate = defaultTranslate,
  labels: Readonly<Record<string, string>> = SSO_REASON_TEXTS,
): { state: 'success' | 'error'; message: string } | null {
  if (query.ok && !query.ticket && SSO_SUCCESS_REASONS.includes(query.reason)) {
    return {
      state: 'success',
      message: t(`sso.success.${query.reason}`, { defaultValue: labels[query.reason] ?? '' }),
    };
  }
  if (!query.ok || !query.ticket) {
    const reason = query.reason || 'unknown';
    return {
      state: 'error',
      message: t(`sso.errors.${reason}`, { defaultValue: labels[reason] ?? labels.unknown ?? '' }),
    };
  }
  return null;
}

// The one place that turns a failure into text: the raw text of anything thrown or rejected, and the
// message a user reads, in the language of the screen. Server and network failures arrive in English
// (the web view's "Failed to fetch", HTTP status texts, the host's "session changed"); a Chinese screen
// shows them in Chinese and an English screen in English.

export type ScreenLanguage = 'zh-CN' | 'en-US';

/** The host's refusal when the shared session shows a sign-out or another user, or a guard failed. */
export const SESSION_CHANGED = 'session changed';
export const SESSION_LOCK_BUSY = 'session lock busy';

/** The text of an error, a rejected string or anything else; "" for nothing. */
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  if (error === null || error === undefined) return '';
  // An error-like object from another realm or library; any other object has no text to show.
  if (typeof error === 'object') {
    const message = (error as { message?: unknown }).message;
    return typeof message === 'string' ? message : '';
  }
  return String(error);
}

export interface Message {
  zh: string;
  en: string;
}

export const MESSAGES = {
  network: { zh: '网络错误,请重试', en: 'Network error, try again' },
  timeout: { zh: '请求超时,请重试', en: 'The request timed out, try again' },
  sessionChanged: {
    zh: '登录状态已在别处变更,请重试',
    en: 'The sign-in changed elsewhere, try again',
  },
  sessionBusy: {
    zh: '本机会话正忙,请稍后重试',
    en: 'The session on this computer is busy, try again shortly',
  },
  sessionIo: {
    zh: '无法读写本机会话,请重试',
    en: 'The session on this computer could not be read or written, try again',
  },
  failed: { zh: '操作失败,请重试', en: 'Something went wrong, try again' },
  // The sign-in module's own refusals; screens of the sign-in flow show the Chinese text.
  notAuthorized: {
    zh: '当前账号未获授权使用此应用，请联系管理员单独授权。',
    en: 'This account is not authorised to use this application; ask an administrator for access.',
  },
  accessUnverifiable: {
    zh: '暂时无法验证应用授权，请重试。',
    en: 'Access to this application cannot be verified right now, try again.',
  },
  accessInvalid: {
    zh: '应用授权验证失败，请重试。',
    en: 'Verifying access to this application failed, try again.',
  },
  accessTimeout: {
    zh: '应用授权验证超时，请重试。',
    en: 'Verifying access to this application timed out, try again.',
  },
  staleRequest: { zh: '会话已变更，忽略旧续期请求', en: 'The session changed; the old renewal was not sent' },
  staleResponse: {
    zh: '会话已变更，忽略旧续期响应',
    en: 'The session changed; the old renewal answer was ignored',
  },
  sessionExpired: { zh: '会话已过期，请重新登录', en: 'The session expired, sign in again' },
  loginRefused: {
    zh: '登录失败，请检查公司名称、用户名和密码',
    en: 'Sign-in failed; check the company, user name and password',
  },
  loginFailed: { zh: '登录失败,请重试', en: 'Sign-in failed, try again' },
  ssoFailed: { zh: 'SSO 登录失败', en: 'SSO sign-in failed' },
  ssoTicketRefused: {
    zh: 'SSO 登录凭据无效、已使用或已过期,请重新发起 SSO 登录',
    en: 'The SSO ticket is invalid, used or expired; start the SSO sign-in again',
  },
} as const satisfies Record<string, Message>;

export const renewalFailedMessage = (status: number): Message => ({
  zh: `会话续期暂时失败（HTTP ${status}），请稍后重试`,
  en: `Renewing the session failed for now (HTTP ${status}), try again later`,
});

const serverError = (status: number): Message => ({
  zh: `服务器暂时无法处理请求（HTTP ${status}）,请稍后重试`,
  en: `The server could not handle the request (HTTP ${status}), try again later`,
});

// Status texts a web view or server may hand over without a number.
const STATUS_TEXTS: Readonly<Record<string, number>> = {
  'bad request': 400,
  unauthorized: 401,
  forbidden: 403,
  'not found': 404,
  'request timeout': 408,
  conflict: 409,
  'too many requests': 429,
  'internal server error': 500,
  'bad gateway': 502,
  'service unavailable': 503,
  'gateway timeout': 504,
};

/** Latin words a Chinese text may keep: acronyms and names the dictionary leaves alone. */
export const KEPT_LATIN_WORDS: readonly string[] = [
  'SSO',
  'HTTP',
  'AES',
  'ID',
  'JIT',
  'API',
  'AI',
  'orvane',
  'Orvane',
];

const CJK = /[\u3400-\u9fff]/;
const LATIN_WORD = /[A-Za-z]+/g;

/** Whether a text reads in the language: Chinese keeps only the kept words in Latin; English has no CJK. */
export function readsAs(text: string, language: ScreenLanguage): boolean {
  if (language === 'en-US') return !CJK.test(text);
  return (text.match(LATIN_WORD) ?? []).every((word) => KEPT_LATIN_WORDS.includes(word));
}

function knownMessage(error: unknown, text: string): Message | null {
  const lower = text.toLowerCase();
  if (error instanceof DOMException && error.name === 'AbortError') return MESSAGES.timeout;
  if (/timed? ?out/.test(lower)) return MESSAGES.timeout;
  if (
    /failed to fetch|networkerror|network error|load failed|could not connect|connection refused|fetch failed/.test(
      lower,
    )
  )
    return MESSAGES.network;
  if (lower.includes(SESSION_CHANGED)) return MESSAGES.sessionChanged;
  if (lower.includes(SESSION_LOCK_BUSY)) return MESSAGES.sessionBusy;
  if (lower.startsWith('session io')) return MESSAGES.sessionIo;
  const status = /\bHTTP (\d{3})\b/.exec(text)?.[1] ?? STATUS_TEXTS[lower.replace(/[.!]$/, '').trim()];
  if (status !== undefined) return serverError(Number(status));
  return null;
}

export interface UserMessageOptions {
  language?: ScreenLanguage;
  /** What to show when the failure says nothing readable in the language; a generic text by default. */
  fallback?: string | Message;
}

/** The message a user reads for a failure, in the screen's language. */
export function userMessage(error: unknown, options: UserMessageOptions = {}): string {
  const language = options.language ?? 'zh-CN';
  const pick = (m: Message) => (language === 'zh-CN' ? m.zh : m.en);
  const fallback =
    typeof options.fallback === 'string' ? options.fallback : pick(options.fallback ?? MESSAGES.failed);
  const text = errorText(error).trim();
  if (!text) return fallback;
  // A text already in Chinese (ours, or the platform's, which answers many refusals in Chinese).
  if (language === 'zh-CN' && CJK.test(text) && readsAs(text, language)) return text;
  const known = knownMessage(error, text);
  if (known) return pick(known);
  if (language === 'en-US') {
    const own = englishOf(text);
    if (own) return own;
    if (readsAs(text, language)) return text;
  }
  return fallback;
}

function englishOf(chinese: string): string | null {
  for (const m of Object.values(MESSAGES)) if (m.zh === chinese) return m.en;
  const renewal = /HTTP (\d{3})/.exec(chinese)?.[1];
  if (renewal && renewalFailedMessage(Number(renewal)).zh === chinese)
    return renewalFailedMessage(Number(renewal)).en;
  return null;
}

// "/sso/result": shows the provider's outcome and exchanges its one-time ticket for tokens.
import { useEffect, useRef, useState } from 'react';
import { MESSAGES, userMessage } from './errorText';
import { lastHostWrite } from './hostBridge';
import { userKeyOf } from './jwt';
import {
  defaultTranslate,
  exchangeOnce,
  immediateSsoState,
  parseSsoQuery,
  SSO_REASON_TEXTS,
  type SsoQuery,
  type Translate,
} from './sso';
import {
  admitSsoResult,
  claimSsoTicket,
  clearSsoAttempt,
  exchangedUserAllowed,
  isOwnResult,
  readSsoAttempt,
} from './ssoAttempt';
import { currentUserKey, isAuthenticated } from './tokenStore';

export interface SsoResultPageProps {
  apiBase: string;
  onTokenReceived: (tokens: Record<string, unknown>) => unknown;
  onNavigate: (path: string, options: { replace: boolean }) => void;
  t?: Translate;
  reasonLabels?: Readonly<Record<string, string>>;
  loginPath?: string;
  orgSelectPath?: string;
  /** The query to read; the current address's by default. A new query starts the page over. */
  search?: string;
  /** The user signed in here, or null; read once when a result arrives. */
  signedInUserKey?: () => string | null;
}

type PageState =
  | { state: 'processing' }
  | { state: 'confirm' }
  | { state: 'success'; message: string }
  | { state: 'error'; message: string }
  /** The result was left alone; the signed-in user stays. */
  | { state: 'kept'; message: string };

const signedInHere = () => (isAuthenticated() ? currentUserKey() : null);

export const SSO_PAGE_TEXTS = {
  confirmTitle: '确认 SSO 登录',
  confirmPrompt: '此 SSO 登录结果不是从本窗口发起的。只有您本人刚刚发起了这次登录时,才继续登录。',
  confirmContinue: '继续登录',
  confirmCancel: '取消',
  notStartedHere: '已有账号登录,此 SSO 登录结果不是从本窗口发起的,已忽略。',
  otherUser: '此 SSO 登录结果属于另一个账号,当前登录保持不变。',
} as const;

/** A second result arriving while the page is shown (a new query) starts the page over. */
export function SsoResultPage(props: SsoResultPageProps) {
  const search = props.search ?? window.location.search;
  return <SsoResultView key={search} {...props} search={search} />;
}

function SsoResultView({
  apiBase,
  onTokenReceived,
  onNavigate,
  t = defaultTranslate,
  reasonLabels = SSO_REASON_TEXTS,
  loginPath = '/login',
  orgSelectPath = '/org-select',
  search = '',
  signedInUserKey = signedInHere,
}: SsoResultPageProps) {
  const [query] = useState<SsoQuery>(() => parseSsoQuery(search));
  const [attempt] = useState(readSsoAttempt);
  // The link's e-mail is shown only for the result of this window's own attempt: anyone can write a link.
  const [ownResult] = useState(() => isOwnResult(query.state, attempt, Date.now()));
  const [page, setPage] = useState<PageState>(() => {
    const immediate = immediateSsoState(query, t, reasonLabels);
    if (immediate) return immediate;
    const admission = admitSsoResult(
      query.ticket,
      query.state,
      attempt,
      signedInUserKey() !== null,
      Date.now(),
    );
    if (admission.kind === 'confirm') return { state: 'confirm' };
    if (admission.kind === 'ignore')
      return {
        state: 'kept',
        message: t('sso.errors.notStartedHere', { defaultValue: SSO_PAGE_TEXTS.notStartedHere }),
      };
    return { state: 'processing' };
  });
  const processing = page.state === 'processing';
  const failed = page.state === 'error';
  // A failed attempt is over: a later result with its state is no longer taken without asking.
  useEffect(() => {
    if (failed) clearSsoAttempt();
  }, [failed]);
  const cancel = () => {
    clearSsoAttempt();
    onNavigate(loginPath, { replace: true });
  };
  // Whether the page is still shown; the exchange outlives the state changes it causes.
  const live = useRef({ shown: true, timer: undefined as number | undefined, started: false });
  useEffect(() => {
    const state = live.current;
    state.shown = true;
    return () => {
      state.shown = false;
      if (state.timer !== undefined) window.clearTimeout(state.timer);
    };
  }, []);

  useEffect(() => {
    const state = live.current;
    if (!processing || state.started) return;
    state.started = true;
    const shown = () => state.shown;
    claimSsoTicket(query.ticket, attempt);
    void (async () => {
      const result = await exchangeOnce(query.ticket, apiBase);
      if (!shown()) return;
      if (!result.ok) {
        setPage({ state: 'error', message: result.error });
        return;
      }
      const signedIn = signedInUserKey();
      const newUser = userKeyOf(result.record.accessToken, result.record.orgId);
      if (!exchangedUserAllowed(newUser, signedIn)) {
        setPage({
          state: 'kept',
          message: t('sso.errors.otherUser', { defaultValue: SSO_PAGE_TEXTS.otherUser }),
        });
        return;
      }
      try {
        await onTokenReceived(result.tokens);
        await lastHostWrite();
      } catch (error) {
        // The window was rolled back to its previous sign-in; say so rather than pretend success.
        if (shown())
          setPage({
            state: 'error',
            message: userMessage(error, {
              fallback: t('sso.errors.unknown', {
                defaultValue: reasonLabels.unknown ?? MESSAGES.ssoFailed.zh,
              }),
            }),
          });
        return;
      }
      if (!shown()) return;
      setPage({ state: 'success', message: '' });
      state.timer = window.setTimeout(() => {
        if (!shown()) return;
        const enterprise = result.tokens.enterprise_id;
        onNavigate(typeof enterprise === 'string' && enterprise ? orgSelectPath : query.returnTo || '/', {
          replace: true,
        });
      }, 50);
    })();
    // Runs when the exchange is due; the exchange memo keeps a second mount from exchanging again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [processing]);

  return (
    <main className="orvane-sso-result flex min-h-screen flex-col items-center justify-center gap-4 p-8 text-center">
      <style>{`
.orvane-sso-result { background: #f4f6fa; color: #1a1d27; }
.orvane-sso-result .sso-error { color: #dc2626; }
.orvane-sso-result .sso-success { color: #16a34a; }
@media (prefers-color-scheme: dark) {
  .orvane-sso-result { background: linear-gradient(135deg, #0f0e17, #1a1825); color: #f5f5f7; }
  .orvane-sso-result .sso-error { color: #fca5a5; }
  .orvane-sso-result .sso-success { color: #86efac; }
}`}</style>
      {page.state === 'processing' ? (
        <p>{t('sso.processing', { defaultValue: '正在完成 SSO 登录...' })}</p>
      ) : null}
      {page.state === 'error' ? (
        <>
          <p className="sso-error" role="alert">
            {page.message || t('sso.errors.unknown', { defaultValue: 'SSO 登录失败' })}
          </p>
          {ownResult && query.email ? <p className="text-sm opacity-70">{query.email}</p> : null}
          <button
            type="button"
            className="rounded-lg border border-current px-4 py-1.5 text-sm"
            onClick={cancel}
          >
            {t('sso.backToLogin', { defaultValue: '返回登录' })}
          </button>
        </>
      ) : null}
      {page.state === 'confirm' ? (
        <>
          <h1 className="text-lg font-semibold">
            {t('sso.confirm.title', { defaultValue: SSO_PAGE_TEXTS.confirmTitle })}
          </h1>
          <p className="max-w-md">
            {t('sso.confirm.prompt', { defaultValue: SSO_PAGE_TEXTS.confirmPrompt })}
          </p>
          <div className="flex gap-4">
            <button
              type="button"
              className="rounded-lg border border-current px-4 py-1.5 text-sm"
              onClick={() => setPage({ state: 'processing' })}
            >
              {t('sso.confirm.continue', { defaultValue: SSO_PAGE_TEXTS.confirmContinue })}
            </button>
            <button
              type="button"
              className="rounded-lg border border-current px-4 py-1.5 text-sm"
              onClick={cancel}
            >
              {t('sso.confirm.cancel', { defaultValue: SSO_PAGE_TEXTS.confirmCancel })}
            </button>
          </div>
        </>
      ) : null}
      {page.state === 'kept' ? (
        <>
          <p className="sso-error" role="alert">
            {page.message}
          </p>
          <button
            type="button"
            className="rounded-lg border border-current px-4 py-1.5 text-sm"
            onClick={() => onNavigate('/', { replace: true })}
          >
            {t('sso.back', { defaultValue: '返回' })}
          </button>
        </>
      ) : null}
      {page.state === 'success' && page.message ? (
        <>
          <p className="sso-success">{page.message}</p>
          <button
            type="button"
            className="rounded-lg border border-current px-4 py-1.5 text-sm"
            onClick={() => onNavigate(query.returnTo || '/', { replace: true })}
          >
            {t('sso.back', { defaultValue: '返回' })}
          </button>
        </>
      ) : null}
    </main>
  );
}

// "/sso/result": shows the provider's outcome and exchanges its one-time ticket for tokens.
import { useEffect, useState } from 'react';
import { lastHostWrite } from './hostBridge';
import {
  defaultTranslate,
  exchangeOnce,
  immediateSsoState,
  parseSsoQuery,
  SSO_REASON_TEXTS,
  type Translate,
} from './sso';

export interface SsoResultPageProps {
  apiBase: string;
  onTokenReceived: (tokens: Record<string, unknown>) => unknown;
  onNavigate: (path: string, options: { replace: boolean }) => void;
  t?: Translate;
  reasonLabels?: Readonly<Record<string, string>>;
  loginPath?: string;
  orgSelectPath?: string;
  /** The query to read; the current address's by default. */
  search?: string;
}

type PageState =
  { state: 'processing' } | { state: 'success'; message: string } | { state: 'error'; message: string };

const errorText = (e: unknown) => (e instanceof Error ? e.message : typeof e === 'string' ? e : '');

export function SsoResultPage({
  apiBase,
  onTokenReceived,
  onNavigate,
  t = defaultTranslate,
  reasonLabels = SSO_REASON_TEXTS,
  loginPath = '/login',
  orgSelectPath = '/org-select',
  search,
}: SsoResultPageProps) {
  const [query] = useState(() => parseSsoQuery(search ?? window.location.search));
  const [page, setPage] = useState<PageState>(
    () => immediateSsoState(query, t, reasonLabels) ?? { state: 'processing' },
  );

  useEffect(() => {
    if (page.state !== 'processing') return undefined;
    let shown = true;
    let timer: number | undefined;
    void (async () => {
      const result = await exchangeOnce(query.ticket, apiBase);
      if (!shown) return;
      if (!result.ok) {
        setPage({ state: 'error', message: result.error });
        return;
      }
      try {
        await onTokenReceived(result.tokens);
        await lastHostWrite();
      } catch (error) {
        // The window was rolled back to its previous sign-in; say so rather than pretend success.
        if (shown)
          setPage({
            state: 'error',
            message:
              errorText(error) || t('sso.errors.unknown', { defaultValue: reasonLabels.unknown ?? '' }),
          });
        return;
      }
      if (!shown) return;
      setPage({ state: 'success', message: '' });
      timer = window.setTimeout(() => {
        if (!shown) return;
        const enterprise = result.tokens.enterprise_id;
        onNavigate(typeof enterprise === 'string' && enterprise ? orgSelectPath : query.returnTo || '/', {
          replace: true,
        });
      }, 50);
    })();
    return () => {
      shown = false;
      if (timer !== undefined) window.clearTimeout(timer);
    };
    // Runs once per page: the exchange memo keeps a second mount from exchanging again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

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
          {query.email ? <p className="text-sm opacity-70">{query.email}</p> : null}
          <button
            type="button"
            className="rounded-lg border border-current px-4 py-1.5 text-sm"
            onClick={() => onNavigate(loginPath, { replace: true })}
          >
            {t('sso.backToLogin', { defaultValue: '返回登录' })}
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

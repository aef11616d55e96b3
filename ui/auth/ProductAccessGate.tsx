// Hides the whole UI of a signed-in user until the server confirms access to this product. A later
// re-check that fails or does not answer leaves the console mounted and shows the refusal over it;
// only an explicit denial hides the data.
import {
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from 'react';
import { waitingScreen } from '../app/firstFrame';
import { gateView, type AccessResult, type GateView } from './accessGateModel';
import { userMessage } from './errorText';
import { logout } from './logout';
import { ACCESS_TIMEOUT, AccessDeniedError, accessKey, checkProductAccess } from './productAccess';
import { syncFromHost } from './renewal';
import { isAuthenticated, onTokensChanged, storedTokens, type ApiOptions } from './tokenStore';
import { useHostSessionSync } from './useHostSessionSync';

export { gateView, type AccessResult, type GateView } from './accessGateModel';

export const ACCESS_CHECK_TIMEOUT_MS = 10000;
export const ACCESS_RECHECK_MS = 60000;
/** How long start-up waits for the shared session (and a renewal behind it) before it offers a retry. */
export const START_TIMEOUT_MS = 15000;

let tokenVersion = 0;
function subscribeTokens(notify: () => void) {
  return onTokensChanged(() => {
    tokenVersion += 1;
    notify();
  });
}

export interface ProductAccessGateProps {
  productId: string;
  apiBaseEnv?: string;
  children?: ReactNode;
}

export function ProductAccessGate({ productId, apiBaseEnv, children }: ProductAccessGateProps) {
  const [ready, setReady] = useState(false);
  const [startError, setStartError] = useState<string | null>(null);
  const [startAttempt, setStartAttempt] = useState(0);
  const [recheck, setRecheck] = useState(0);
  const [result, setResult] = useState<AccessResult | null>(null);
  const [allowedKey, setAllowedKey] = useState<string | null>(null);
  const version = useSyncExternalStore(subscribeTokens, () => tokenVersion);
  const authed = ready && isAuthenticated();
  const key = accessKey(productId);
  const record = storedTokens();
  const recordText = record ? JSON.stringify(record) : '';
  const options = useMemo<ApiOptions>(() => (apiBaseEnv ? { apiBaseEnv } : {}), [apiBaseEnv]);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const markReady = useCallback(() => setReady(true), []);
  useHostSessionSync(options, markReady);

  // Start-up that does not answer (a host command or a renewal hanging) ends in the status screen.
  useEffect(() => {
    if (ready) return undefined;
    const timer = window.setTimeout(() => setStartError(ACCESS_TIMEOUT), START_TIMEOUT_MS);
    return () => window.clearTimeout(timer);
  }, [ready, startAttempt]);

  useEffect(() => {
    const bump = () => setRecheck((n) => n + 1);
    const timer = window.setInterval(bump, ACCESS_RECHECK_MS);
    window.addEventListener('focus', bump);
    return () => {
      window.clearInterval(timer);
      window.removeEventListener('focus', bump);
    };
  }, []);

  useEffect(() => {
    if (!ready || !authed) return undefined;
    const controller = new AbortController();
    const timer = window.setTimeout(() => {
      controller.abort();
      setResult({ key, allowed: false, error: ACCESS_TIMEOUT });
    }, ACCESS_CHECK_TIMEOUT_MS);
    checkProductAccess(productId, options, controller.signal).then(
      () => {
        if (controller.signal.aborted) return;
        window.clearTimeout(timer);
        setResult({ key, allowed: true });
        setAllowedKey(key);
      },
      (error: unknown) => {
        if (controller.signal.aborted) return;
        window.clearTimeout(timer);
        setResult({
          key,
          allowed: false,
          error: userMessage(error),
          denied: error instanceof AccessDeniedError,
        });
      },
    );
    return () => {
      window.clearTimeout(timer);
      controller.abort();
    };
  }, [productId, options, recordText, key, ready, authed, recheck, version]);

  const view = gateView(ready, authed, key, result, { allowedKey, startError });
  if (view.kind === 'children') return <>{children}</>;

  const retry = () => {
    if (ready) {
      setRecheck((n) => n + 1);
      return;
    }
    setStartError(null);
    setStartAttempt((n) => n + 1);
    void syncFromHost(options).finally(() => {
      if (mounted.current) setReady(true);
    });
  };
  const signOut = () => {
    logout({ ...options, redirectTo: '/login' }).catch((error: unknown) =>
      setResult({ key, allowed: false, error: userMessage(error) }),
    );
  };
  const status = <AccessStatus view={view} onRetry={retry} onSignOut={signOut} />;

  if (view.kind === 'overlay') {
    return (
      <>
        {children}
        <div
          data-testid="access-gate-overlay"
          style={{
            position: 'fixed',
            inset: 0,
            zIndex: 2147483000,
            display: 'flex',
            padding: 32,
            background: 'rgba(0, 0, 0, 0.45)',
            fontFamily: 'system-ui, sans-serif',
          }}
        >
          {status}
        </div>
      </>
    );
  }
  return (
    <main
      style={{ minHeight: '100vh', padding: 32, fontFamily: 'system-ui, sans-serif', display: 'flex' }}
      {...(view.error === null ? waitingScreen : {})}
    >
      {status}
    </main>
  );
}

function AccessStatus({
  view,
  onRetry,
  onSignOut,
}: {
  view: Exclude<GateView, { kind: 'children' }>;
  onRetry: () => void;
  onSignOut: () => void;
}) {
  const overlay = view.kind === 'overlay';
  return (
    <section
      role="status"
      style={{
        margin: 'auto',
        maxWidth: 480,
        width: '100%',
        textAlign: 'center',
        ...(overlay ? { padding: 24, borderRadius: 16, boxShadow: '0 12px 32px rgba(0,0,0,0.35)' } : {}),
      }}
      className={overlay ? 'bg-background text-foreground' : 'text-foreground'}
    >
      <h1 style={{ fontSize: 22, fontWeight: 600, marginBottom: 12 }}>
        {view.error !== null ? '无法进入此应用' : '正在验证应用授权'}
      </h1>
      <p className="text-default-600">{view.error !== null ? view.error : '请稍候…'}</p>
      {view.error !== null ? (
        <div style={{ display: 'flex', gap: 16, justifyContent: 'center', marginTop: 20 }}>
          <button
            type="button"
            className="rounded-medium bg-[var(--product-action)] px-4 py-2 text-white"
            onClick={onRetry}
          >
            重新检查
          </button>
          <button
            type="button"
            className="rounded-medium border border-default-300 px-4 py-2 text-foreground"
            onClick={onSignOut}
          >
            退出当前账号
          </button>
        </div>
      ) : null}
    </section>
  );
}

// Hides the whole UI of a signed-in user until the server confirms access to this product.
import { useEffect, useState, useSyncExternalStore, type ReactNode } from 'react';
import { errorText } from './hostBridge';
import { listenHostSessionEvents, syncFromHost } from './hostSession';
import { ACCESS_TIMEOUT, accessKey, checkProductAccess } from './productAccess';
import { logout } from './renewal';
import { isAuthenticated, onTokensChanged, storedTokens, type ApiOptions } from './tokenStore';

export const ACCESS_CHECK_TIMEOUT_MS = 10000;
export const ACCESS_RECHECK_MS = 60000;

export interface AccessResult {
  key: string;
  allowed: boolean;
  error?: string;
}

export type GateView = { kind: 'children' } | { kind: 'status'; error: string | null };

/** What the gate draws for its state. */
export function gateView(
  ready: boolean,
  authed: boolean,
  key: string,
  result: AccessResult | null,
): GateView {
  if (ready && !authed) return { kind: 'children' };
  if (ready && result && result.key === key && result.allowed) return { kind: 'children' };
  const error = result && result.key === key && !result.allowed ? (result.error ?? '') : null;
  return { kind: 'status', error };
}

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
  const [recheck, setRecheck] = useState(0);
  const [result, setResult] = useState<AccessResult | null>(null);
  const version = useSyncExternalStore(subscribeTokens, () => tokenVersion);
  const authed = ready && isAuthenticated();
  const key = accessKey(productId);
  const record = storedTokens();
  const recordText = record ? JSON.stringify(record) : '';

  useEffect(() => {
    const options: ApiOptions = apiBaseEnv ? { apiBaseEnv } : {};
    let live = true;
    void syncFromHost(options).finally(() => {
      if (live) setReady(true);
    });
    let remove: (() => void) | null = null;
    void listenHostSessionEvents(options).then((r) => {
      if (live) remove = r;
      else r();
    });
    return () => {
      live = false;
      remove?.();
    };
  }, [apiBaseEnv]);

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
    const options: ApiOptions = apiBaseEnv ? { apiBaseEnv } : {};
    const timer = window.setTimeout(() => {
      controller.abort();
      setResult({ key, allowed: false, error: ACCESS_TIMEOUT });
    }, ACCESS_CHECK_TIMEOUT_MS);
    checkProductAccess(productId, options, controller.signal).then(
      () => {
        if (controller.signal.aborted) return;
        window.clearTimeout(timer);
        setResult({ key, allowed: true });
      },
      (error: unknown) => {
        if (controller.signal.aborted) return;
        window.clearTimeout(timer);
        setResult({ key, allowed: false, error: error instanceof Error ? error.message : errorText(error) });
      },
    );
    return () => {
      window.clearTimeout(timer);
      controller.abort();
    };
  }, [productId, apiBaseEnv, recordText, key, ready, authed, recheck, version]);

  const view = gateView(ready, authed, key, result);
  if (view.kind === 'children') return <>{children}</>;

  const signOut = () => {
    logout({ redirectTo: '/login', ...(apiBaseEnv ? { apiBaseEnv } : {}) }).catch((error: unknown) =>
      setResult({ key, allowed: false, error: errorText(error) }),
    );
  };

  return (
    <main style={{ minHeight: '100vh', padding: 32, fontFamily: 'system-ui, sans-serif', display: 'flex' }}>
      <section
        role="status"
        style={{ margin: 'auto', maxWidth: 480, width: '100%', textAlign: 'center' }}
        className="text-foreground"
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
              onClick={() => setRecheck((n) => n + 1)}
            >
              重新检查
            </button>
            <button
              type="button"
              className="rounded-medium border border-default-300 px-4 py-2 text-foreground"
              onClick={signOut}
            >
              退出当前账号
            </button>
          </div>
        ) : null}
      </section>
    </main>
  );
}

// The sign-in state for the UI tree: storage-backed, kept alive, and in step with the host's session.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { waitingScreen } from '../app/firstFrame';
import { SESSION_CHANGED, userMessage } from './errorText';
import { storeLoginTokens } from './hostSession';
import { logout } from './logout';
import { headlessLogin, type Credentials } from './passwordLogin';
import { refreshIfNeeded, refreshTokens } from './renewal';
import type { TokenRecord } from './tokenRecord';
import {
  isAuthenticated,
  KEEP_ALIVE_MS,
  markPasswordSignIn,
  onTokensChanged,
  storedDisplayName,
  storedTokens,
  type ApiOptions,
} from './tokenStore';
import { useHostSessionSync } from './useHostSessionSync';

export interface AuthState {
  isAuthenticated: boolean;
  isLoading: boolean;
  tokens: TokenRecord | null;
  displayName: string | null;
  error: string | null;
}

export interface AuthValue extends AuthState {
  sync: () => void;
  login: (credentials: Credentials) => Promise<TokenRecord>;
  logout: () => Promise<boolean>;
  refresh: (orgId?: string) => Promise<TokenRecord>;
}

const AuthContext = createContext<AuthValue | null>(null);

function stateFromStorage(): AuthState {
  return {
    isAuthenticated: isAuthenticated(),
    isLoading: false,
    tokens: storedTokens(),
    displayName: storedDisplayName(),
    error: null,
  };
}

const messageOf = (error: unknown, fallback: string) => userMessage(error, { fallback });

/** Renews on a timer, on focus, when the network returns and when the page becomes visible. */
function useKeepAlive(options: ApiOptions) {
  useEffect(() => {
    const tick = () => void refreshIfNeeded(options);
    const onVisible = () => {
      if (document.visibilityState === 'visible') tick();
    };
    const timer = window.setInterval(tick, KEEP_ALIVE_MS);
    window.addEventListener('focus', tick);
    window.addEventListener('online', tick);
    document.addEventListener('visibilitychange', onVisible);
    return () => {
      window.clearInterval(timer);
      window.removeEventListener('focus', tick);
      window.removeEventListener('online', tick);
      document.removeEventListener('visibilitychange', onVisible);
    };
  }, [options]);
}

export interface AuthProviderProps {
  children?: ReactNode;
  onAuthInit?: (tokens: TokenRecord | null) => void;
  apiBaseEnv?: string;
}

export function AuthProvider({ children, onAuthInit, apiBaseEnv }: AuthProviderProps) {
  const [state, setState] = useState<AuthState>({
    isAuthenticated: false,
    isLoading: true,
    tokens: null,
    displayName: null,
    error: null,
  });
  const options = useMemo<ApiOptions>(() => (apiBaseEnv ? { apiBaseEnv } : {}), [apiBaseEnv]);
  useKeepAlive(options);

  const sync = useCallback(() => setState(stateFromStorage()), []);

  useHostSessionSync(options, sync);
  useEffect(() => onTokensChanged(() => sync()), [sync]);

  const initReported = useRef(false);
  useEffect(() => {
    if (initReported.current) return;
    initReported.current = true;
    onAuthInit?.(storedTokens());
  }, [onAuthInit]);

  const value = useMemo<AuthValue>(
    () => ({
      ...state,
      sync,
      login: async (credentials) => {
        setState((s) => ({ ...s, isLoading: true, error: null }));
        try {
          const tokens = await headlessLogin(credentials, options);
          await storeLoginTokens(tokens, `${credentials.companyName} · ${credentials.username}`);
          markPasswordSignIn();
          sync();
          if (!isAuthenticated()) throw new Error(SESSION_CHANGED);
          return tokens;
        } catch (error) {
          setState((s) => ({ ...s, isLoading: false, error: messageOf(error, '登录失败') }));
          throw error;
        }
      },
      logout: async () => {
        try {
          await logout({ ...options, redirectTo: null });
          return true;
        } catch (error) {
          setState((s) => ({ ...s, error: messageOf(error, '退出失败') }));
          return false;
        }
      },
      refresh: async (orgId) => {
        try {
          return await refreshTokens(orgId, options);
        } finally {
          sync();
        }
      },
    }),
    [state, sync, options],
  );

  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthValue {
  const value = useContext(AuthContext);
  if (!value) throw new Error('useAuth() must be called inside <AuthProvider>');
  return value;
}

export function FullScreenSpinner() {
  return (
    <div
      className="flex min-h-screen items-center justify-center"
      role="status"
      aria-label="Loading"
      {...waitingScreen}
    >
      <span className="h-8 w-8 animate-spin rounded-full border-2 border-default-300 border-t-[var(--product-action)]" />
    </div>
  );
}

export function RequireAuth({ children, fallback }: { children?: ReactNode; fallback?: ReactNode }) {
  const auth = useAuth();
  if (auth.isLoading) return <FullScreenSpinner />;
  return <>{auth.isAuthenticated ? children : (fallback ?? null)}</>;
}

// The reusable sign-in view: company with device history, user name, password (optionally saved,
// encrypted), the SSO buttons and the enforcement check.
import { Eye, EyeOff, Lock } from 'lucide-react';
import {
  useCallback,
  useEffect,
  useReducer,
  useRef,
  useState,
  type KeyboardEvent,
  type ReactNode,
  type RefObject,
} from 'react';
import { fetchEnforcement, ENFORCEMENT_DELAY_MS, type Enforcement } from './enforcement';
import { lastHostWrite } from './hostBridge';
import {
  addHistoryRecord,
  clearHistory,
  LOGIN_HISTORY_KEY,
  readHistory,
  removeHistoryCompany,
  usernameFor,
} from './loginHistory';
import {
  enforcementCompany,
  initialLoginState,
  isEnforced,
  loadsSavedOnBlur,
  loginErrorText,
  loginReducer,
  saveDecision,
  screenLanguageOf,
  submitCheck,
  submitDisabled,
} from './loginModel';
import { loginText, type LoginTranslate } from './loginTexts';
import { builtInPasswordStore, type PasswordStore } from './passwordStore';
import { SsoSection } from './SsoSection';
import { CompanyField } from './CompanyField';
import { useLoginStyle } from './loginStyle';

export interface LoginPageProps {
  appName: string;
  appSubtitle?: string;
  brandGradient: { from: string; to: string };
  logo?: ReactNode;
  onSubmit: (company: string, username: string, password: string) => Promise<unknown>;
  onLoginSuccess?: () => void;
  /** Called when a submit has run to its end (history, save offer), whatever its outcome. */
  onSubmitSettled?: (succeeded: boolean) => void;
  defaultCompany?: string;
  t?: LoginTranslate;
  footerText?: ReactNode;
  showFeatureChips?: boolean;
  ssoProviders?: readonly string[];
  ssoApiBase?: string;
  ssoApp?: string;
  registerHref?: string;
  autocompletePopoverBg?: string;
  onSavePasswordPrompt?: (save: () => Promise<void>) => void | Promise<void>;
  bgClassName?: string;
  bgOverlay?: ReactNode;
  submitButtonClassName?: string;
  logoBoxClassName?: string;
  passwordStore?: PasswordStore;
}

export function LoginPage(props: LoginPageProps) {
  const {
    appName,
    appSubtitle,
    brandGradient,
    logo,
    onSubmit,
    onLoginSuccess,
    onSubmitSettled,
    defaultCompany,
    t,
    footerText,
    showFeatureChips = false,
    ssoProviders = [],
    ssoApiBase,
    ssoApp,
    registerHref,
    autocompletePopoverBg = '#1a1825',
    onSavePasswordPrompt,
    bgClassName,
    bgOverlay,
    submitButtonClassName,
    logoBoxClassName,
    passwordStore = builtInPasswordStore,
  } = props;
  const tx = (key: string) => loginText(t, key);
  useLoginStyle(autocompletePopoverBg);

  const [state, dispatch] = useReducer(loginReducer, undefined, () =>
    initialLoginState(defaultCompany, readHistory().records),
  );
  const { company, username, password, passwordVisible, fromStore, submitting, error, companies } = state;
  const [enforcement, setEnforcement] = useState<{ company: string; answer: Enforcement } | null>(null);
  const userRef = useRef<HTMLInputElement>(null);
  const passwordRef = useRef<HTMLInputElement>(null);
  // Set before the first await: a second Enter in the same tick sees it, unlike the `submitting` state.
  const inFlight = useRef(false);

  const loadSaved = useCallback(
    async (c: string, u: string) => {
      const saved = await passwordStore.load(c, u).catch(() => null);
      if (saved) dispatch({ type: 'savedPassword', company: c, username: u, password: saved });
    },
    [passwordStore],
  );

  const applyCompany = (value: string) => {
    const known = usernameFor(value.trim());
    dispatch({ type: 'company', value, knownUsername: known });
    if (known) void loadSaved(value.trim(), known);
  };

  // Start: the initial company and its remembered user; follow history edits of other windows.
  useEffect(() => {
    if (state.company && state.username) void loadSaved(state.company, state.username);
    const onStorage = (event: StorageEvent) => {
      if (event.key === null || event.key === LOGIN_HISTORY_KEY) {
        dispatch({ type: 'companies', companies: readHistory().records.map((r) => r.company) });
      }
    };
    window.addEventListener('storage', onStorage);
    return () => window.removeEventListener('storage', onStorage);
    // Runs once when the view starts.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // Enforcement: asked after the company rests; a newer company cancels the older question.
  const ssoConfigured = !!ssoApiBase && ssoProviders.length > 0;
  const askedCompany = enforcementCompany(ssoApiBase, ssoProviders, company);
  useEffect(() => {
    if (!askedCompany || !ssoApiBase) return undefined;
    const controller = new AbortController();
    const timer = window.setTimeout(() => {
      void fetchEnforcement(ssoApiBase, askedCompany, controller.signal).then((answer) => {
        if (!controller.signal.aborted) setEnforcement({ company: askedCompany, answer });
      });
    }, ENFORCEMENT_DELAY_MS);
    return () => {
      window.clearTimeout(timer);
      controller.abort();
    };
  }, [ssoApiBase, askedCompany]);
  const enforced = isEnforced(askedCompany, enforcement);

  const removeCompany = (c: string) => {
    removeHistoryCompany(c);
    dispatch({ type: 'companyRemoved', company: c, companies: readHistory().records.map((r) => r.company) });
  };

  const clearAll = () => {
    clearHistory();
    dispatch({ type: 'historyCleared' });
  };

  const forgetSaved = async () => {
    await passwordStore.clear(company.trim(), username.trim());
    dispatch({ type: 'forgetSaved' });
  };

  const submit = async () => {
    if (inFlight.current) return;
    const check = submitCheck(state);
    if (check.kind === 'busy') return;
    if (check.kind === 'incomplete') {
      dispatch({ type: 'error', message: tx('login.fillAll') });
      return;
    }
    const { company: c, username: u, password: p } = check;
    inFlight.current = true;
    dispatch({ type: 'submitStarted' });
    let succeeded = false;
    let failure = '';
    try {
      await onSubmit(c, u, p);
      await lastHostWrite();
      addHistoryRecord(c, u);
      onLoginSuccess?.();
      const save = () => passwordStore.save(c, u, p);
      const decision = saveDecision(await passwordStore.load(c, u).catch(() => null), p);
      if (decision === 'replace') await save();
      else if (decision === 'offer') {
        if (onSavePasswordPrompt) await onSavePasswordPrompt(save);
        else if (window.confirm(tx('login.savePasswordPrompt'))) await save();
      }
      succeeded = true;
    } catch (caught) {
      const fallback = tx('login.loginFailed');
      failure = loginErrorText(caught, fallback, screenLanguageOf(fallback));
    } finally {
      inFlight.current = false;
      dispatch({ type: 'submitEnded', error: failure });
    }
    onSubmitSettled?.(succeeded);
  };

  const focusOnEnter = (event: KeyboardEvent<HTMLInputElement>, next: RefObject<HTMLInputElement | null>) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    next.current?.focus();
  };

  const disabled = submitDisabled(state);
  const background = bgClassName
    ? undefined
    : {
        background: `radial-gradient(circle at 20% 20%, ${brandGradient.from}33, transparent 45%), radial-gradient(circle at 80% 80%, ${brandGradient.to}33, transparent 45%), linear-gradient(135deg, #0f0e17, #1a1825)`,
      };

  return (
    <div
      className={`orvane-auth-login relative flex min-h-screen items-center justify-center overflow-auto p-6 text-[#f5f5f7] ${bgClassName ?? ''}`}
      style={background}
    >
      {bgOverlay ?? (
        <div
          aria-hidden
          className="pointer-events-none absolute h-96 w-96 rounded-full opacity-30"
          style={{ background: `radial-gradient(circle, ${brandGradient.from}, transparent 70%)` }}
        />
      )}
      <div className="relative z-10 flex w-full max-w-[26rem] flex-col items-center gap-3">
        <div className="w-full rounded-3xl border border-white/10 bg-[rgba(20,18,12,0.55)] px-8 py-7 shadow-2xl">
          <div className="flex flex-col items-center gap-2 text-center">
            <div
              className={`flex h-16 w-16 items-center justify-center rounded-2xl ${logoBoxClassName ?? ''}`}
              style={{
                background: `linear-gradient(135deg, ${brandGradient.from}, ${brandGradient.to})`,
                boxShadow: `0 8px 28px ${brandGradient.to}66`,
              }}
            >
              {logo}
            </div>
            <h1 className="mt-2 text-2xl font-semibold tracking-tight">{appName}</h1>
            {appSubtitle ? <p className="text-sm text-white/60">{appSubtitle}</p> : null}
          </div>
          <hr className="my-5 border-white/10" />
          {defaultCompany ? (
            <p className="mb-3 text-sm text-white/70">
              {tx('login.enterprise')}
              {defaultCompany}
            </p>
          ) : null}
          <form
            className="flex flex-col gap-4"
            onSubmit={(event) => {
              event.preventDefault();
              void submit();
            }}
          >
            <CompanyField
              label={tx('login.company')}
              placeholder={tx('login.companyPlaceholder')}
              value={company}
              companies={companies}
              onChange={applyCompany}
              onRemove={removeCompany}
              onEnter={() => userRef.current?.focus()}
            />
            {enforced ? (
              <p className="rounded-xl border border-amber-300/30 bg-amber-300/10 px-3 py-2 text-sm text-amber-100">
                {tx('login.ssoEnforced')}
              </p>
            ) : (
              <>
                <label className="flex flex-col gap-1.5 text-sm">
                  <span className="text-white/80">{tx('login.username')}</span>
                  <input
                    ref={userRef}
                    className="orvane-auth-input"
                    name="username"
                    autoComplete="username"
                    placeholder={tx('login.usernamePlaceholder')}
                    value={username}
                    onChange={(event) => dispatch({ type: 'username', value: event.target.value })}
                    onBlur={(event) => {
                      if (loadsSavedOnBlur(state, event.nativeEvent.isTrusted)) {
                        void loadSaved(company.trim(), username.trim());
                      }
                    }}
                    onKeyDown={(event) => focusOnEnter(event, passwordRef)}
                  />
                </label>
                <label className="flex flex-col gap-1.5 text-sm">
                  <span className="text-white/80">{tx('login.password')}</span>
                  <div className="relative">
                    <input
                      ref={passwordRef}
                      className="orvane-auth-input pr-10"
                      name="password"
                      type={passwordVisible ? 'text' : 'password'}
                      autoComplete="current-password"
                      placeholder={tx('login.passwordPlaceholder')}
                      value={password}
                      onChange={(event) => dispatch({ type: 'password', value: event.target.value })}
                      onKeyDown={(event) => {
                        if (event.key !== 'Enter') return;
                        event.preventDefault();
                        void submit();
                      }}
                    />
                    <button
                      type="button"
                      aria-label={passwordVisible ? '隐藏密码' : '显示密码'}
                      className="absolute right-2 top-1/2 -translate-y-1/2 rounded p-1 text-white/60 hover:text-white"
                      onClick={() => dispatch({ type: 'togglePasswordVisible' })}
                    >
                      {passwordVisible ? <EyeOff size={16} /> : <Eye size={16} />}
                    </button>
                  </div>
                  {fromStore ? (
                    <button
                      type="button"
                      className="self-start text-xs text-white/60 underline-offset-2 hover:underline"
                      onClick={() => void forgetSaved()}
                    >
                      {tx('login.savedPasswordHint')}
                    </button>
                  ) : null}
                </label>
              </>
            )}
            {error ? (
              <p role="alert" className="text-sm text-red-300">
                {error}
              </p>
            ) : null}
            {!enforced ? (
              <button
                type="submit"
                data-testid="login-submit"
                disabled={disabled}
                className={`flex w-full items-center justify-center gap-2 rounded-xl px-4 py-2.5 font-medium text-white transition disabled:cursor-not-allowed disabled:opacity-50 ${submitButtonClassName ?? ''}`}
                style={
                  submitButtonClassName
                    ? undefined
                    : { background: `linear-gradient(90deg, ${brandGradient.from}, ${brandGradient.to})` }
                }
              >
                {submitting ? (
                  <>
                    <span
                      aria-hidden
                      className="h-4 w-4 animate-spin rounded-full border-2 border-white/40 border-t-white"
                    />
                    {tx('login.signingIn')}
                  </>
                ) : (
                  tx('login.signIn')
                )}
              </button>
            ) : null}
          </form>
          {ssoConfigured && ssoApiBase ? (
            <SsoSection
              providers={ssoProviders}
              ssoApiBase={ssoApiBase}
              ssoApp={ssoApp}
              company={company}
              text={tx}
              onError={(message) => dispatch({ type: 'error', message })}
            />
          ) : null}
          <div className="mt-5 flex flex-col items-center gap-2 text-xs text-white/50">
            <button type="button" className="hover:text-white/80 hover:underline" onClick={clearAll}>
              {tx('login.clearHistory')}
            </button>
            {registerHref ? (
              <a className="hover:text-white/80 hover:underline" href={registerHref}>
                {tx('login.registerLink')}
              </a>
            ) : null}
            <p className="flex items-center gap-1">
              <Lock size={12} aria-hidden />
              {tx('login.dataProtected')}
            </p>
          </div>
        </div>
        {showFeatureChips ? (
          <div className="flex flex-wrap justify-center gap-2 text-xs text-white/70">
            {['login.featureSecurity', 'login.featureMultiAccount', 'login.featureCloudSync'].map((key) => (
              <span key={key} className="rounded-full border border-white/10 bg-white/5 px-3 py-1">
                {tx(key)}
              </span>
            ))}
          </div>
        ) : null}
        <p className="text-xs text-white/40">{footerText ?? '© Orvane · 广告变现运营平台'}</p>
      </div>
    </div>
  );
}

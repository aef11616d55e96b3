// The reusable sign-in view: company with device history, user name, password (optionally saved,
// encrypted), the SSO buttons and the enforcement check.
import { Eye, EyeOff, Lock, X } from 'lucide-react';
import {
  useCallback,
  useEffect,
  useId,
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
import { loginText, type LoginTranslate } from './loginTexts';
import { builtInPasswordStore, type PasswordStore } from './passwordStore';
import { SsoSection } from './SsoSection';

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

export const LOGIN_STYLE_ID = 'orvane-auth-loginpage-style';

function loginStyle(popoverBg: string): string {
  return `
.orvane-auth-login { scrollbar-width: none; }
.orvane-auth-login::-webkit-scrollbar { display: none; }
.orvane-auth-login .orvane-auth-input {
  background: rgba(255,255,255,0.06); border: 1px solid rgba(255,255,255,0.12); color: #f5f5f7;
  border-radius: 0.75rem; padding: 0.6rem 0.85rem; width: 100%; outline: none;
}
.orvane-auth-login .orvane-auth-input::placeholder { color: rgba(245,245,247,0.45); }
.orvane-auth-login .orvane-auth-input:focus { border-color: rgba(255,255,255,0.35); background: rgba(255,255,255,0.09); }
@keyframes orvane-sso-pulse { 0% { transform: scale(1); } 50% { transform: scale(0.92); } 100% { transform: scale(1); } }
.orvane-auth-login-popover { background: ${popoverBg}f2; border: 1px solid rgba(255,255,255,0.12); border-radius: 0.75rem;
  box-shadow: 0 12px 32px rgba(0,0,0,0.45); }
`;
}

/** Installs the view's own style element and hides the body's overflow while the view is shown. */
function useLoginStyle(popoverBg: string) {
  useEffect(() => {
    const style = document.createElement('style');
    style.id = LOGIN_STYLE_ID;
    style.textContent = loginStyle(popoverBg);
    document.head.appendChild(style);
    const previous = document.body.style.overflow;
    document.body.style.overflow = 'hidden';
    return () => {
      style.remove();
      document.body.style.overflow = previous;
    };
  }, [popoverBg]);
}

const messageOf = (error: unknown): string => (error instanceof Error && error.message ? error.message : '');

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

  // The initial company: the configured one, else the newest in the history, with its remembered user.
  const [initial] = useState(() => {
    const c = (defaultCompany ?? readHistory().records[0]?.company ?? '').trim();
    const u = c ? usernameFor(c) : '';
    return { company: u || defaultCompany ? c : '', username: u };
  });
  const [company, setCompany] = useState(initial.company);
  const [username, setUsername] = useState(initial.username);
  const [password, setPassword] = useState('');
  const [passwordVisible, setPasswordVisible] = useState(false);
  const [fromStore, setFromStore] = useState(false);
  const [submitting, setSubmitting] = useState(false);
  const [error, setError] = useState('');
  const [companies, setCompanies] = useState<string[]>(() => readHistory().records.map((r) => r.company));
  const [enforcement, setEnforcement] = useState<{ company: string; answer: Enforcement } | null>(null);
  const [popoverOpen, setPopoverOpen] = useState(false);
  const userRef = useRef<HTMLInputElement>(null);
  const passwordRef = useRef<HTMLInputElement>(null);
  const companyToken = useRef(0);
  // Set before the first await: a second Enter in the same tick sees it, unlike the `submitting` state.
  const inFlight = useRef(false);
  const listId = useId();

  const loadSaved = useCallback(
    async (c: string, u: string) => {
      const token = companyToken.current;
      let saved: string | null;
      try {
        saved = await passwordStore.load(c, u);
      } catch {
        saved = null;
      }
      // A later edit of the company wins over a slow decryption.
      if (saved && token === companyToken.current) {
        setPassword(saved);
        setFromStore(true);
      }
    },
    [passwordStore],
  );

  const applyCompany = useCallback(
    (value: string) => {
      companyToken.current += 1;
      setCompany(value);
      const known = usernameFor(value.trim());
      setUsername(known);
      setPassword('');
      setFromStore(false);
      if (known) void loadSaved(value.trim(), known);
    },
    [loadSaved],
  );

  // Start: the initial company and its remembered user; follow history edits of other windows.
  useEffect(() => {
    if (initial.company && initial.username) void loadSaved(initial.company, initial.username);
    const onStorage = (event: StorageEvent) => {
      if (event.key === null || event.key === LOGIN_HISTORY_KEY) {
        setCompanies(readHistory().records.map((r) => r.company));
      }
    };
    window.addEventListener('storage', onStorage);
    return () => window.removeEventListener('storage', onStorage);
    // Runs once when the view starts.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // Enforcement: asked after the company rests; a newer company cancels the older question.
  const trimmedCompany = company.trim();
  const ssoConfigured = !!ssoApiBase && ssoProviders.length > 0;
  useEffect(() => {
    if (!ssoConfigured || !trimmedCompany || !ssoApiBase) return undefined;
    const controller = new AbortController();
    const timer = window.setTimeout(() => {
      void fetchEnforcement(ssoApiBase, trimmedCompany, controller.signal).then((answer) => {
        if (!controller.signal.aborted) setEnforcement({ company: trimmedCompany, answer });
      });
    }, ENFORCEMENT_DELAY_MS);
    return () => {
      window.clearTimeout(timer);
      controller.abort();
    };
  }, [ssoConfigured, ssoApiBase, trimmedCompany]);

  // Only an answer for the company now in the field counts; without the preconditions nothing is enforced.
  const enforced =
    ssoConfigured &&
    !!trimmedCompany &&
    enforcement?.company === trimmedCompany &&
    enforcement.answer.enforced;

  const removeCompany = (c: string) => {
    removeHistoryCompany(c);
    setCompanies(readHistory().records.map((r) => r.company));
    if (c === company.trim()) {
      companyToken.current += 1;
      setCompany('');
      setUsername('');
      setPassword('');
      setFromStore(false);
    }
  };

  const clearAll = () => {
    clearHistory();
    companyToken.current += 1;
    setCompanies([]);
    setCompany('');
    setUsername('');
    setPassword('');
    setFromStore(false);
  };

  const forgetSaved = async () => {
    await passwordStore.clear(company.trim(), username.trim());
    setPassword('');
    setFromStore(false);
  };

  const submit = async () => {
    if (inFlight.current) return;
    const c = company.trim();
    const u = username.trim();
    if (!c || !u || !password) {
      setError(tx('login.fillAll'));
      return;
    }
    setError('');
    inFlight.current = true;
    setSubmitting(true);
    let succeeded = false;
    try {
      await onSubmit(c, u, password);
      await lastHostWrite();
      addHistoryRecord(c, u);
      onLoginSuccess?.();
      const saved = await passwordStore.load(c, u).catch(() => null);
      if (!saved) {
        const save = () => passwordStore.save(c, u, password);
        if (onSavePasswordPrompt) await onSavePasswordPrompt(save);
        else if (window.confirm(tx('login.savePasswordPrompt'))) await save();
      }
      succeeded = true;
    } catch (failure) {
      setError(messageOf(failure) || tx('login.loginFailed'));
    } finally {
      inFlight.current = false;
      setSubmitting(false);
    }
    onSubmitSettled?.(succeeded);
  };

  const focusOnEnter = (event: KeyboardEvent<HTMLInputElement>, next: RefObject<HTMLInputElement | null>) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    next.current?.focus();
  };

  const disabled = submitting || !company.trim() || !username.trim() || !password;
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
            <label className="flex flex-col gap-1.5 text-sm">
              <span className="text-white/80">{tx('login.company')}</span>
              <div className="relative">
                <input
                  className="orvane-auth-input"
                  name="company"
                  autoComplete="organization"
                  placeholder={tx('login.companyPlaceholder')}
                  value={company}
                  role={companies.length > 0 ? 'combobox' : undefined}
                  aria-expanded={companies.length > 0 ? popoverOpen : undefined}
                  aria-controls={companies.length > 0 ? listId : undefined}
                  onFocus={() => setPopoverOpen(companies.length > 0)}
                  onBlur={() => window.setTimeout(() => setPopoverOpen(false), 150)}
                  onChange={(event) => applyCompany(event.target.value)}
                  onKeyDown={(event) => focusOnEnter(event, userRef)}
                />
                {popoverOpen && companies.length > 0 ? (
                  <ul
                    id={listId}
                    role="listbox"
                    className="orvane-auth-login-popover absolute left-0 right-0 top-full z-20 mt-1 max-h-60 overflow-auto py-1"
                  >
                    {companies.map((c) => (
                      <li
                        key={c}
                        role="option"
                        aria-selected={c === company.trim()}
                        className="flex items-center"
                      >
                        <button
                          type="button"
                          className="flex-1 truncate px-3 py-2 text-left text-sm hover:bg-white/10"
                          onMouseDown={(event) => event.preventDefault()}
                          onClick={() => {
                            applyCompany(c);
                            setPopoverOpen(false);
                          }}
                        >
                          {c}
                        </button>
                        <button
                          type="button"
                          aria-label={`删除 ${c} 的登录历史`}
                          className="mr-1 rounded p-1 text-white/50 hover:bg-white/10 hover:text-white"
                          onMouseDown={(event) => event.preventDefault()}
                          onClick={() => removeCompany(c)}
                        >
                          <X size={14} />
                        </button>
                      </li>
                    ))}
                  </ul>
                ) : null}
              </div>
            </label>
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
                    onChange={(event) => {
                      companyToken.current += 1;
                      setUsername(event.target.value);
                      setPassword('');
                      setFromStore(false);
                    }}
                    onBlur={(event) => {
                      if (event.nativeEvent.isTrusted && !password && company.trim() && username.trim()) {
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
                      onChange={(event) => {
                        if (fromStore && event.target.value !== password) setFromStore(false);
                        setPassword(event.target.value);
                      }}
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
                      onClick={() => setPasswordVisible((v) => !v)}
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
              onError={setError}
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

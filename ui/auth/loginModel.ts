// Every decision of the sign-in view, pure: the fields and how edits move them, when a saved password may
// fill the form, whether a submit may start, what to do with the password afterwards, and the text a
// failure shows. `LoginPage` only draws this state and runs the effects it asks for.
import type { Enforcement } from './enforcement';
import { userMessage, type ScreenLanguage } from './errorText';
import type { HistoryRecord } from './loginHistory';

export interface LoginState {
  company: string;
  username: string;
  password: string;
  passwordVisible: boolean;
  /** The password field holds a saved password. */
  fromStore: boolean;
  submitting: boolean;
  error: string;
  /** The history companies, newest first. */
  companies: string[];
}

export type LoginAction =
  /** The company was typed or picked; `knownUsername` is the history's user for it, or "". */
  | { type: 'company'; value: string; knownUsername: string }
  | { type: 'username'; value: string }
  | { type: 'password'; value: string }
  /** A saved password was found for the account named. */
  | { type: 'savedPassword'; company: string; username: string; password: string }
  | { type: 'forgetSaved' }
  | { type: 'togglePasswordVisible' }
  | { type: 'companies'; companies: string[] }
  /** A history entry was removed; `companies` is the history afterwards. */
  | { type: 'companyRemoved'; company: string; companies: string[] }
  | { type: 'historyCleared' }
  | { type: 'error'; message: string }
  | { type: 'submitStarted' }
  | { type: 'submitEnded'; error: string };

const emptyFields = { company: '', username: '', password: '', fromStore: false };

/** The initial company is the configured one, else the newest in the history, with its remembered user. */
export function initialLoginState(
  defaultCompany: string | undefined,
  records: readonly HistoryRecord[],
): LoginState {
  const company = (defaultCompany ?? records[0]?.company ?? '').trim();
  const username = company ? usernameIn(records, company) : '';
  return {
    ...emptyFields,
    company: username || defaultCompany ? company : '',
    username,
    passwordVisible: false,
    submitting: false,
    error: '',
    companies: records.map((r) => r.company),
  };
}

/** The user name the history remembers for a company, or "". */
export function usernameIn(records: readonly HistoryRecord[], company: string): string {
  return records.find((r) => r.company === company)?.username ?? '';
}

export function loginReducer(state: LoginState, action: LoginAction): LoginState {
  switch (action.type) {
    case 'company':
      return {
        ...state,
        company: action.value,
        username: action.knownUsername,
        password: '',
        fromStore: false,
      };
    case 'username':
      return { ...state, username: action.value, password: '', fromStore: false };
    case 'password':
      return {
        ...state,
        password: action.value,
        fromStore: state.fromStore && action.value === state.password,
      };
    case 'savedPassword':
      // A slow decryption never overrides a later edit: the fields must still name that account, empty.
      if (
        state.company.trim() !== action.company ||
        state.username.trim() !== action.username ||
        state.password !== '' ||
        !action.password
      )
        return state;
      return { ...state, password: action.password, fromStore: true };
    case 'forgetSaved':
      return { ...state, password: '', fromStore: false };
    case 'togglePasswordVisible':
      return { ...state, passwordVisible: !state.passwordVisible };
    case 'companies':
      return { ...state, companies: action.companies };
    case 'companyRemoved':
      return action.company === state.company.trim()
        ? { ...state, ...emptyFields, companies: action.companies }
        : { ...state, companies: action.companies };
    case 'historyCleared':
      return { ...state, ...emptyFields, companies: [] };
    case 'error':
      return { ...state, error: action.message };
    case 'submitStarted':
      return { ...state, error: '', submitting: true };
    case 'submitEnded':
      return { ...state, error: action.error, submitting: false };
  }
}

export type SubmitCheck =
  | { kind: 'busy' }
  | { kind: 'incomplete' }
  /** Names are sent trimmed, the password exactly as typed. */
  | { kind: 'go'; company: string; username: string; password: string };

export function submitCheck(state: LoginState): SubmitCheck {
  if (state.submitting) return { kind: 'busy' };
  const company = state.company.trim();
  const username = state.username.trim();
  if (!company || !username || !state.password) return { kind: 'incomplete' };
  return { kind: 'go', company, username, password: state.password };
}

export function submitDisabled(state: LoginState): boolean {
  return submitCheck(state).kind !== 'go';
}

/** Whether leaving the user name field should look for a saved password (only on a real user action). */
export function loadsSavedOnBlur(state: LoginState, trusted: boolean): boolean {
  return trusted && !state.password && !!state.company.trim() && !!state.username.trim();
}

/** The company to ask about SSO enforcement, or null when the question does not arise. */
export function enforcementCompany(
  ssoApiBase: string | undefined,
  providers: readonly string[],
  company: string,
): string | null {
  const trimmed = company.trim();
  return ssoApiBase && providers.length > 0 && trimmed ? trimmed : null;
}

/** Only an answer for the company now in the field counts. */
export function isEnforced(
  askedCompany: string | null,
  answer: { company: string; answer: Enforcement } | null,
): boolean {
  return !!askedCompany && answer?.company === askedCompany && answer.answer.enforced;
}

export type SaveDecision =
  /** Nothing saved for this account: ask whether to save. */
  | 'offer'
  /** A different password is saved: the one that just worked replaces it (or it fills the form next time). */
  | 'replace'
  | 'keep';

export function saveDecision(saved: string | null, password: string): SaveDecision {
  if (!saved) return 'offer';
  return saved === password ? 'keep' : 'replace';
}

/** The language a screen reads in, judged by one of its own texts. */
export function screenLanguageOf(sample: string): ScreenLanguage {
  return /[\u3400-\u9fff]/.test(sample) ? 'zh-CN' : 'en-US';
}

/**
 * The text under the form for a failed submit, in the screen's language. The host's refusals arrive as
 * bare texts ("session io: …") and say nothing the user can act on here: they show the fallback.
 */
export function loginErrorText(
  failure: unknown,
  fallback: string,
  language: ScreenLanguage = 'zh-CN',
): string {
  if (!(failure instanceof Error) || !failure.message) return fallback;
  return userMessage(failure, { fallback, language });
}

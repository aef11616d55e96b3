import { describe, expect, it } from 'vitest';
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
  type LoginAction,
  type LoginState,
} from './loginModel';

const HISTORY = [
  { company: 'acme', username: 'alice' },
  { company: 'globex', username: 'gus' },
];

const state = (over: Partial<LoginState> = {}): LoginState => ({
  company: 'acme',
  username: 'alice',
  password: '',
  passwordVisible: false,
  fromStore: false,
  submitting: false,
  error: '',
  companies: ['acme', 'globex'],
  ...over,
});

describe('initialLoginState', () => {
  it.each([
    ['the newest history company and its user', undefined, HISTORY, 'acme', 'alice'],
    ['the configured company and its user', 'globex', HISTORY, 'globex', 'gus'],
    ['a configured company the history does not know', ' initech ', HISTORY, 'initech', ''],
    ['nothing without history or configuration', undefined, [], '', ''],
  ])('%s', (_name, defaultCompany, records, company, username) => {
    const s = initialLoginState(defaultCompany, records);
    expect([s.company, s.username, s.password, s.fromStore]).toEqual([company, username, '', false]);
    expect(s.companies).toEqual(records.map((r) => r.company));
  });
});

describe('loginReducer', () => {
  const saved = state({ password: 'secret', fromStore: true });
  it.each<[string, LoginState, LoginAction, Partial<LoginState>]>([
    [
      'a new company takes its remembered user and clears the password',
      saved,
      { type: 'company', value: 'globex', knownUsername: 'gus' },
      { company: 'globex', username: 'gus', password: '', fromStore: false },
    ],
    [
      'a user name edit clears the password',
      saved,
      { type: 'username', value: 'alicia' },
      { username: 'alicia', password: '', fromStore: false },
    ],
    [
      'an edited saved password is no longer the saved one',
      saved,
      { type: 'password', value: 'secret2' },
      { password: 'secret2', fromStore: false },
    ],
    ['the same password keeps its mark', saved, { type: 'password', value: 'secret' }, { fromStore: true }],
    [
      'a saved password fills the empty field of its account',
      state(),
      { type: 'savedPassword', company: 'acme', username: 'alice', password: 'pw' },
      { password: 'pw', fromStore: true },
    ],
    [
      'a saved password of an account no longer in the fields is dropped',
      state({ company: 'globex', username: 'gus' }),
      { type: 'savedPassword', company: 'acme', username: 'alice', password: 'pw' },
      { password: '', fromStore: false },
    ],
    [
      'a saved password never overwrites a typed one',
      state({ password: 'typed' }),
      { type: 'savedPassword', company: 'acme', username: 'alice', password: 'pw' },
      { password: 'typed', fromStore: false },
    ],
    [
      'removing the current company empties the fields',
      saved,
      { type: 'companyRemoved', company: 'acme', companies: ['globex'] },
      { company: '', username: '', password: '', fromStore: false, companies: ['globex'] },
    ],
    [
      'removing another company keeps the fields',
      saved,
      { type: 'companyRemoved', company: 'globex', companies: ['acme'] },
      { company: 'acme', username: 'alice', password: 'secret', companies: ['acme'] },
    ],
    [
      'clearing the history empties fields and list',
      saved,
      { type: 'historyCleared' },
      { company: '', username: '', password: '', companies: [] },
    ],
    [
      'forgetting the saved password empties the field',
      saved,
      { type: 'forgetSaved' },
      { password: '', fromStore: false },
    ],
    [
      'a submit clears the old error',
      state({ error: 'old' }),
      { type: 'submitStarted' },
      { error: '', submitting: true },
    ],
    [
      'a failed submit shows its text and keeps the typed form',
      state({ password: 'pw', submitting: true }),
      { type: 'submitEnded', error: 'nope' },
      { error: 'nope', submitting: false, company: 'acme', username: 'alice', password: 'pw' },
    ],
  ])('%s', (_name, before, action, expected) => {
    expect(loginReducer(before, action)).toMatchObject(expected);
  });
});

describe('submitCheck', () => {
  it.each<[string, Partial<LoginState>, ReturnType<typeof submitCheck>]>([
    [
      'names trimmed, password as typed',
      { company: ' acme ', username: ' alice ', password: '  pw ' },
      { kind: 'go', company: 'acme', username: 'alice', password: '  pw ' },
    ],
    ['a blank company', { company: '  ', password: 'pw' }, { kind: 'incomplete' }],
    ['a blank user name', { username: ' ', password: 'pw' }, { kind: 'incomplete' }],
    ['no password', { password: '' }, { kind: 'incomplete' }],
    ['a sign-in already running', { password: 'pw', submitting: true }, { kind: 'busy' }],
  ])('%s', (_name, over, expected) => {
    expect(submitCheck(state(over))).toEqual(expected);
    expect(submitDisabled(state(over))).toBe(expected.kind !== 'go');
  });
});

describe('loading a saved password when the user name field is left', () => {
  it.each([
    ['by the user, with an empty password', {}, true, true],
    ['by script', {}, false, false],
    ['with a password typed', { password: 'x' }, true, false],
    ['without a company', { company: ' ' }, true, false],
    ['without a user name', { username: '' }, true, false],
  ])('%s', (_name, over, trusted, expected) => {
    expect(loadsSavedOnBlur(state(over), trusted)).toBe(expected);
  });
});

describe('SSO enforcement', () => {
  it.each([
    ['asks about the trimmed company', 'http://api', ['feishu'], ' acme ', 'acme'],
    ['not without an API base', undefined, ['feishu'], 'acme', null],
    ['not without providers', 'http://api', [], 'acme', null],
    ['not for a blank company', 'http://api', ['feishu'], '  ', null],
  ])('%s', (_name, base, providers, company, expected) => {
    expect(enforcementCompany(base, providers, company)).toBe(expected);
  });

  it.each([
    ['an answer for the company in the field', 'acme', { company: 'acme', answer: { enforced: true } }, true],
    ['an answer for an older company', 'acme', { company: 'acm', answer: { enforced: true } }, false],
    ['a "not enforced" answer', 'acme', { company: 'acme', answer: { enforced: false } }, false],
    ['no question asked', null, { company: 'acme', answer: { enforced: true } }, false],
    ['no answer yet', 'acme', null, false],
  ])('%s', (_name, asked, answer, expected) => {
    expect(isEnforced(asked, answer)).toBe(expected);
  });
});

describe('after a successful sign-in', () => {
  it.each([
    ['nothing saved: offer to save', null, 'pw', 'offer'],
    ['the same password saved: keep it', 'pw', 'pw', 'keep'],
    ['another password saved: replace it', 'old', 'pw', 'replace'],
    ['a saved password differing in blanks: replace it', 'pw', ' pw', 'replace'],
  ] as const)('%s', (_name, saved, password, expected) => {
    expect(saveDecision(saved, password)).toBe(expected);
  });
});

describe('loginErrorText', () => {
  it.each([
    ['an error with a message', new Error('公司名称、用户名或密码不正确'), '公司名称、用户名或密码不正确'],
    ['an error without one', new Error(''), 'FALLBACK'],
    ['a bare host text', 'session io: read-only file system', 'FALLBACK'],
    ['nothing', undefined, 'FALLBACK'],
    ["the web view's network failure", new TypeError('Failed to fetch'), '网络错误,请重试'],
    ['a newer sign-in meanwhile', new Error('session changed'), '登录状态已在别处变更,请重试'],
    ['an English server refusal', new Error('companyName is required'), 'FALLBACK'],
    ['a bare status', new Error('HTTP 503'), '服务器暂时无法处理请求（HTTP 503）,请稍后重试'],
  ])('%s', (_name, failure, expected) => {
    expect(loginErrorText(failure, 'FALLBACK')).toBe(expected);
  });

  it.each([
    [
      'a Chinese refusal',
      new Error('登录失败，请检查公司名称、用户名和密码'),
      'Sign-in failed; check the company, user name and password',
    ],
    ["the web view's network failure", new TypeError('Load failed'), 'Network error, try again'],
    ['an English server refusal', new Error('companyName is required'), 'companyName is required'],
    ['a Chinese text we do not know', new Error('未知错误'), 'FALLBACK'],
  ])('on an English screen: %s', (_name, failure, expected) => {
    expect(loginErrorText(failure, 'FALLBACK', 'en-US')).toBe(expected);
  });

  it.each([
    ['登录', 'zh-CN'],
    ['Sign in', 'en-US'],
  ] as const)('the screen of "%s" reads %s', (sample, language) => {
    expect(screenLanguageOf(sample)).toBe(language);
  });
});

import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { jsonResponse } from '../test/fakeHost';
import { LoginPage, type LoginPageProps } from './LoginPage';
import { readHistory, writeHistory } from './loginHistory';
import type { PasswordStore } from './passwordStore';
import { ssoNavigation } from './SsoSection';
import { readSsoAttempt } from './ssoAttempt';

const BASE = 'http://api.test/api/v1';
let fetchMock: ReturnType<typeof vi.fn>;
beforeEach(() => {
  sessionStorage.clear();
  fetchMock = vi.fn(async () => jsonResponse(200, { enforced: false }));
  vi.stubGlobal('fetch', fetchMock);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function memoryStore(saved: Record<string, string> = {}): PasswordStore & { saved: Record<string, string> } {
  return {
    saved,
    load: async (c, u) => saved[`${c}::${u}`] ?? null,
    save: async (c, u, p) => {
      saved[`${c}::${u}`] = p;
    },
    clear: (c, u) => {
      delete saved[`${c}::${u}`];
    },
  };
}

function renderLogin(props: Partial<LoginPageProps> = {}) {
  const onSubmit = vi.fn(async () => undefined);
  render(
    <LoginPage
      appName="App"
      brandGradient={{ from: '#111111', to: '#222222' }}
      onSubmit={onSubmit}
      {...props}
    />,
  );
  const field = (name: string) => document.querySelector(`input[name="${name}"]`) as HTMLInputElement;
  return { onSubmit, field };
}

describe('LoginPage', () => {
  it('asks for every field and keeps the submit disabled until they are filled', async () => {
    const { field, onSubmit } = renderLogin();
    const submit = screen.getByRole('button', { name: '登录' });
    expect(submit).toBeDisabled();
    fireEvent.change(field('company'), { target: { value: '  ' } });
    fireEvent.change(field('username'), { target: { value: 'alice' } });
    fireEvent.change(field('password'), { target: { value: 'pw' } });
    fireEvent.submit(submit.closest('form')!);
    expect(await screen.findByText('请填写所有字段')).toBeInTheDocument();
    expect(onSubmit).not.toHaveBeenCalled();
  });

  it('submits trimmed names with the untrimmed password, records the history and offers to save', async () => {
    const store = memoryStore();
    const prompt = vi.fn(async (save: () => Promise<void>) => save());
    const { field, onSubmit } = renderLogin({ passwordStore: store, onSavePasswordPrompt: prompt });
    fireEvent.change(field('company'), { target: { value: ' acme ' } });
    fireEvent.change(field('username'), { target: { value: ' alice ' } });
    fireEvent.change(field('password'), { target: { value: '  pw ' } });
    fireEvent.click(screen.getByRole('button', { name: '登录' }));
    await waitFor(() => expect(prompt).toHaveBeenCalledTimes(1));
    expect(onSubmit).toHaveBeenCalledWith('acme', 'alice', '  pw ');
    expect(readHistory().records).toEqual([{ company: 'acme', username: 'alice' }]);
    expect(store.saved).toEqual({ 'acme::alice': '  pw ' });
  });

  it('starts one sign-in however often Enter is pressed while it runs', async () => {
    let finish: () => void = () => undefined;
    const onSubmit = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    const { field } = renderLogin({ onSubmit, onSavePasswordPrompt: vi.fn() });
    fireEvent.change(field('company'), { target: { value: 'acme' } });
    fireEvent.change(field('username'), { target: { value: 'alice' } });
    fireEvent.change(field('password'), { target: { value: 'pw' } });
    // Two presses in the same tick (before any re-render) and one after it.
    fireEvent.keyDown(field('password'), { key: 'Enter' });
    fireEvent.keyDown(field('password'), { key: 'Enter' });
    await act(() => Promise.resolve());
    fireEvent.keyDown(field('password'), { key: 'Enter' });
    fireEvent.submit(field('password').closest('form')!);
    expect(onSubmit).toHaveBeenCalledTimes(1);
    await act(async () => finish());
    await waitFor(() => expect(screen.getByRole('button', { name: '登录' })).toBeEnabled());
    fireEvent.keyDown(field('password'), { key: 'Enter' });
    expect(onSubmit).toHaveBeenCalledTimes(2);
  });

  it('replaces the saved password after a sign-in with a different one, without asking', async () => {
    writeHistory({ records: [{ company: 'acme', username: 'alice' }], savedPasswords: {} });
    const store = memoryStore({ 'acme::alice': 'old-pw' });
    const prompt = vi.fn();
    const { field, onSubmit } = renderLogin({ passwordStore: store, onSavePasswordPrompt: prompt });
    expect(await screen.findByRole('button', { name: '已保存密码 · 点击清除' })).toBeInTheDocument();
    fireEvent.change(field('password'), { target: { value: 'new-pw' } });
    fireEvent.click(screen.getByRole('button', { name: '登录' }));
    await waitFor(() => expect(store.saved).toEqual({ 'acme::alice': 'new-pw' }));
    expect(onSubmit).toHaveBeenCalledWith('acme', 'alice', 'new-pw');
    expect(prompt).not.toHaveBeenCalled();
  });

  it('keeps the saved password when the sign-in fails with a different one', async () => {
    writeHistory({ records: [{ company: 'acme', username: 'alice' }], savedPasswords: {} });
    const store = memoryStore({ 'acme::alice': 'old-pw' });
    const onSubmit = vi.fn(() => Promise.reject(new Error('公司名称、用户名或密码不正确')));
    const { field } = renderLogin({ passwordStore: store, onSubmit });
    expect(await screen.findByRole('button', { name: '已保存密码 · 点击清除' })).toBeInTheDocument();
    fireEvent.change(field('password'), { target: { value: 'typo' } });
    fireEvent.click(screen.getByRole('button', { name: '登录' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('公司名称、用户名或密码不正确');
    expect(store.saved).toEqual({ 'acme::alice': 'old-pw' });
  });

  it('does not offer to save a password that is already saved', async () => {
    writeHistory({ records: [{ company: 'acme', username: 'alice' }], savedPasswords: {} });
    const prompt = vi.fn();
    const { onSubmit } = renderLogin({
      passwordStore: memoryStore({ 'acme::alice': 'pw' }),
      onSavePasswordPrompt: prompt,
    });
    expect(await screen.findByRole('button', { name: '已保存密码 · 点击清除' })).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: '登录' }));
    await waitFor(() => expect(onSubmit).toHaveBeenCalledWith('acme', 'alice', 'pw'));
    await act(() => Promise.resolve());
    expect(prompt).not.toHaveBeenCalled();
  });

  it.each([
    ['an error with a message', new Error('公司名称、用户名或密码不正确'), '公司名称、用户名或密码不正确'],
    ['a host error text', 'session io: read-only file system', '登录失败,请重试'],
    ['a network failure', new TypeError('Failed to fetch'), '网络错误,请重试'],
    ['an English server message', new Error('companyName is required'), '登录失败,请重试'],
  ])('shows %s and keeps the typed form', async (_name, failure, shown) => {
    const onSubmit = vi.fn(() => Promise.reject(failure));
    const { field } = renderLogin({ onSubmit });
    fireEvent.change(field('company'), { target: { value: 'acme' } });
    fireEvent.change(field('username'), { target: { value: 'alice' } });
    fireEvent.change(field('password'), { target: { value: 'pw' } });
    fireEvent.click(screen.getByRole('button', { name: '登录' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(shown);
    expect([field('company').value, field('username').value, field('password').value]).toEqual([
      'acme',
      'alice',
      'pw',
    ]);
    expect(readHistory().records).toEqual([]);
  });

  it('fills the newest company with its user and saved password, and removing it empties the fields', async () => {
    writeHistory({
      records: [
        { company: 'acme', username: 'alice' },
        { company: 'globex', username: 'gus' },
      ],
      savedPasswords: {},
    });
    const { field } = renderLogin({ passwordStore: memoryStore({ 'acme::alice': 'pw' }) });
    expect(field('company').value).toBe('acme');
    expect(field('username').value).toBe('alice');
    await waitFor(() => expect(field('password').value).toBe('pw'));
    fireEvent.focus(field('company'));
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['acme', 'globex']);
    fireEvent.click(screen.getByRole('button', { name: '删除 acme 的登录历史' }));
    expect([field('company').value, field('username').value, field('password').value]).toEqual(['', '', '']);
    expect(readHistory().records.map((r) => r.company)).toEqual(['globex']);
  });

  it('picking another company fills its user name and clears the password', async () => {
    writeHistory({ records: [{ company: 'globex', username: 'gus' }], savedPasswords: {} });
    const { field } = renderLogin();
    fireEvent.change(field('company'), { target: { value: 'acme' } });
    fireEvent.change(field('password'), { target: { value: 'typed' } });
    fireEvent.focus(field('company'));
    fireEvent.click(screen.getByRole('option', { name: 'globex' }));
    expect([field('company').value, field('username').value, field('password').value]).toEqual([
      'globex',
      'gus',
      '',
    ]);
  });

  it('hides the password part about 600 ms after a company with enforced SSO is typed', async () => {
    vi.useFakeTimers();
    try {
      fetchMock.mockImplementation(async (url: string) =>
        jsonResponse(200, { enforced: String(url).includes('sso-only'), provider: 'feishu' }),
      );
      const { field } = renderLogin({ ssoApiBase: BASE, ssoProviders: ['feishu'] });
      fireEvent.change(field('company'), { target: { value: 'sso' } });
      await act(() => vi.advanceTimersByTimeAsync(300));
      fireEvent.change(field('company'), { target: { value: 'sso-only' } });
      await act(() => vi.advanceTimersByTimeAsync(599));
      expect(field('password')).not.toBeNull();
      await act(() => vi.advanceTimersByTimeAsync(1));
      expect(screen.getByText('该企业已启用强制 SSO 登录,请使用下方第三方账号登录')).toBeInTheDocument();
      expect(field('password')).toBeNull();
      expect(fetchMock).toHaveBeenCalledTimes(1);
      expect(fetchMock.mock.calls[0]![0]).toBe(`${BASE}/auth/sso/enforce-status?company=sso-only`);
      expect(screen.getByRole('button', { name: '使用飞书登录' })).toBeInTheDocument();
    } finally {
      vi.useRealTimers();
    }
  });

  it('asks for the company before starting SSO, then leaves for the authorize address', async () => {
    const go = vi.spyOn(ssoNavigation, 'load').mockImplementation(() => undefined);
    const { field } = renderLogin({
      ssoApiBase: BASE,
      ssoProviders: ['feishu', 'dingtalk', 'wecom'],
      ssoApp: 'monetization',
    });
    fireEvent.click(screen.getByRole('button', { name: '使用钉钉登录' }));
    expect(screen.getByRole('alert')).toHaveTextContent('请先输入公司名称,再使用第三方账号登录');
    expect(go).not.toHaveBeenCalled();
    expect(readSsoAttempt()).toBeNull();
    fireEvent.change(field('company'), { target: { value: 'lumen-games' } });
    fireEvent.click(screen.getByRole('button', { name: '使用钉钉登录' }));
    // The result page takes the answer of this attempt without asking.
    const attempt = readSsoAttempt();
    expect(attempt).toMatchObject({ provider: 'dingtalk' });
    // The attempt's state goes to the server, which hands it back in the result.
    expect(attempt?.state).toMatch(/^[0-9a-f]{32}$/);
    expect(go).toHaveBeenCalledWith(
      `${BASE}/auth/sso/dingtalk/authorize?returnTo=http%3A%2F%2Flocalhost%3A3000&slug=lumen-games&app=monetization&state=${attempt?.state}`,
    );
    expect(screen.getByRole('button', { name: '使用飞书登录' })).toBeDisabled();
  });

  it('clearing the device history empties the list and the fields', () => {
    writeHistory({
      records: [{ company: 'acme', username: 'alice' }],
      savedPasswords: { 'acme::alice': 'x' },
    });
    sessionStorage.setItem('orvane_enc_key', 'k');
    const { field } = renderLogin();
    fireEvent.click(screen.getByRole('button', { name: '清除本设备登录历史' }));
    expect(field('company').value).toBe('');
    expect(localStorage.getItem('orvane_login_history')).toBeNull();
    expect(sessionStorage.getItem('orvane_enc_key')).toBeNull();
  });
});

import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { PageWriteStatus } from './PageWriteStatus';
import { reportValidation, runPageAction, usePageWrite } from './pageAction';
import { enabledLabel, statusLabel, statusTone } from './status';
import { deferred, type Deferred } from '../../test/deferred';

describe('status words', () => {
  it.each([
    ['requested', '待处理', 'warning'],
    ['approved', '已通过', 'success'],
    ['paid', '已付款', 'success'],
    ['rejected', '已拒绝', 'danger'],
    ['cancelled', '已取消', 'default'],
    ['active', '有效', 'success'],
    ['revoked', '已停用', 'danger'],
    ['expired', '已过期', 'warning'],
    ['pending', '待处理', 'warning'],
    ['failed', '失败', 'danger'],
    ['success', '成功', 'success'],
    ['enabled', '已启用', 'success'],
    ['disabled', '已停用', 'default'],
    ['draft', '草稿', 'default'],
    ['paused', '已暂停', 'default'],
    ['changes_requested', '需修改', 'default'],
    ['unknown', 'unknown', 'default'],
    [undefined, '--', 'default'],
    ['toString', 'toString', 'default'],
  ])('%s → %s in %s', (status, label, tone) => {
    expect(statusLabel(status)).toBe(label);
    expect(statusTone(status)).toBe(tone);
  });

  it('enabledLabel', () => {
    expect(enabledLabel(true)).toBe('已启用');
    expect(enabledLabel(false)).toBe('已停用');
  });
});

type Settle = Deferred<void>;

describe('runPageAction', () => {
  function sink() {
    const log: string[] = [];
    return {
      log,
      setStatus: (t: string) => log.push(`status:${t}`),
      setError: (t: string) => log.push(`error:${t}`),
    };
  }

  it('shows the status, then 已保存 and reloads on success', async () => {
    const s = sink();
    const reload = vi.fn();
    await expect(runPageAction(s, '保存中...', async () => 'ok', reload, '保存失败')).resolves.toBe(true);
    expect(s.log).toEqual(['status:保存中...', 'error:', 'status:已保存']);
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['an error', new Error('amount must be positive'), 'amount must be positive'],
    ['a plain string', 'nope', '保存失败'],
    // No answer at all: the page's own words (in English on an en-US screen), not the web view's.
    ['a request without an answer', new TypeError('Load failed'), '无法连接平台，请检查网络后重试。'],
  ])('on %s shows the message, clears the status and does not reload', async (_case, failure, message) => {
    const s = sink();
    const reload = vi.fn();
    await expect(
      runPageAction(s, '保存中...', () => Promise.reject(failure), reload, '保存失败'),
    ).resolves.toBe(false);
    expect(s.log).toEqual(['status:保存中...', 'error:', `error:${message}`, 'status:']);
    expect(reload).not.toHaveBeenCalled();
  });

  it("a second write replaces the first one's 已保存 with its own status", async () => {
    const { result } = renderHook(() => usePageWrite());
    await act(() => result.current.run('Saving rule', async () => undefined, undefined, 'x'));
    expect(result.current.status).toBe('已保存');
    let release!: () => void;
    let pending!: Promise<boolean>;
    act(() => {
      pending = result.current.run(
        'Saving route',
        () => new Promise<void>((r) => (release = r)),
        undefined,
        'x',
      );
    });
    expect(result.current.status).toBe('Saving route');
    await act(async () => {
      release();
      await pending;
    });
    expect(result.current.status).toBe('已保存');
  });

  it.each([
    ['succeeds', (settle: Settle) => settle.resolve(), true, '已保存', ''],
    [
      'fails',
      (settle: Settle) => settle.reject(new Error('insufficient balance')),
      false,
      '',
      'insufficient balance',
    ],
  ])(
    'one write at a time: a second run while the first %s sends nothing',
    async (_case, finish, ok, status, error) => {
      const { result } = renderHook(() => usePageWrite());
      const settle = deferred();
      const pay = vi.fn(() => settle.promise);
      let first!: Promise<boolean>;
      let second!: Promise<boolean>;
      act(() => {
        first = result.current.run('Paying', pay, undefined, '付款失败');
        second = result.current.run('Paying', pay, undefined, '付款失败');
      });
      expect(result.current.busy).toBe(true);
      await expect(second).resolves.toBe(false);
      await act(async () => {
        finish(settle);
        await first;
      });
      await expect(first).resolves.toBe(ok);
      expect(pay).toHaveBeenCalledTimes(1);
      expect(result.current).toMatchObject({ busy: false, status, error });

      // Free again: the next write runs.
      await act(() => result.current.run('Paying', async () => undefined, undefined, 'x'));
      expect(result.current.status).toBe('已保存');
    },
  );

  it('a double click on a write button sends one request and disables the button meanwhile', async () => {
    const settle = deferred();
    const send = vi.fn(() => settle.promise);
    const reload = vi.fn();
    function PayButton() {
      const write = usePageWrite();
      return (
        <>
          <button disabled={write.busy} onClick={() => void write.run('Paying', send, reload, '付款失败')}>
            Pay
          </button>
          <PageWriteStatus status={write.status} error={write.error} />
        </>
      );
    }
    render(<PayButton />);
    const button = screen.getByRole('button', { name: 'Pay' });
    act(() => {
      button.click();
      button.click();
    });
    fireEvent.click(button);
    expect(send).toHaveBeenCalledTimes(1);
    expect(button).toBeDisabled();
    expect(screen.getByRole('status')).toHaveTextContent('Paying');
    await act(async () => settle.resolve());
    expect(button).toBeEnabled();
    expect(screen.getByRole('status')).toHaveTextContent('已保存');
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it('validation puts the first error, or the fallback, in the error box', () => {
    const setError = vi.fn();
    expect(reportValidation([], setError, 'bad')).toBe(true);
    expect(reportValidation(['name required', 'amount'], setError, 'bad')).toBe(false);
    expect(reportValidation([''], setError, 'bad')).toBe(false);
    expect(setError.mock.calls).toEqual([['name required'], ['bad']]);
  });
});

describe('PageWriteStatus', () => {
  it('shows each part only when non-empty', () => {
    const { rerender } = render(<PageWriteStatus status="" error="" />);
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
    rerender(<PageWriteStatus status="已保存" error="boom" />);
    expect(screen.getByRole('status')).toHaveTextContent('已保存');
    expect(screen.getByRole('alert')).toHaveTextContent('boom');
  });
});

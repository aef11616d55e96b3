import { act, render, renderHook, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { PageWriteStatus } from './PageWriteStatus';
import { reportValidation, runPageAction, usePageWrite } from './pageAction';
import { enabledLabel, statusLabel, statusTone } from './status';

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
    ['success', '成功', 'default'],
    ['enabled', '已启用', 'default'],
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

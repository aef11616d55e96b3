import { describe, expect, it } from 'vitest';
import {
  isTemporary,
  retryDelay,
  RETRY_FIRST_MS,
  RETRY_MAX_MS,
  troubleAfter,
  troubleNotice,
  type RenewalFailure,
} from './renewalBackoffModel';

describe('which renewal failures are waited out', () => {
  it.each<[string, RenewalFailure, boolean]>([
    ['no answer', { kind: 'unreachable' }, true],
    ['500', { kind: 'status', status: 500 }, true],
    ['502', { kind: 'status', status: 502 }, true],
    ['503', { kind: 'status', status: 503 }, true],
    ['504', { kind: 'status', status: 504 }, true],
    ['408', { kind: 'status', status: 408 }, true],
    ['429', { kind: 'status', status: 429 }, true],
    ['400', { kind: 'status', status: 400 }, false],
    ['403', { kind: 'status', status: 403 }, false],
    ['404', { kind: 'status', status: 404 }, false],
    ['a 2xx the renewal could not read', { kind: 'status', status: 200 }, false],
  ])('%s: %s', (_, failure, temporary) => {
    expect(isTemporary(failure)).toBe(temporary);
  });
});

describe('the pause before the next attempt', () => {
  it.each([
    // failures so far, random, pause
    [1, 0, RETRY_FIRST_MS / 2],
    [1, 0.999999, RETRY_FIRST_MS],
    [2, 0, RETRY_FIRST_MS],
    [3, 0.5, 6000],
    [5, 1, 32000],
    [6, 1, RETRY_MAX_MS],
    [6, 0, RETRY_MAX_MS / 2],
    [40, 1, RETRY_MAX_MS],
    [0, 1, RETRY_FIRST_MS],
    [3, -5, 4000],
    [3, 7, 8000],
  ])('after %i failures with random %d: %i ms', (failures, random, pause) => {
    expect(retryDelay(failures, () => random)).toBe(pause);
  });

  it('never exceeds the longest pause and never goes below half the first one', () => {
    for (let failures = 1; failures < 200; failures += 7) {
      for (const r of [0, 0.3, 0.99]) {
        const pause = retryDelay(failures, () => r);
        expect(pause).toBeLessThanOrEqual(RETRY_MAX_MS);
        expect(pause).toBeGreaterThanOrEqual(RETRY_FIRST_MS / 2);
      }
    }
  });
});

describe('the trouble after a failure', () => {
  it('starts at the first failure and keeps its start, counting attempts', () => {
    const first = troubleAfter(null, { kind: 'unreachable' }, 1000, () => 1);
    expect(first).toEqual({ since: 1000, attempts: 1, nextAt: 1000 + RETRY_FIRST_MS, status: null });
    const second = troubleAfter(first, { kind: 'status', status: 503 }, 5000, () => 1);
    expect(second).toEqual({ since: 1000, attempts: 2, nextAt: 5000 + 2 * RETRY_FIRST_MS, status: 503 });
  });

  it.each([
    [
      null,
      8000,
      '平台暂时无法连接，您仍保持登录；8 秒后重试（第 3 次失败）',
      'The platform cannot be reached. You stay signed in; retrying in 8 s (failed 3 times)',
    ],
    [
      502,
      500,
      '平台暂时无法续期（HTTP 502），您仍保持登录；1 秒后重试（第 3 次失败）',
      'The platform cannot renew the sign-in (HTTP 502). You stay signed in; retrying in 1 s (failed 3 times)',
    ],
    [
      503,
      -2000,
      '平台暂时无法续期（HTTP 503），您仍保持登录；0 秒后重试（第 3 次失败）',
      'The platform cannot renew the sign-in (HTTP 503). You stay signed in; retrying in 0 s (failed 3 times)',
    ],
  ])('says what failed and when it tries again (status %s)', (status, left, zh, en) => {
    const notice = troubleNotice({ since: 0, attempts: 3, nextAt: 10000 + left, status }, 10000);
    expect(notice.detail).toEqual({ zh, en });
    expect(notice.label).toEqual({ zh: '正在重新连接', en: 'Reconnecting' });
  });
});

// When the platform cannot renew (unreachable, or answering 5xx), the user stays signed in with the
// pair held and renewal is retried with growing pauses. Only the platform's refusal of the refresh
// token signs out. Pure: the renewal module keeps the state and the timer.
import type { Message } from './errorText';

/** The first pause after a failed renewal, and the longest. */
export const RETRY_FIRST_MS = 2000;
export const RETRY_MAX_MS = 60000;

/** The renewal's failure, as far as the decision needs it: no answer at all, or an HTTP status. */
export type RenewalFailure = { kind: 'unreachable' } | { kind: 'status'; status: number };

/**
 * Whether a failure says the platform is away for now rather than that the sign-in is over: no answer,
 * a server error, a time-out or a request to slow down. 401 (the refresh token refused) is handled by
 * the renewal itself; any other 4xx is a refusal that retrying will not change.
 */
export function isTemporary(failure: RenewalFailure): boolean {
  if (failure.kind === 'unreachable') return true;
  return failure.status >= 500 || failure.status === 408 || failure.status === 429;
}

export interface RenewalTrouble {
  /** When the first failure of this run happened (epoch ms). */
  since: number;
  /** Failed renewals in a row. */
  attempts: number;
  /** When to try again (epoch ms). */
  nextAt: number;
  /** The last failure's status; null when the platform did not answer. */
  status: number | null;
}

/**
 * The pause before attempt n + 1 after n failures in a row: doubling from RETRY_FIRST_MS up to
 * RETRY_MAX_MS, of which a random half is taken off so that the copies of the program and the other
 * products sharing the sign-in do not all come back at one instant. `random` gives a number in [0, 1).
 */
export function retryDelay(failures: number, random: () => number = Math.random): number {
  const steps = Math.max(0, Math.min(failures - 1, 30));
  const full = Math.min(RETRY_MAX_MS, RETRY_FIRST_MS * 2 ** steps);
  return Math.round(full / 2 + (full / 2) * Math.min(Math.max(random(), 0), 1));
}

/** The trouble after one more temporary failure at `now`. */
export function troubleAfter(
  previous: RenewalTrouble | null,
  failure: RenewalFailure,
  now: number,
  random: () => number = Math.random,
): RenewalTrouble {
  const attempts = (previous?.attempts ?? 0) + 1;
  return {
    since: previous?.since ?? now,
    attempts,
    nextAt: now + retryDelay(attempts, random),
    status: failure.kind === 'status' ? failure.status : null,
  };
}

/** What the frame says while renewal is failing: a short label and the longer explanation. */
export function troubleNotice(trouble: RenewalTrouble, now: number): { label: Message; detail: Message } {
  const seconds = Math.max(0, Math.ceil((trouble.nextAt - now) / 1000));
  const cause =
    trouble.status === null
      ? { zh: '平台暂时无法连接', en: 'The platform cannot be reached' }
      : {
          zh: `平台暂时无法续期（HTTP ${trouble.status}）`,
          en: `The platform cannot renew the sign-in (HTTP ${trouble.status})`,
        };
  return {
    label: { zh: '正在重新连接', en: 'Reconnecting' },
    detail: {
      zh: `${cause.zh}，您仍保持登录；${seconds} 秒后重试（第 ${trouble.attempts} 次失败）`,
      en: `${cause.en}. You stay signed in; retrying in ${seconds} s (failed ${trouble.attempts} ${trouble.attempts === 1 ? 'time' : 'times'})`,
    },
  };
}

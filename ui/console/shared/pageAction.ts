import { useCallback, useRef, useState } from 'react';
import { engineFailure, isServerRefusal } from '../../app/blocks/refusals';

export const SAVED_STATUS = '已保存';

export interface PageWriteSink {
  setStatus: (text: string) => void;
  /** `fromServer` marks a refusal of the platform: its text is data, shown through the refusal texts. */
  setError: (text: string, fromServer?: boolean) => void;
}

/**
 * Runs one page write: shows what is happening, then "已保存" and a reload of the page's data, or the
 * failure's message. A failure never reloads, so the page keeps its inputs. Resolves to success.
 */
export async function runPageAction(
  sink: PageWriteSink,
  statusText: string,
  operation: () => Promise<unknown>,
  reload: (() => void) | undefined,
  fallback: string,
): Promise<boolean> {
  sink.setStatus(statusText);
  sink.setError('');
  try {
    await operation();
  } catch (error) {
    // The page's own text (in Chinese; an en-US screen shows its English rendering).
    const engine = engineFailure(error);
    if (engine) sink.setError(engine[0]);
    else if (error instanceof Error && error.message !== '')
      sink.setError(error.message, isServerRefusal(error));
    else sink.setError(fallback);
    sink.setStatus('');
    return false;
  }
  sink.setStatus(SAVED_STATUS);
  reload?.();
  return true;
}

export interface PageWrite {
  status: string;
  error: string;
  /** True when `error` is the platform's refusal rather than the page's own text. */
  errorFromServer: boolean;
  /** True while a write runs; controls that start writes are disabled meanwhile. */
  busy: boolean;
  setError: (text: string, fromServer?: boolean) => void;
  /** For pages whose success text is their own (such as "已提交审核") rather than "已保存". */
  setStatus: (text: string) => void;
  run: (
    statusText: string,
    operation: () => Promise<unknown>,
    reload: (() => void) | undefined,
    fallback: string,
  ) => Promise<boolean>;
}

/**
 * The page write state (status line and error box) with its runner. One write at a time: a run
 * asked for while another is under way (a double click on "Pay") sends nothing and resolves false.
 */
export function usePageWrite(): PageWrite {
  const [status, setStatus] = useState('');
  const [failure, setFailure] = useState({ text: '', fromServer: false });
  const setError = useCallback((text: string, fromServer = false) => setFailure({ text, fromServer }), []);
  const [busy, setBusy] = useState(false);
  // The ref answers at once; the state only re-renders the disabled controls.
  const running = useRef(false);
  const run = useCallback<PageWrite['run']>(
    async (statusText, operation, reload, fallback) => {
      if (running.current) return false;
      running.current = true;
      setBusy(true);
      try {
        return await runPageAction({ setStatus, setError }, statusText, operation, reload, fallback);
      } finally {
        running.current = false;
        setBusy(false);
      }
    },
    [setError],
  );
  return { status, error: failure.text, errorFromServer: failure.fromServer, busy, setStatus, setError, run };
}

/** Form validation before a write: the first error, or the fallback, goes to the error box. */
export function reportValidation(
  errors: readonly string[],
  setError: (text: string) => void,
  fallback: string,
): boolean {
  if (errors.length === 0) return true;
  setError(errors[0] || fallback);
  return false;
}

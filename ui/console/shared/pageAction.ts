import { useCallback, useState } from 'react';

export const SAVED_STATUS = '已保存';

export interface PageWriteSink {
  setStatus: (text: string) => void;
  setError: (text: string) => void;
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
    sink.setError(error instanceof Error ? error.message : fallback);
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
  setError: (text: string) => void;
  run: (
    statusText: string,
    operation: () => Promise<unknown>,
    reload: (() => void) | undefined,
    fallback: string,
  ) => Promise<boolean>;
}

/** The page write state (status line and error box) with its runner. */
export function usePageWrite(): PageWrite {
  const [status, setStatus] = useState('');
  const [error, setError] = useState('');
  const run = useCallback<PageWrite['run']>(
    (statusText, operation, reload, fallback) =>
      runPageAction({ setStatus, setError }, statusText, operation, reload, fallback),
    [],
  );
  return { status, error, setError, run };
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

import { ERROR_BOX_CLASS } from '../../app/blocks/RefusalBox';
import { refusalText } from '../../app/blocks/refusals';
import { useUiLanguage } from '../../app/blocks/uiLanguage';
import type { PageWrite } from './pageAction';

export interface PageWriteStatusProps {
  status?: string;
  error?: string;
  /** The error is the platform's refusal (`PageWrite.errorFromServer`): shown as data when not known. */
  fromServer?: boolean;
  /** Or the whole write state at once. */
  write?: Pick<PageWrite, 'status' | 'error' | 'errorFromServer'>;
}

/**
 * The status line and error box under a page's controls; each shows only when non-empty. Every
 * write error passes through here: a known refusal reads in the user's language, an unknown one from
 * the server is shown whole and marked as data so it is never half translated.
 */
export function PageWriteStatus({ status, error, fromServer, write }: PageWriteStatusProps) {
  const language = useUiLanguage();
  const statusText = write?.status ?? status ?? '';
  const errorText = write?.error ?? error ?? '';
  const server = write?.errorFromServer ?? fromServer ?? false;
  const refusal = errorText ? refusalText(errorText, language) : null;
  return (
    <>
      {statusText ? (
        <p role="status" className="text-xs text-default-500">
          {statusText}
        </p>
      ) : null}
      {refusal ? (
        <div
          role="alert"
          className={ERROR_BOX_CLASS}
          translate={refusal.known || server ? 'no' : undefined}
          data-refusal={refusal.known ? 'known' : server ? 'server' : undefined}
        >
          {refusal.text}
        </div>
      ) : null}
    </>
  );
}

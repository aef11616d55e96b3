import { engineFailure, isServerRefusal, refusalText } from './refusals';
import { useUiLanguage } from './uiLanguage';

/** What an error box says for a failure, and whether it is the server's text (data, not translated). */
export function failureView(
  error: unknown,
  fallback: string,
  language: Parameters<typeof refusalText>[1],
): { text: string; data: boolean } {
  if (isServerRefusal(error)) {
    const view = refusalText(error.message, language);
    // Known refusals are already in the user's language; unknown ones are the server's words.
    return { text: view.text, data: true };
  }
  const engine = engineFailure(error);
  if (engine) return { text: language === 'zh-CN' ? engine[0] : engine[1], data: false };
  if (error instanceof Error && error.message !== '') return { text: error.message, data: false };
  return { text: fallback, data: false };
}

export const ERROR_BOX_CLASS =
  'rounded-lg border border-danger-200 bg-danger-50 px-3 py-2 text-sm text-danger-700';

/** A failure in an error box: a server refusal in the user's language, or whole and untranslated. */
export function RefusalBox({ error, fallback }: { error: unknown; fallback: string }) {
  const language = useUiLanguage();
  const view = failureView(error, fallback, language);
  return (
    <div role="alert" className={ERROR_BOX_CLASS} translate={view.data ? 'no' : undefined}>
      {view.text}
    </div>
  );
}

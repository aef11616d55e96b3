import { STORAGE_KEYS } from '../storage';

export const LANGUAGE_STORAGE_KEY = STORAGE_KEYS.language;
export const SUPPORTED_LANGUAGES = ['zh-CN', 'en-US'] as const;
export type UiLanguage = (typeof SUPPORTED_LANGUAGES)[number];

function localStorageOrNull(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** Only an exact "en-US" picks English; anything else, or no storage at all, is zh-CN. */
export function readStoredLanguage(storage: Storage | null = localStorageOrNull()): UiLanguage {
  try {
    return storage?.getItem(LANGUAGE_STORAGE_KEY) === 'en-US' ? 'en-US' : 'zh-CN';
  } catch {
    return 'zh-CN';
  }
}

export function storeLanguage(language: string, storage: Storage | null = localStorageOrNull()): void {
  if (language !== 'zh-CN' && language !== 'en-US') return;
  try {
    storage?.setItem(LANGUAGE_STORAGE_KEY, language);
  } catch {
    // Storage full or blocked: the choice still holds for this window.
  }
}

export function otherLanguage(language: string): UiLanguage {
  return language === 'zh-CN' ? 'en-US' : 'zh-CN';
}

/**
 * The locale of numbers and dates: the UI's language, never the system's (a machine whose locale is
 * "C" would otherwise show amounts without thousands separators).
 */
export function displayLocale(): UiLanguage {
  return readStoredLanguage();
}

import i18next, { type i18n as I18n, type InitOptions } from 'i18next';
import HttpBackend from 'i18next-http-backend';
import { initReactI18next } from 'react-i18next';
import { SUPPORTED_LANGUAGES, readStoredLanguage, storeLanguage } from './language';

export const I18N_NAMESPACES = ['common', 'nav', 'auth', 'errors', 'monetization'];
export const LOCALE_PATH = '/locales/{{lng}}/{{ns}}.json';

export function i18nOptions(language = readStoredLanguage()): InitOptions {
  return {
    lng: language,
    fallbackLng: 'zh-CN',
    supportedLngs: [...SUPPORTED_LANGUAGES],
    load: 'currentOnly',
    defaultNS: 'common',
    ns: I18N_NAMESPACES,
    interpolation: { escapeValue: false },
    react: { useSuspense: false },
    backend: { loadPath: LOCALE_PATH },
  };
}

/** Every change to a supported language is remembered for the next start. */
export function persistLanguageChanges(instance: I18n): void {
  instance.on('languageChanged', (language) => storeLanguage(language));
}

/**
 * The console's i18n instance: resources fetched from the embedded files, language read before render.
 * `ready` settles once the current language's resources are in (or failed to load).
 */
export function createI18n(options: Partial<InitOptions> = {}): { instance: I18n; ready: Promise<unknown> } {
  const instance = i18next.createInstance();
  instance.use(HttpBackend).use(initReactI18next);
  persistLanguageChanges(instance);
  const ready = instance.init({ ...i18nOptions(), ...options });
  return { instance, ready };
}

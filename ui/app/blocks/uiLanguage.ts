import { useTranslation } from 'react-i18next';
import { readStoredLanguage, type UiLanguage } from '../i18n/language';

/** A supported language for any language tag: English only for English tags, else Chinese. */
export function uiLanguageOf(language: string | undefined): UiLanguage {
  if (language === undefined || language === '') return readStoredLanguage();
  return language.toLowerCase().startsWith('en') ? 'en-US' : 'zh-CN';
}

/**
 * The UI language for values and kit texts, following language switches. Outside an i18n provider
 * (a component test) it is the stored choice.
 */
export function useUiLanguage(): UiLanguage {
  const { i18n } = useTranslation();
  return uiLanguageOf(typeof i18n?.language === 'string' ? i18n.language : undefined);
}

/** A kit text in both languages, picked by the UI language. */
export type Bilingual = readonly [zh: string, en: string];

export function pickText(texts: Bilingual, language: UiLanguage): string {
  return language === 'zh-CN' ? texts[0] : texts[1];
}

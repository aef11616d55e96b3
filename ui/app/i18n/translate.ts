import { Translator, type Dictionary } from './translateText';
import { UI_TEXT_ZH } from './uiTextZh';

export const UI_TEXT_ZH_ENTRIES: Dictionary = Object.entries(UI_TEXT_ZH);

// Sorted and indexed once for the life of the page.
export const uiTranslator = new Translator(UI_TEXT_ZH_ENTRIES);

/** The text as a zh-CN user sees it; unchanged in any other language. */
export function translateText(text: string, language: string): string {
  return uiTranslator.translate(text, language);
}

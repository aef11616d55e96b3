// The in-place translator's dictionaries: the product's own texts here, each page group's handed over
// by the console at start (the foundation knows no page).
import { EnglishTranslator, hasHan, type ReverseDictionary } from './englishText';
import { Translator, type Dictionary } from './translateText';
import { UI_TEXT_EN } from './uiTextEn';
import { UI_TEXT_ZH } from './uiTextZh';

/** One page group's texts: English texts in Chinese, and Chinese-written texts in English. */
export interface TextTables {
  /** English text → what a zh-CN user sees. */
  readonly zh?: Readonly<Record<string, string>>;
  /** Chinese text (or template with "{n}") → what an en-US user sees. */
  readonly en?: Readonly<Record<string, string>>;
}

/** The product's own English texts (the page groups' come on top). */
export const UI_TEXT_ZH_ENTRIES: Dictionary = Object.entries(UI_TEXT_ZH);

/** English → Chinese: the product's table with each group's on top, in the order given. */
export function zhEntriesOf(tables: readonly TextTables[]): Dictionary {
  // Spread keeps a key where it first stood and takes the last group's text, as one table would.
  return Object.entries(Object.assign({}, UI_TEXT_ZH, ...tables.map((t) => t.zh ?? {})));
}

/**
 * Chinese → English: the written tables first (groups before the product's), then every Chinese text
 * of the English → Chinese tables read backwards (its first English key), so a page that writes
 * "广告源库" shows the registry's own English name.
 */
export function enEntriesOf(tables: readonly TextTables[]): ReverseDictionary {
  const written: [string, string][] = [
    ...tables.flatMap((t) => Object.entries(t.en ?? {})),
    ...Object.entries(UI_TEXT_EN),
  ];
  const backwards = zhEntriesOf(tables)
    .filter(([english, chinese]) => english !== chinese && !hasHan(english))
    .map(([english, chinese]) => [chinese, english] as [string, string]);
  return [...written, ...backwards];
}

let zhTranslator = new Translator(UI_TEXT_ZH_ENTRIES);
let enTranslator = new EnglishTranslator(enEntriesOf([]));

/** Takes the page groups' tables (the console hands them over once, before its first screen). */
export function installTextTables(tables: readonly TextTables[]): void {
  zhTranslator = new Translator(zhEntriesOf(tables));
  enTranslator = new EnglishTranslator(enEntriesOf(tables));
}

/** The text as a user of `language` sees it: English texts in Chinese for zh-CN, Chinese in English for en-US. */
export function translateText(text: string, language: string): string {
  if (language === 'zh-CN') return zhTranslator.translate(text, language);
  if (language === 'en-US') return enTranslator.translate(text);
  return text;
}

// Status words read through the one vocabulary, in the stored UI language unless one is given.
import { displayLocale, type UiLanguage } from '../../app/i18n/language';
import { wordView, type StatusColor } from './vocabulary';

export type { StatusColor } from './vocabulary';

/** The label of a record status in the UI language; other words as they are ("--" when missing). */
export function statusLabel(status: unknown, language: UiLanguage = displayLocale()): string {
  return wordView(status, language).text;
}

export function statusTone(status: unknown): StatusColor {
  return wordView(status, 'zh-CN').tone;
}

export function enabledLabel(enabled: boolean, language: UiLanguage = displayLocale()): string {
  return statusLabel(enabled ? 'enabled' : 'disabled', language);
}

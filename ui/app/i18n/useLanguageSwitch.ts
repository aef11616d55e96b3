import { useTranslation } from 'react-i18next';
import { otherLanguage } from './language';

export interface LanguageSwitch {
  /** The avatar menu entry's label. */
  label: string;
  toggle: () => Promise<void>;
}

/**
 * Switches to the other language and, once the change is done, hands the confirmation (in the new
 * language) to `notify`; the console shows it as a success toast.
 */
export function useLanguageSwitch(notify: (message: string) => void): LanguageSwitch {
  const { t, i18n } = useTranslation('common');
  const zh = i18n.language === 'zh-CN';
  return {
    label: t(zh ? 'common:lang.switchToEn' : 'common:lang.switchToZh'),
    toggle: async () => {
      const next = otherLanguage(i18n.language);
      await i18n.changeLanguage(next);
      notify(i18n.t(next === 'zh-CN' ? 'common:lang.switchedToZh' : 'common:lang.switchedToEn'));
    },
  };
}

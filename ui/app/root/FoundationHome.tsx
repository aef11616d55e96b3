import { useTranslation } from 'react-i18next';
import { ThemeSwitch } from '../../shell/theme/ThemeSwitch';

/** Stands where the signed-in console will be: says plainly that it is not there yet. */
export default function FoundationHome() {
  const { t } = useTranslation('common');
  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-3 p-6 text-center">
      <img src="/logos/orvane-monetization.svg" width={48} height={48} alt="Orvane Monetization" />
      <h1 className="text-xl font-semibold text-foreground">{t('app.name')}</h1>
      <p className="text-sm text-default-500">{t('app.subtitle')}</p>
      <p className="text-xs text-default-400">控制台尚未接入：登录与控制台框架将在此处显示。</p>
      <ThemeSwitch />
    </main>
  );
}

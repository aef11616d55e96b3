// The console's sign-in screen: the shared sign-in view in the product's look, with the built-in texts.
import { useTranslation } from 'react-i18next';
import { LoginPage } from '../auth/LoginPage';
import { submitPasswordLogin } from '../auth/passwordLogin';
import { navigation } from '../auth/renewal';
import { PRODUCT_PALETTES } from '../shell/theme/palette';
import { DEFAULT_API_BASE } from '../app/api/config';
import { usePaintMarks } from '../console/shared/paintMarks';

const palette = PRODUCT_PALETTES.monetization;
export const LOGIN_POPOVER_BG = '#1c1601';

export default function LoginScreen() {
  const { t } = useTranslation('auth');
  usePaintMarks('orvane:sign-in', true);
  return (
    <LoginPage
      appName={t('login.appName', { defaultValue: 'Orvane Monetization' })}
      appSubtitle={t('login.appSubtitle', { defaultValue: '广告变现运营平台' })}
      brandGradient={{ from: palette.identity, to: palette.action }}
      logo={<img src="/logos/orvane-monetization.svg" alt="Orvane Monetization" width={40} height={40} />}
      onSubmit={(companyName, username, password) =>
        submitPasswordLogin({ companyName, username, password }, { apiBase: DEFAULT_API_BASE, reload: false })
      }
      // The console loads anew at "/" once the history and the save offer are done.
      onSubmitSettled={(succeeded) => {
        if (succeeded) navigation.load('/');
      }}
      ssoApiBase={DEFAULT_API_BASE}
      ssoProviders={['feishu', 'dingtalk', 'wecom']}
      ssoApp="monetization"
      autocompletePopoverBg={LOGIN_POPOVER_BG}
      bgClassName="login-bg"
      bgOverlay={
        <div
          aria-hidden
          className="login-orb pointer-events-none absolute left-1/2 top-1/3 h-[28rem] w-[28rem] -translate-x-1/2 rounded-full"
          style={{ background: `radial-gradient(circle, ${palette.bright}, transparent 70%)` }}
        />
      }
      submitButtonClassName="btn-gradient"
      logoBoxClassName="logo-glow"
    />
  );
}

// The sign-in screen as static markup, rendered when the UI is built: the entry document shows it as its
// first frame while the scripts load (see firstFramePlugin). Rendered from the screen's own components,
// so that the frame React draws over it is the same picture.
import { createInstance, type Resource } from 'i18next';
import { renderToStaticMarkup } from 'react-dom/server';
import { I18nextProvider, initReactI18next } from 'react-i18next';
import { loginStyleText } from '../auth/loginStyle';
import LoginScreen, { LOGIN_POPOVER_BG } from './LoginScreen';

export function signInFirstFrame(language: string, resources: Resource): { markup: string; style: string } {
  const i18n = createInstance();
  void i18n.use(initReactI18next).init({
    lng: language,
    resources,
    initAsync: false,
    interpolation: { escapeValue: false },
    react: { useSuspense: false },
  });
  const markup = renderToStaticMarkup(
    <I18nextProvider i18n={i18n}>
      <LoginScreen />
    </I18nextProvider>,
  );
  return { markup, style: loginStyleText(LOGIN_POPOVER_BG) };
}

import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../assets/styles.css';
import { ProductAccessGate } from '../auth/ProductAccessGate';
import { hostHadSharedSession } from '../auth/hostBridge';
import { setDefaultProductId } from '../auth/productAccess';
import { RemountOnUserChange } from '../auth/RemountOnUserChange';
import { startHostSessionSync } from '../auth/useHostSessionSync';
import { getScopes, getTokenClaims, getValidTokens, onUserChanged, storedTokens } from '../auth/tokenStore';
import { applyProductTheme } from '../shell/theme/productTheme';
import { setScopeSource } from '../app/access/access';
import { STORAGE_KEYS } from '../app/storage';
import { applyDeferredStyle } from '../app/firstFrame';
import { createI18n } from '../app/i18n/i18n';
import { installTextTables } from '../app/i18n/translate';
import { PAGE_TEXT_TABLES } from '../console/pageTexts';
import { AppRoot } from './AppRoot';
import { AppRoutes } from './AppRoutes';
import { settleEntryPath } from './entryPath';
import { prefetchConsole, prefetchHomeFigures, prefetchSignIn, preloadHomeFigures } from './prefetchConsole';

// Start-up trace marks (bench/host/startup_trace.mjs): the static imports are evaluated here.
performance.mark('orvane:boot');

// Boot, before anything is drawn: the product id for sign-in, the product theme, the scope source,
// the page groups' texts for the in-place translator.
setDefaultProductId('monetization');
applyProductTheme('monetization');
installTextTables(PAGE_TEXT_TABLES);
setScopeSource(() => ({
  hasValidToken: getValidTokens() !== null,
  scopes: getScopes(),
  claims: getTokenClaims(),
}));

if (import.meta.env.DEV) {
  // Development only: ?lang= and ?theme= preset the stored choices before the first render, so a
  // headless screenshot of a page shows the requested language and theme without a transition.
  const params = new URLSearchParams(window.location.search);
  const lang = params.get('lang');
  const theme = params.get('theme');
  if (lang === 'zh-CN' || lang === 'en-US') localStorage.setItem(STORAGE_KEYS.language, lang);
  if (theme === 'light' || theme === 'dark' || theme === 'auto')
    localStorage.setItem(STORAGE_KEYS.themePreference, theme);
}

// A signed-in start (this window's tokens, or the shared session once the host has answered) fetches
// the console's code beside the access check, and the home page's figures once there are tokens; a start
// without a sign-in anywhere fetches the sign-in screen's code.
settleEntryPath();
const startPath = window.location.pathname;
if (storedTokens()) {
  prefetchConsole(startPath);
  prefetchHomeFigures(startPath);
} else {
  const stop = onUserChanged((key) => {
    if (!key) return;
    stop();
    performance.mark('orvane:session-adopted');
    prefetchConsole(startPath);
    prefetchHomeFigures(startPath);
  });
  if (hostHadSharedSession()) {
    startHostSessionSync();
    preloadHomeFigures(startPath);
    prefetchConsole(startPath);
  } else {
    prefetchSignIn();
  }
}

const { instance, ready } = createI18n();
const i18nReady = () => performance.mark('orvane:i18n-ready');
ready.then(i18nReady, i18nReady);
const root = document.getElementById('root');
if (root) {
  void applyDeferredStyle().then(() => {
    performance.mark('orvane:style');
    createRoot(root).render(
      <StrictMode>
        <ProductAccessGate productId="monetization">
          <RemountOnUserChange>
            <AppRoot i18n={instance} ready={ready}>
              <AppRoutes />
            </AppRoot>
          </RemountOnUserChange>
        </ProductAccessGate>
      </StrictMode>,
    );
  });
}

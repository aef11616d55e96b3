// A walk through the product for pictures: the pages worth showing, waiting until a page has drawn its
// data, switching language and theme, and saving screenshots. scripts/run-tour.mjs (the newcomer's run
// without a display) and scripts/screenshots.mjs (the README's pictures) both walk with it.
import path from 'node:path';

import { waitFor } from './harness.js';
import { exists, saveScreenshot, signIn, waitForConsole, waitForLoginScreen } from './auth-helpers.js';
import { go } from './real-program.js';

// Home, the report, then one page of each navigation group, as the platform account sees them.
export const TOUR_PAGES = [
  { name: 'home', path: '/' },
  { name: 'report', path: '/report' },
  { name: 'supply-networks', path: '/networks' },
  { name: 'distribution-downline', path: '/downline' },
  { name: 'finance-settlements', path: '/settlements' },
  { name: 'advertiser-campaigns', path: '/campaigns' },
  { name: 'ops-alerts', path: '/alerts' },
];

export const LANGUAGES = ['zh-CN', 'en-US'];
export const THEMES = ['light', 'dark'];

// Spinners of the frame, the data panels and the full-screen loading state.
const BUSY = '[aria-busy="true"], [aria-label="加载中"], [aria-label="Loading"]';

// Waits until the page has loaded what it shows: no spinner, fonts ready, images decoded and the visible
// text unchanged for `quietMs`. A page that keeps a spinner longer than `timeout` is shot as it is, with
// a warning, so one slow page does not cost the other pictures.
export async function settle(driver, what, { quietMs = 1500, timeout = 60000, log = console.warn } = {}) {
  let previous = null;
  let sameSince = Date.now();
  try {
    await waitFor(async () => {
      const state = await driver.executeScript(`
        const busy = [...document.querySelectorAll(arguments[0])].some((e) => e.getClientRects().length > 0);
        const images = [...document.images].every((i) => i.complete);
        return JSON.stringify([document.readyState, document.fonts.status, busy, images,
          document.body ? document.body.innerText : '']);`, BUSY);
      const [ready, fonts, busy, images] = JSON.parse(state);
      if (state !== previous) {
        previous = state;
        sameSince = Date.now();
        return false;
      }
      return ready === 'complete' && fonts === 'loaded' && !busy && images && Date.now() - sameSince >= quietMs;
    }, { timeout, interval: 200, what });
  } catch (e) {
    log(`tour: ${e.message.split(';')[0]}; taking the picture as it is`);
  }
}

// Client-side navigation, as a press on the rail does; answers once the page has settled.
export async function openPage(driver, page, options) {
  await go(driver, page.path);
  await waitForConsole(driver);
  await settle(driver, `the page ${page.path} to settle`, options);
}

// Stores the language and theme preference and reloads, so that both apply from the first frame as they
// do at a start; waits for the screen the reload lands on (the sign-in screen or the console).
export async function usePreferences(driver, { language, theme }) {
  await driver.executeScript(`
    localStorage.setItem('orvane_monetization_lang', arguments[0]);
    localStorage.setItem('orvane_theme_pref', arguments[1]);
    window.__tourBeforeReload = true;
    location.reload();`, language, theme);
  // The marker lives in the old document only, so the checks below see the reloaded one.
  await waitFor(() => driver.executeScript(`
    return !window.__tourBeforeReload && document.readyState === 'complete'
      && document.documentElement.classList.contains(arguments[0])
      && !!document.querySelector('[data-testid="login-submit"], [data-testid="monetization-page-shell"]');`, theme),
  { timeout: 60000, what: `the screen in ${language}, ${theme}` });
}

// Saves a screenshot of the web view as <dir>/<name>.png and answers the file's path.
export async function shoot(driver, dir, name) {
  const file = path.join(dir, `${name}.png`);
  await saveScreenshot(driver, file);
  return file;
}

// Signs in from the sign-in screen with the given account and waits for the console.
export async function signInFromScreen(driver, account, password) {
  await waitForLoginScreen(driver);
  await signIn(driver, account, password);
  await waitForConsole(driver);
}

export { exists };

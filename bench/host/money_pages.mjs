// How long the money pages take from the arrival of their answers to their figures being in the
// document, in the real program against the stand-in server; median of 10 loads per page. With
// --screens DIR it also saves each page in zh-CN and en-US, light and dark.
//   flock /tmp/orvane-e2e.lock env ORVANE_E2E_BUILD_DIR=build/default node bench/host/money_pages.mjs [--screens DIR]
// It starts its own stand-in server on the port the UI is built for (4200), hence the lock.
import fs from 'node:fs';
import path from 'node:path';

import { Stage, waitFor } from '../../e2e/lib/harness.js';
import { fromHome, loadTimes, median, pushRoute } from '../lib/pages.mjs';
import {
  ACCOUNTS,
  logoutThroughMenu,
  saveScreenshot,
  signIn,
  startRealProgram,
  startSandbox,
  waitForConsole,
} from '../../e2e/lib/auth-helpers.js';

const PAGES = [
  ['platform', '/downline', 'downline'],
  ['platform', '/agent-relations', 'agent-relations'],
  ['platform', '/commission-rules', 'commission-rules'],
  ['platform', '/settlements', 'settlements'],
  ['platform', '/reconcile', 'reconcile'],
  ['platform', '/withdrawal', 'withdrawal'],
  ['advertiser', '/campaigns', 'campaigns'],
  ['advertiser', '/creatives', 'creatives'],
  ['advertiser', '/prepay', 'prepay'],
];
// Screens of the other views where they differ from the platform's.
const EXTRA_SCREENS = [
  ['agent', '/downline', 'downline'],
  ['merchant', '/settlements', 'settlements'],
  ['merchant', '/withdrawal', 'withdrawal'],
];
const RUNS = 10;

const screensAt = process.argv.indexOf('--screens');
const screens = screensAt > 0 ? process.argv[screensAt + 1] : null;

async function shoot(driver, view, route, name) {
  for (const lang of ['zh-CN', 'en-US']) {
    for (const theme of ['light', 'dark']) {
      await driver.executeScript(
        "localStorage.setItem('orvane_monetization_lang', arguments[0]); localStorage.setItem('orvane_theme_pref', arguments[1]);",
        lang, theme);
      await driver.navigate().refresh();
      await waitForConsole(driver);
      // The reload lands on the route already; going home and back draws it afresh with its marks.
      await fromHome(driver);
      await pushRoute(driver, route);
      // A page is ready for its picture when its panel holds no spinner any more.
      await waitFor(async () => driver.executeScript(
        'return !!document.querySelector("[data-page-visual=data-panel]") && !document.querySelector("[aria-label=加载中]")'),
      { timeout: 30000, what: `${name} loaded` });
      await new Promise((r) => setTimeout(r, 1500)); // let chips and fonts settle before the picture
      await saveScreenshot(driver, path.join(screens, `${view}-${name}-${lang}-${theme}.png`));
    }
  }
  await driver.executeScript("localStorage.setItem('orvane_monetization_lang', 'zh-CN'); localStorage.setItem('orvane_theme_pref', 'light');");
  await driver.navigate().refresh();
  await waitForConsole(driver);
}

const stage = new Stage();
try {
  await stage.startDisplay();
  await startSandbox(stage);
  const { driver } = await startRealProgram(stage);
  const results = [];
  let signedInAs = null;
  const as = async (view) => {
    if (signedInAs === view) return;
    if (signedInAs) await logoutThroughMenu(driver);
    await signIn(driver, ACCOUNTS[view]);
    signedInAs = view;
  };
  for (const [view, route, mark] of PAGES) {
    await as(view);
    const times = await loadTimes(driver, route, mark, RUNS);
    results.push({ view, route, medianMs: Number(median(times).toFixed(1)), maxMs: Number(Math.max(...times).toFixed(1)) });
    console.log(JSON.stringify(results.at(-1)));
    if (screens) await shoot(driver, view, route, mark);
  }
  if (screens) {
    for (const [view, route, mark] of EXTRA_SCREENS) {
      await as(view);
      await shoot(driver, view, route, mark);
    }
  }
  fs.mkdirSync('build', { recursive: true });
  fs.writeFileSync('build/money-pages-bench.json', `${JSON.stringify(results, null, 2)}\n`);
} finally {
  await stage.close();
}

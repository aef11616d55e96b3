// A look round the product for a machine without a screen: drives the desktop program through
// WebKitWebDriver, saves the sign-in screen, signs in with the demo platform account, opens the home page,
// the report and one page of each navigation group, and saves one screenshot of each.
//   node scripts/run-tour.mjs <program> <screens dir>      (scripts/run calls it; needs e2e/node_modules)
// Environment: DISPLAY (the display to use), ORVANE_SANDBOX_DEMO_PASSWORD (default "orvane-demo").
// The program runs with private home, web storage and session directories, so the tour starts from the
// sign-in screen whatever the user's own session holds, and leaves that session alone.
import fs from 'node:fs';
import path from 'node:path';

import { Stage } from '../e2e/lib/harness.js';
import { ACCOUNTS, waitForLoginScreen } from '../e2e/lib/auth-helpers.js';
import { TOUR_PAGES, openPage, settle, shoot, signInFromScreen } from '../e2e/lib/tour.js';

const [program, screens] = process.argv.slice(2);
if (!program || !screens) {
  console.error('usage: node scripts/run-tour.mjs <program> <screens dir>');
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.error('run: the tour needs DISPLAY (scripts/run starts a virtual display when there is none)');
  process.exit(2);
}
const password = process.env.ORVANE_SANDBOX_DEMO_PASSWORD || 'orvane-demo';
const account = ACCOUNTS.platform;

const stage = new Stage();
stage.display = process.env.DISPLAY;
let failed = false;
let step = 'starting the program';
const saved = async (driver, name) => {
  const file = await shoot(driver, screens, name);
  console.log(`run: saved ${path.relative(process.cwd(), file) || file}`);
};
try {
  const { driver } = await stage.startProgram({ program });
  fs.rmSync(screens, { recursive: true, force: true });
  fs.mkdirSync(screens, { recursive: true });

  step = 'waiting for the sign-in screen';
  await waitForLoginScreen(driver);
  await settle(driver, 'the sign-in screen to settle');
  await saved(driver, '00-signin');

  step = `signing in as ${account.company} / ${account.username} (is ORVANE_SANDBOX_DEMO_PASSWORD the server's?)`;
  console.log(`run: signing in as ${account.company} / ${account.username}`);
  try {
    await signInFromScreen(driver, account, password);
  } catch (e) {
    // The sign-in screen says why it refused; that beats a time-out.
    const said = await driver.executeScript(
      'const e = document.querySelector("[role=alert]"); return e ? e.textContent.trim() : "";').catch(() => '');
    throw said ? new Error(`the sign-in screen says "${said}"`) : e;
  }

  for (const [i, page] of TOUR_PAGES.entries()) {
    step = `opening ${page.path}`;
    await openPage(driver, page);
    await saved(driver, `${String(i + 1).padStart(2, '0')}-${page.name}`);
  }
  console.log(`run: ${TOUR_PAGES.length + 1} screenshots in ${screens}`);
} catch (e) {
  failed = true;
  console.error(`run: the tour stopped while ${step}: ${e.message}`);
} finally {
  await stage.close();
}
process.exit(failed ? 1 : 0);

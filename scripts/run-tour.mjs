// A look round the product for a machine without a screen: drives the desktop program through
// WebKitWebDriver, saves the sign-in screen, signs in with the demo platform account, opens the home page,
// the report and one page of each navigation group, and saves one screenshot of each.
//   node scripts/run-tour.mjs <program> <screens dir>      (scripts/run calls it; needs e2e/node_modules)
// Environment: DISPLAY (the display to use), ORVANE_SANDBOX_DEMO_PASSWORD (default "orvane-demo").
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { createRequire } from 'node:module';

const here = path.dirname(new URL(import.meta.url).pathname);
const require = createRequire(path.join(here, '..', 'e2e', 'package.json'));
const { By, Capabilities, WebDriver, until } = require('selenium-webdriver');
const { Executor, HttpClient } = require('selenium-webdriver/http');

// The pages visited after sign-in: home, the report, then one page per navigation group.
const TOUR = [
  { name: 'home', path: '/' },
  { name: 'report', path: '/report' },
  { name: 'supply-networks', path: '/networks' },
  { name: 'distribution-downline', path: '/downline' },
  { name: 'finance-settlements', path: '/settlements' },
  { name: 'advertiser-campaigns', path: '/campaigns' },
  { name: 'ops-alerts', path: '/alerts' },
];
const ACCOUNT = { company: 'orvane', username: 'ops-admin' };

const [program, screens] = process.argv.slice(2);
if (!program || !screens) {
  console.error('usage: node scripts/run-tour.mjs <program> <screens dir>');
  process.exit(2);
}
const password = process.env.ORVANE_SANDBOX_DEMO_PASSWORD || 'orvane-demo';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(probe, what, timeout = 60000) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (e) {
      last = e;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ''}`);
    await sleep(200);
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Waits until the page's visible text stays the same for a while (data loaded, spinners gone).
async function settle(driver, what) {
  let previous = null;
  let sameSince = Date.now();
  await waitFor(async () => {
    const text = await driver.executeScript(
      'return document.body ? document.body.innerText + "|" + document.querySelectorAll("[role=status],[aria-busy=true]").length : ""');
    if (text !== previous) {
      previous = text;
      sameSince = Date.now();
      return false;
    }
    return Date.now() - sameSince >= 1500;
  }, what, 60000);
}

async function shoot(driver, index, name) {
  const file = path.join(screens, `${String(index).padStart(2, '0')}-${name}.png`);
  fs.writeFileSync(file, Buffer.from(await driver.takeScreenshot(), 'base64'));
  console.log(`run: saved ${path.relative(process.cwd(), file) || file}`);
}

async function setField(driver, name, value) {
  const field = await driver.findElement(By.css(`input[name="${name}"]`));
  await field.clear();
  await field.sendKeys(value);
}

const port = await freePort();
const webdriver = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore' });
let driver = null;
let failed = false;
try {
  const url = `http://127.0.0.1:${port}`;
  await waitFor(async () => (await (await fetch(`${url}/status`)).json()).value?.ready, 'WebKitWebDriver', 30000);
  driver = await WebDriver.createSession(new Executor(new HttpClient(url)), new Capabilities({
    'webkitgtk:browserOptions': { binary: program, args: ['--automation'] },
  }));
  fs.rmSync(screens, { recursive: true, force: true });
  fs.mkdirSync(screens, { recursive: true });

  await waitFor(async () => (await driver.findElements(By.css('[data-testid="login-submit"]'))).length > 0, 'the sign-in screen');
  await settle(driver, 'the sign-in screen to settle');
  await shoot(driver, 0, 'signin');

  console.log(`run: signing in as ${ACCOUNT.company} / ${ACCOUNT.username}`);
  await waitFor(async () => {
    await setField(driver, 'company', ACCOUNT.company);
    await setField(driver, 'username', ACCOUNT.username);
    await setField(driver, 'password', password);
    const values = await driver.executeScript(
      'return ["company", "username", "password"].map((n) => document.querySelector(`input[name=${n}]`).value)');
    return values.join('\n') === [ACCOUNT.company, ACCOUNT.username, password].join('\n');
  }, 'the sign-in form to hold the demo account');
  const submit = await driver.findElement(By.css('[data-testid="login-submit"]'));
  await waitFor(() => submit.isEnabled(), 'the sign-in button');
  await submit.click();
  // The offer to keep the password on this machine is declined.
  try {
    await driver.wait(until.alertIsPresent(), 30000);
    await (await driver.switchTo().alert()).dismiss();
  } catch {
    /* no offer: the sign-in failed, which the wait below reports */
  }
  await waitFor(async () => (await driver.findElements(By.css('[data-testid="monetization-page-shell"]'))).length > 0,
    'the console after sign-in (is the demo password right?)');

  for (const [i, page] of TOUR.entries()) {
    // Client-side navigation, as a press on the rail does.
    await driver.executeScript(
      'window.history.pushState({}, "", arguments[0]); window.dispatchEvent(new PopStateEvent("popstate"));', page.path);
    await waitFor(async () => (await driver.executeScript('return location.pathname')) === page.path, `the path ${page.path}`);
    await settle(driver, `the page ${page.path} to settle`);
    await shoot(driver, i + 1, page.name);
  }
  console.log(`run: ${TOUR.length + 1} screenshots in ${screens}`);
} catch (e) {
  failed = true;
  console.error(`run: the tour stopped: ${e.message}`);
} finally {
  if (driver) await driver.quit().catch(() => {});
  webdriver.kill('SIGTERM');
}
process.exit(failed ? 1 : 0);

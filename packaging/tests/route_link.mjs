// Starts the installed program through a WebKitWebDriver that runs where the package is installed, opens
// links with the command given after `--` (xdg-open there), and checks what reached the running page:
// a link that is no SSO result changes nothing, an SSO result link is announced and the console opens
// its SSO result page.
//
//   node route_link.mjs --driver URL --program PATH --e2e-modules DIR -- OPEN-COMMAND...
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const args = process.argv.slice(2);
const split = args.indexOf('--');
if (split < 0) throw new Error('usage: route_link.mjs --driver URL --program PATH --e2e-modules DIR -- OPEN-COMMAND...');
const options = {};
for (let i = 0; i < split; i += 2) options[args[i].replace(/^--/, '')] = args[i + 1];
const openCommand = args.slice(split + 1);

// The WebDriver client is the one the end-to-end tests install.
const modules = options['e2e-modules'];
const { Capabilities, WebDriver } = await import(pathToFileURL(path.join(modules, 'selenium-webdriver/index.js')));
const { Executor, HttpClient } = await import(pathToFileURL(path.join(modules, 'selenium-webdriver/http/index.js')));
const { waitFor } = await import(pathToFileURL(path.join(modules, '..', 'lib', 'harness.js')));

const QUERY = 'ok=1&ticket=pkg-route-check&state=deb%20install';
const LINK = `orvane-monetization://sso/result?${QUERY}`;
const NOT_A_RESULT = 'orvane-monetization://sso/result/?ok=1&ticket=trailing-slash';

async function waitForDriver() {
  await waitFor(async () => {
    const res = await fetch(`${options.driver}/status`);
    return res.ok && (await res.json()).value?.ready;
  }, { timeout: 60000, what: 'WebKitWebDriver' });
}

function open(link) {
  const result = spawnSync(openCommand[0], [...openCommand.slice(1), link], { encoding: 'utf8', timeout: 120000 });
  if (result.status !== 0) {
    throw new Error(`${openCommand.join(' ')} ${link} ended with ${result.status ?? result.signal}: ${result.stdout}${result.stderr}`);
  }
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

let driver;
try {
  await waitForDriver();
  const capabilities = new Capabilities({
    'webkitgtk:browserOptions': { binary: options.program, args: ['--automation'] },
  });
  let timer;
  driver = await Promise.race([
    WebDriver.createSession(new Executor(new HttpClient(options.driver)), capabilities),
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`no WebDriver session with ${options.program} within 120 s`)), 120000);
    }),
  ]).finally(() => clearTimeout(timer));
  await waitFor(() => driver.executeScript('return !!window.__ORVANE_HOST__ && document.readyState === "complete"'),
    { timeout: 60000, what: 'the page and its host bridge' });

  const invoke = (command) => driver.executeAsyncScript(`
    const [command, done] = arguments;
    window.__ORVANE_HOST__.invoke(command, {}).then((v) => done({ ok: true, v }), (e) => done({ ok: false, e: String(e) }));`,
  command);
  const events = () => driver.executeScript('return window.__pkgEvents');
  await driver.executeAsyncScript(`
    const done = arguments[0];
    window.__pkgEvents = [];
    window.__ORVANE_HOST__.listen('sso-result', (e) => window.__pkgEvents.push(e.payload)).then(() => done(true));`);
  const before = await invoke('take_pending_sso_results');
  check(before.ok && before.v.length === 0, `the queue was not empty at start: ${JSON.stringify(before)}`);

  // Second launches are served in order: once the real link is announced, the one before it was handled.
  open(NOT_A_RESULT);
  open(LINK);
  const seen = await waitFor(async () => {
    const list = await events();
    return list.length > 0 && list;
  }, { timeout: 60000, what: 'the sso-result event' });
  check(JSON.stringify(seen) === JSON.stringify([QUERY]), `events: ${JSON.stringify(seen)}; expected only ${QUERY}`);
  // The console's launch listener follows the event to its SSO result page.
  const location = await waitFor(async () => {
    const here = await driver.executeScript('return location.pathname + location.search');
    return here === `/sso/result?${QUERY}` && here;
  }, { timeout: 60000, what: 'the console to open the SSO result page of the link' });
  console.log(`   routed: ${LINK} -> sso-result ${JSON.stringify(QUERY)}, page ${location}; ${NOT_A_RESULT} ignored`);
} catch (e) {
  console.error(`FAIL: ${e.message}`);
  process.exitCode = 1;
} finally {
  try { await driver?.quit(); } catch { /* the program is gone already */ }
}

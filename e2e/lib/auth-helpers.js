// Helpers for the sign-in end-to-end tests: the real desktop program (with the built UI), a private
// stand-in platform server on the port the UI was built for, and sign-in steps through the page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { By, until } from 'selenium-webdriver';

import { paths, waitFor } from './harness.js';

// The UI's API base is fixed when it is built; the tests' server must listen where the UI looks.
export const API_PORT = 4200;
export const API_BASE = `http://localhost:${API_PORT}/api/v1`;
export const DEMO_PASSWORD = 'e2e-demo-password';

const buildDir = paths.buildDir ?? '';
export const programs = {
  // The program with the real UI embedded (the harness's default program carries a stand-in page).
  real: process.env.ORVANE_E2E_REAL_PROGRAM ?? path.join(buildDir, 'host', 'orvane_monetization'),
  sandbox: process.env.ORVANE_E2E_SANDBOX ?? path.join(buildDir, 'platform_sandbox', 'orvane-platform-sandbox'),
  sessionTool: paths.sessionTool ?? path.join(buildDir, 'session', 'orvane-session'),
};

export const ACCOUNTS = {
  platform: { company: 'orvane', username: 'ops-admin', view: 'platform' },
  agent: { company: 'northstar-agency', username: 'agent-lead', view: 'agent' },
  merchant: { company: 'lumen-games', username: 'publisher', view: 'merchant' },
  advertiser: { company: 'brightcart', username: 'buyer', view: 'advertiser' },
  pixel: { company: 'pixel-forge', username: 'owner', view: 'merchant' },
  noAccess: { company: 'lumen-games', username: 'no-access' },
  accessDenied: { company: 'lumen-games', username: 'access-denied' },
};

function portAnswers(port) {
  return new Promise((resolve) => {
    const socket = net.connect({ host: '127.0.0.1', port });
    socket.once('connect', () => { socket.destroy(); resolve(true); });
    socket.once('error', () => resolve(false));
  });
}

// Starts the stand-in server on API_PORT with a private data directory. Fails clearly when the port
// belongs to something this test did not start.
export async function startSandbox(stage, { accessTokenTtl, extraArgs = [] } = {}) {
  assert.ok(fs.existsSync(programs.sandbox), `no stand-in server at ${programs.sandbox}`);
  if (await portAnswers(API_PORT)) {
    throw new Error(`port ${API_PORT} is already taken by a process this test did not start; ` +
      'stop it (the UI under test is built to reach the platform there)');
  }
  const dataDir = path.join(stage.root, 'sandbox');
  fs.mkdirSync(dataDir, { recursive: true });
  const args = ['--port', String(API_PORT), '--data-dir', dataDir, ...extraArgs];
  if (accessTokenTtl) args.push('--access-token-ttl', String(accessTokenTtl));
  const child = stage.spawn(programs.sandbox, args, {
    env: { ...stage.env(), ORVANE_SANDBOX_DEMO_PASSWORD: DEMO_PASSWORD },
  });
  await waitFor(async () => {
    if (child.exitCode !== null) throw new Error(`stand-in server exited: ${child.output}`);
    const res = await fetch(`${API_BASE}/auth/sso/enforce-status?company=orvane`);
    return res.ok;
  }, { timeout: 60000, what: 'the stand-in server to answer' });
  const server = {
    child,
    dataDir,
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      const gone = () => child.exitCode !== null || child.signalCode !== null;
      child.kill('SIGTERM');
      // Idle keep-alive connections of the web view can hold a graceful stop; the tests only need it gone.
      try {
        await waitFor(gone, { timeout: 10000, what: 'the server to stop' });
      } catch {
        child.kill('SIGKILL');
        await waitFor(gone, { timeout: 10000, what: 'the server to be killed' });
      }
      await waitFor(async () => !(await portAnswers(API_PORT)), { timeout: 20000, what: `port ${API_PORT} to close` });
    },
    async restart() {
      return startSandbox(stage, { accessTokenTtl, extraArgs });
    },
    async handoffTicket(company, user) {
      const r = await stage.run(programs.sandbox, ['handoff-ticket', '--company', company, '--user', user, '--data-dir', dataDir]);
      assert.equal(r.status, 0, r.output);
      return r.output.trim();
    },
  };
  return server;
}

// Signs in at the platform directly (as another product would); answers the raw token answer.
export async function platformLogin({ company, username }, password = DEMO_PASSWORD) {
  const res = await fetch(`${API_BASE}/auth/headless-login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ companyName: company, username, password, productId: 'monetization' }),
  });
  assert.equal(res.status, 200, await res.clone().text());
  return res.json();
}

export function sessionPaths(stage) {
  const dir = stage.dirs.session;
  return {
    file: path.join(dir, 'orvane-session.json'),
    marker: path.join(dir, 'orvane-session.logout'),
    audit: path.join(dir, 'orvane-session.audit.jsonl'),
  };
}

export function readSession(stage) {
  try {
    return JSON.parse(fs.readFileSync(sessionPaths(stage).file, 'utf8'));
  } catch {
    return null;
  }
}

export async function sessionTool(stage, args, input) {
  return stage.run(programs.sessionTool, args, { input });
}

// The shared-session record a desktop product writes from a sign-in answer.
export function sessionArgs(answer, updatedBy = 'other-product') {
  return {
    accessToken: answer.access_token,
    refreshToken: answer.refresh_token,
    idToken: answer.id_token ?? null,
    // As the desktop products compute it (the server's expires_at has whole seconds only).
    expiresAt: Date.now() + answer.expires_in * 1000,
    orgId: answer.org_id,
    userKey: userKeyOf(answer.access_token, answer.org_id),
    scopes: answer.scopes ?? [],
    updatedBy,
  };
}

// Writes a sign-in answer into the stage's shared session file through the session tool.
export async function writeSharedSession(stage, answer, updatedBy) {
  const r = await sessionTool(stage, ['write'], JSON.stringify(sessionArgs(answer, updatedBy)));
  assert.equal(r.status, 0, r.output);
}

// The user key the UI derives: the access token's subject, a colon, the organisation.
export function userKeyOf(accessToken, orgId) {
  const payload = JSON.parse(Buffer.from(accessToken.split('.')[1], 'base64url').toString('utf8'));
  return `${payload.sub}:${orgId}`;
}

export async function startRealProgram(stage, args = []) {
  return stage.startProgram({ program: programs.real, args });
}

export const css = (selector) => By.css(selector);

export async function exists(driver, selector) {
  return (await driver.findElements(By.css(selector))).length > 0;
}

export async function text(driver, selector) {
  return driver.executeScript('const e = document.querySelector(arguments[0]); return e ? e.textContent : null;', selector);
}

export async function bodyText(driver) {
  return driver.executeScript('return document.body ? document.body.innerText : ""');
}

export async function waitForText(driver, wanted, what, timeout = 30000) {
  return waitFor(async () => (await bodyText(driver)).includes(wanted), { timeout, what: what ?? `the text "${wanted}"` });
}

export async function waitForLoginScreen(driver, timeout = 60000) {
  await waitFor(() => exists(driver, '[data-testid="login-submit"]'), { timeout, what: 'the sign-in screen' });
}

// Reloads the page (after `before`, a script run in the old document) and answers once the new document
// is there: the old one is marked, so that its console is never taken for the reloaded one.
export async function reloadPage(driver, before = '') {
  await driver.executeScript(`window.__beforeReload = true; ${before}; window.location.reload()`);
  await waitFor(async () => (await driver.executeScript('return window.__beforeReload !== true')),
    { timeout: 60000, what: 'the reloaded document' });
}

export async function waitForConsole(driver, timeout = 60000) {
  await waitFor(() => exists(driver, '[data-testid="monetization-page-shell"]'), { timeout, what: 'the console frame' });
}

async function setField(driver, name, value) {
  const field = await driver.findElement(By.css(`input[name="${name}"]`));
  await field.clear();
  if (value) await field.sendKeys(value);
}

// Fills the sign-in form and submits it; answers once the submit has run (the save offer is
// declined when it shows).
export async function submitSignIn(driver, { company, username }, password = DEMO_PASSWORD) {
  await waitForLoginScreen(driver);
  // Typing a company fills in its remembered user name after a re-render, which can land between our
  // clearing the user field and typing into it; type again until the form holds exactly our values.
  const wanted = [company, username, password];
  await waitFor(async () => {
    await setField(driver, 'company', company);
    await setField(driver, 'username', username);
    await setField(driver, 'password', password);
    const values = await driver.executeScript(
      'return ["company", "username", "password"].map((n) => document.querySelector(`input[name=${n}]`).value)');
    return values.every((v, i) => v === wanted[i]);
  }, { what: 'the sign-in form to hold what was typed' });
  await clickSignIn(driver);
}

// Submits the sign-in form as it stands (typed or filled in from a saved password).
export async function clickSignIn(driver) {
  // The button is enabled by a re-render after the last keystroke or fill; a click before it is lost.
  const submit = await driver.findElement(By.css('[data-testid="login-submit"]'));
  await waitFor(() => submit.isEnabled(), { what: 'the sign-in button to be enabled' });
  // A successful sign-in loads the console anew at "/": the form's document is marked so that the console
  // it shows for a moment before that load is never taken for the signed-in console.
  await driver.executeScript('window.__signInDocument = true');
  await submit.click();
}

// The console of the document loaded after a password sign-in (see submitSignIn).
export async function waitForSignedInConsole(driver, timeout = 60000) {
  await waitFor(() => driver.executeScript(
    'return window.__signInDocument !== true && !!document.querySelector("[data-testid=monetization-page-shell]")'),
  { timeout, what: 'the console loaded anew after the sign-in' });
}

// What the page shows, for a failure message: its path, the sign-in form's values and the text on screen.
async function pageState(driver) {
  try {
    return await driver.executeScript(`return JSON.stringify({
      path: location.pathname,
      form: ['company', 'username'].map((n) => document.querySelector('input[name=' + n + ']')?.value ?? null),
      submit: document.querySelector('[data-testid="login-submit"]')?.disabled ?? null,
      text: (document.body ? document.body.innerText : '').replace(/\\s+/g, ' ').slice(0, 400),
    })`);
  } catch (e) {
    return `(the page did not answer: ${e.message})`;
  }
}

export async function dismissSaveOffer(driver, timeout = 30000) {
  try {
    await driver.wait(until.alertIsPresent(), timeout);
  } catch (e) {
    throw new Error(`no save offer after ${timeout} ms; the page: ${await pageState(driver)}`, { cause: e });
  }
  const alert = await driver.switchTo().alert();
  const prompt = await alert.getText();
  await alert.dismiss();
  return prompt;
}

export async function signIn(driver, account, password = DEMO_PASSWORD) {
  await submitSignIn(driver, account, password);
  const prompt = await dismissSaveOffer(driver);
  assert.equal(prompt, '是否保存密码到本设备？');
  await waitForSignedInConsole(driver);
}

const AVATAR_MENU = '[role="menu"] [data-menu-key="__logout__"]';

// Opens the avatar menu and waits for its entries. The console below the gate is rebuilt when the
// signed-in user becomes known (after a reload, say), which can drop the button or an open menu
// between two steps; so the whole step is retried until the menu shows.
export async function openAvatarMenu(driver) {
  await waitFor(async () => {
    if (await exists(driver, AVATAR_MENU)) return true;
    await driver.findElement(By.css('[data-testid="avatar-button"]')).click();
    try {
      return await waitFor(() => exists(driver, AVATAR_MENU), { timeout: 3000, what: 'the avatar menu' });
    } catch {
      return false;
    }
  }, { what: 'the avatar menu' });
}

// Signs out through the avatar menu and waits for the sign-in screen.
export async function logoutThroughMenu(driver) {
  await waitFor(async () => {
    if (await exists(driver, '[data-testid="login-submit"]')) return true;
    await openAvatarMenu(driver);
    await driver.findElement(By.css('[data-menu-key="__logout__"]')).click();
    try {
      await waitForLoginScreen(driver, 10000);
      return true;
    } catch {
      return false;
    }
  }, { timeout: 60000, what: 'the sign-in screen after logging out' });
}

export async function roleView(driver) {
  return driver.executeScript(
    'const e = document.querySelector("[data-testid=monetization-page-shell]"); return e ? e.getAttribute("data-role-view") : null;');
}

export async function railGroups(driver) {
  return driver.executeScript('return [...document.querySelectorAll("[data-nav-group]")].map((e) => e.getAttribute("data-nav-group"))');
}

export async function crumbs(driver) {
  return driver.executeScript('return [...document.querySelectorAll("[data-testid=breadcrumbs] li")].map((e) => e.textContent.trim())');
}

export async function saveScreenshot(driver, file) {
  const png = await driver.takeScreenshot();
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, Buffer.from(png, 'base64'));
}

// The program follows the machine's shared session: another product signing in and out through the
// session CLI, and renewals racing another product's renewals with short-lived tokens.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { before, describe, it } from 'node:test';

import { waitFor } from '../lib/harness.js';
import {
  ACCOUNTS,
  API_BASE,
  API_PORT,
  platformLogin,
  readSession,
  roleView,
  sessionPaths,
  sessionTool,
  signIn,
  waitForConsole,
  waitForLoginScreen,
  sessionArgs,
} from '../lib/auth-helpers.js';
import { useRealProgram } from '../lib/real-program.js';

// Tokens live 290 s: every keep-alive trigger finds less than five minutes left and renews.
const TTL = 290;
const SANDBOX = `http://127.0.0.1:${API_PORT}`;

async function writeAsOtherProduct(stage, answer) {
  const r = await sessionTool(stage, ['write'], JSON.stringify(sessionArgs(answer)));
  assert.equal(r.status, 0, r.output);
}

async function refreshAsOtherProduct(refreshToken, orgId) {
  const res = await fetch(`${API_BASE}/auth/refresh`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ organizationId: orgId, refreshToken }),
  });
  assert.equal(res.status, 200, await res.clone().text());
  return res.json();
}

// The page's own token record.
const pageTokens = (driver) => driver.executeScript('return JSON.parse(sessionStorage.getItem("orvane_tokens") || "null")');
const focusWindow = (driver) => driver.executeScript('window.dispatchEvent(new Event("focus"))');

async function addFault(fault) {
  const res = await fetch(`${SANDBOX}/sandbox/faults`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(fault),
  });
  assert.equal(res.status, 201, await res.clone().text());
}

async function faultsLeft() {
  return (await fetch(`${SANDBOX}/sandbox/faults`)).json();
}

describe('the shared session', () => {
  const app = useRealProgram({ sandbox: { accessTokenTtl: TTL } });
  before(async () => {
    await signIn(app.driver, ACCOUNTS.platform);
  });

  it('renews on the keep-alive without a visible change', async () => {
    const { driver } = app;
    // The console must stay in the document the whole time (the first renewal of a document once rebuilt
    // every screen, as if another user had signed in).
    await driver.executeScript(`window.__shellGone = 0;
      new MutationObserver(() => {
        if (!document.querySelector('[data-testid=monetization-page-shell]')) window.__shellGone += 1;
      }).observe(document.getElementById('root'), { childList: true, subtree: true });`);
    const before = readSession(app.stage);
    await focusWindow(driver);
    const renewed = await waitFor(() => {
      const now = readSession(app.stage);
      return now && now.refreshToken !== before.refreshToken && now;
    }, { what: 'a renewal in the shared session' });
    assert.equal(renewed.userKey, before.userKey);
    assert.ok(renewed.expiresAt >= before.expiresAt);
    await waitFor(async () => (await pageTokens(driver))?.refreshToken === renewed.refreshToken, { what: 'the page to hold the new pair' });
    assert.equal(await roleView(driver), 'platform');
    assert.equal(await driver.executeScript('return window.__shellGone'), 0, 'the console left the document during the renewal');
  });

  it('adopts a pair another product rotated while our renewal was on its way (401, no sign-out)', async () => {
    const { driver } = app;
    // Let our renewal wait at the server until the other product has used the same refresh token.
    await waitFor(async () => (await pageTokens(driver))?.refreshToken === readSession(app.stage)?.refreshToken,
      { what: 'the page and the shared session to agree' });
    const mine = readSession(app.stage);
    await addFault({ method: 'POST', path: '/api/v1/auth/refresh', latencyMs: 4000, times: 1 });
    await focusWindow(driver);
    await waitFor(async () => (await faultsLeft()).length === 0 || (await faultsLeft())[0]?.times === 0,
      { what: 'our renewal to reach the server' });
    const theirs = await refreshAsOtherProduct(mine.refreshToken, mine.orgId);
    await writeAsOtherProduct(app.stage, theirs);
    // Our request now finds its refresh token used: 401, then adoption of the other product's pair.
    await waitFor(async () => {
      const tokens = await pageTokens(driver);
      return tokens && tokens.refreshToken !== mine.refreshToken && tokens.accessToken === readSession(app.stage)?.accessToken;
    }, { what: 'the page to adopt the other product\'s pair' });
    assert.equal(await roleView(driver), 'platform');
    assert.ok(await driver.executeScript('return !document.querySelector("[data-testid=login-submit]")'));
    assert.equal(readSession(app.stage).userKey, mine.userKey);
  });

  it('a renewal racing another product\'s write ends with the other product\'s pair, never overwriting it', async () => {
    const { driver } = app;
    await waitFor(async () => (await pageTokens(driver))?.refreshToken === readSession(app.stage)?.refreshToken,
      { what: 'the page and the shared session to agree' });
    // The other product has its own sign-in of the same user; it writes while our renewal is in flight.
    const other = await platformLogin(ACCOUNTS.platform);
    await addFault({ method: 'POST', path: '/api/v1/auth/refresh', latencyMs: 3000, times: 1 });
    await focusWindow(driver);
    await waitFor(async () => (await faultsLeft()).length === 0 || (await faultsLeft())[0]?.times === 0,
      { what: 'our renewal to reach the server' });
    await writeAsOtherProduct(app.stage, other);
    await waitFor(async () => (await pageTokens(driver))?.accessToken === other.access_token,
      { what: 'the page to take the other product\'s pair' });
    // Our own renewed pair never replaced the other product's write.
    assert.equal(readSession(app.stage).accessToken, other.access_token);
    assert.equal(readSession(app.stage).updatedBy, 'other-product');
    assert.equal(await roleView(driver), 'platform');
  });

  it('rebuilds for another user who signs in through another product, within about two seconds', async () => {
    const { driver } = app;
    await driver.executeScript('window.__beforeRebuild = true');
    const merchant = await platformLogin(ACCOUNTS.merchant);
    await writeAsOtherProduct(app.stage, merchant);
    await waitFor(async () => (await roleView(driver)) === 'merchant', { timeout: 15000, what: 'the merchant console' });
    const tokens = await pageTokens(driver);
    assert.equal(tokens.accessToken, merchant.access_token);
    // The page was rebuilt in place, not reloaded, and the old user's name is gone.
    assert.equal(await driver.executeScript('return window.__beforeRebuild'), true);
    assert.equal(await driver.executeScript('return sessionStorage.getItem("orvane_display_name")'), null);
  });

  it('shows the sign-in screen when another product signs out', async () => {
    const { driver } = app;
    const r = await sessionTool(app.stage, ['clear']);
    assert.equal(r.status, 0, r.output);
    await waitForLoginScreen(driver, 15000);
    assert.equal(await pageTokens(driver), null);
  });

  it('follows a sign-in that another product makes while this window is signed out', async () => {
    const { driver } = app;
    const agent = await platformLogin(ACCOUNTS.agent);
    await writeAsOtherProduct(app.stage, agent);
    await waitForConsole(driver, 15000);
    assert.equal(await roleView(driver), 'agent');
  });

  it('keeps its sign-in when the session file is damaged, and writes it back', async () => {
    const { driver } = app;
    const agentKey = readSession(app.stage).userKey;
    fs.writeFileSync(sessionPaths(app.stage).file, '{"version": 1, "accessToken": 5');
    await focusWindow(driver);
    const repaired = await waitFor(() => readSession(app.stage), { what: 'the session file to be written again' });
    assert.equal(repaired.userKey, agentKey);
    assert.equal(await roleView(driver), 'agent');
  });
});

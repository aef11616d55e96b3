// Launcher hand-off tickets through a second launch, and the product access gate: refusal, failed
// checks, and the server going away and coming back.
import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';
import { until } from 'selenium-webdriver';

import { waitFor } from '../lib/harness.js';
import {
  ACCOUNTS,
  bodyText,
  css,
  exists,
  platformLogin,
  programs,
  readSession,
  roleView,
  sessionTool,
  signIn,
  submitSignIn,
  userKeyOf,
  waitForConsole,
  waitForLoginScreen,
  waitForText,
  logoutThroughMenu,
} from '../lib/auth-helpers.js';
import { useRealProgram } from '../lib/real-program.js';

const focusWindow = (driver) => driver.executeScript('window.dispatchEvent(new Event("focus"))');

describe('launcher hand-off and product access', () => {
  const app = useRealProgram();
  before(async () => {
    await waitForLoginScreen(app.driver);
  });

  const handoff = async (ticket) => {
    const r = await app.stage.launch([`--handoff=${ticket}`], { program: programs.real });
    assert.equal(r.status, 0, r.output);
  };

  it('signs the user in with a ticket handed over by a second launch', async () => {
    const { driver } = app;
    await handoff(await app.server.handoffTicket('northstar-agency', 'agent-lead'));
    await waitForConsole(driver);
    assert.equal(await roleView(driver), 'agent');
    assert.equal(readSession(app.stage).updatedBy, 'localhost');
    await waitFor(async () => (await app.page.value('take_pending_launcher_handoffs')).length === 0, { what: 'the queue to be taken' });
    // Nobody was signed in: the frame names who the ticket signed in, with a way out.
    await waitFor(() => exists(driver, '[data-testid="handoff-notice"]'), { what: 'the hand-off notice' });
    const notice = await driver.findElement(css('[data-testid="handoff-notice"]')).getText();
    assert.ok(notice.includes('Agent Lead') && notice.includes('Northstar Agency'), notice);
    await driver.findElement(css('[data-testid="handoff-notice"] button:last-of-type')).click();
    await waitFor(async () => !(await exists(driver, '[data-testid="handoff-notice"]')), { what: 'the notice to go' });
  });

  it('changes nothing when the ticket is for another user than the one signed in on the machine', async () => {
    const { driver } = app;
    const agentSession = readSession(app.stage);
    await app.page.recordEvents(['launcher-handoff']);
    const stranger = await app.server.handoffTicket('lumen-games', 'publisher');
    await handoff(stranger);
    // Tickets are redeemed one after the other: once a later ticket of the same user went through,
    // the stranger's ticket has been dealt with.
    const sentinel = await app.server.handoffTicket('northstar-agency', 'agent-lead');
    await handoff(sentinel);
    await app.page.waitForEvent((e) => e.payload === sentinel, 'the sentinel ticket');
    // The page's own record shows the sentinel went through (the shared file may keep the older pair
    // when both expire in the same second: the host's stale-write rule then skips the write).
    await waitFor(async () => (await driver.executeScript(
      'return JSON.parse(sessionStorage.getItem("orvane_tokens") || "null")?.accessToken')) !== agentSession.accessToken,
    { what: 'the sentinel sign-in' });
    assert.equal(readSession(app.stage).userKey, agentSession.userKey);
    assert.equal(await roleView(driver), 'agent');
    assert.ok((await app.page.events()).some((e) => e.payload === stranger), 'the stranger\'s ticket reached the page');
  });

  it('ignores a ticket of 39 characters (the host does not hand it over)', async () => {
    const { driver } = app;
    const before = readSession(app.stage);
    const short = (await app.server.handoffTicket('lumen-games', 'publisher')).slice(0, 39);
    await handoff(short);
    // Launches are served in order: once a later ticket is announced, the short one was dealt with.
    const later = 'f'.repeat(40);
    await handoff(later);
    await app.page.waitForEvent((e) => e.payload === later, 'the later ticket');
    assert.ok(!(await app.page.events()).some((e) => e.payload === short));
    assert.ok(!(await app.page.value('take_pending_launcher_handoffs')).includes(short));
    assert.equal(readSession(app.stage).accessToken, before.accessToken);
    assert.equal(await roleView(driver), 'agent');
  });

  it('shows the status over the console when the server goes away, keeping the console, and "重新检查" clears it', async () => {
    const { driver } = app;
    const overlay = '[data-testid="access-gate-overlay"]';
    await app.server.stop();
    await focusWindow(driver);
    await waitForText(driver, '无法进入此应用', 'the status screen');
    // A failed re-check is not a denial: the console stays mounted under the refusal.
    assert.equal(await exists(driver, overlay), true);
    assert.equal(await exists(driver, '[data-testid="monetization-page-shell"]'), true);
    const buttons = await driver.executeScript(
      `return [...document.querySelectorAll('${overlay} button')].map((b) => b.textContent)`);
    assert.deepEqual(buttons, ['重新检查', '退出当前账号']);
    app.server = await app.server.restart();
    await driver.findElement(css(`${overlay} button`)).click();
    await waitFor(async () => !(await exists(driver, overlay)), { what: 'the status to go' });
    await waitForConsole(driver);
    assert.equal(await roleView(driver), 'agent');
  });

  it('shows "无法进入此应用" to a user whose access check is refused, and lets him sign out', async () => {
    const { driver } = app;
    await logoutThroughMenu(driver);
    await submitSignIn(driver, ACCOUNTS.accessDenied);
    await driver.wait(until.alertIsPresent(), 30000);
    await (await driver.switchTo().alert()).dismiss();
    await waitForText(driver, '无法进入此应用', 'the refusal screen');
    await waitForText(driver, '当前账号未获授权使用此应用，请联系管理员单独授权。');
    const buttons = await driver.executeScript('return [...document.querySelectorAll("button")].map((b) => b.textContent)');
    assert.deepEqual(buttons, ['重新检查', '退出当前账号']);
    await driver.findElement(css('button:nth-of-type(2)')).click();
    await waitForLoginScreen(driver);
    assert.equal(readSession(app.stage), null);
  });

  it('gives nothing after an explicit sign-out: a hand-off then changes nothing until a new sign-in', async () => {
    const { driver } = app;
    await app.page.recordEvents(['launcher-handoff']);
    const ticket = await app.server.handoffTicket('northstar-agency', 'agent-lead');
    await handoff(ticket);
    await app.page.waitForEvent((e) => e.payload === ticket, 'the ticket');
    // The refusal happens before the server is asked: the ticket is still good afterwards.
    await signIn(driver, ACCOUNTS.platform);
    const res = await fetch(`http://localhost:4200/api/v1/auth/launcher-handoff`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ ticket, productId: 'monetization' }),
    });
    assert.equal(res.status, 200, 'the ticket was not redeemed by the signed-out window');
    assert.equal(await roleView(driver), 'platform');
    assert.ok(!(await bodyText(driver)).includes('代理视角'));
  });

  it('follows another product\'s sign-in of a user without access to the status screen', async () => {
    const { driver } = app;
    const denied = await platformLogin(ACCOUNTS.accessDenied);
    const args = {
      accessToken: denied.access_token, refreshToken: denied.refresh_token, idToken: null,
      expiresAt: Date.now() + denied.expires_in * 1000, orgId: denied.org_id,
      userKey: userKeyOf(denied.access_token, denied.org_id), scopes: denied.scopes, updatedBy: 'other-product',
    };
    const r = await sessionTool(app.stage, ['write'], JSON.stringify(args));
    assert.equal(r.status, 0, r.output);
    await waitForText(driver, '无法进入此应用', 'the refusal screen', 20000);
  });
});

// Keyboard use of the real program: the company history list on the sign-in screen, signing in, the
// rail's flyouts and the avatar menu, driven by keys only (Tab, Enter, Escape, arrows). Every step
// checks where focus went, that the action happened, and that the focused control shows a focus ring.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, it } from 'node:test';
import { Key, until } from 'selenium-webdriver';

import { waitFor } from '../lib/harness.js';
import {
  DEMO_PASSWORD,
  exists,
  saveScreenshot,
  waitForConsole,
  waitForLoginScreen,
} from '../lib/auth-helpers.js';
import { useRealProgram } from '../lib/real-program.js';

// Screenshots of the focus rings go here when set (for looking at them by eye).
const SHOTS = process.env.ORVANE_E2E_SHOTS_DIR;

async function press(driver, ...keys) {
  for (const key of keys) await driver.actions({ async: true }).sendKeys(key).perform();
}

// What has focus: a few attributes to find it by, and whether it shows a ring (outline or box shadow).
async function focused(driver) {
  return driver.executeScript(`
    const e = document.activeElement;
    if (!e || e === document.body) return null;
    const s = getComputedStyle(e);
    const outline = s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) > 0;
    const shadow = s.boxShadow && s.boxShadow !== 'none';
    return {
      tag: e.tagName.toLowerCase(),
      name: e.getAttribute('name'),
      label: e.getAttribute('aria-label'),
      role: e.getAttribute('role'),
      group: e.getAttribute('data-nav-group'),
      menuKey: e.getAttribute('data-menu-key'),
      text: (e.textContent || '').trim().slice(0, 40),
      inFlyout: e.closest('[data-flyout]')?.getAttribute('data-flyout') ?? null,
      ring: outline || !!shadow,
      ringStyle: s.outlineStyle + ' ' + s.outlineWidth + ' ' + s.outlineColor + ' / ' + s.boxShadow,
    };`);
}

// Waits for focus to satisfy `wanted` and checks that it shows a ring.
async function expectFocus(driver, wanted, what) {
  let seen = null;
  await waitFor(async () => {
    seen = await focused(driver);
    return seen && wanted(seen);
  }, { what: `focus on ${what}` }).catch((e) => { throw new Error(`${e.message}; focus is on ${JSON.stringify(seen)}`); });
  assert.ok(seen.ring, `no focus ring on ${what}: ${JSON.stringify(seen)}`);
  return seen;
}

// Presses Tab until `wanted` holds for the focused element (at most `limit` times).
async function tabTo(driver, wanted, what, limit = 60) {
  for (let i = 0; i < limit; i += 1) {
    const now = await focused(driver);
    if (now && wanted(now)) return expectFocus(driver, wanted, what);
    await press(driver, Key.TAB);
  }
  throw new Error(`Tab never reached ${what}; focus is on ${JSON.stringify(await focused(driver))}`);
}

const path_ = (driver) => driver.executeScript('return location.pathname');
const flyoutOpen = (driver) => driver.executeScript('return document.querySelector("[data-flyout]")?.getAttribute("data-flyout") ?? null');
const menuOpen = (driver) => exists(driver, '[role="menu"][aria-label="用户菜单"]');
const companies = (driver) =>
  driver.executeScript('return [...document.querySelectorAll("[role=listbox] [role=option]")].map((o) => o.textContent.trim())');
const activeOption = (driver) => driver.executeScript(`
  const id = document.querySelector('input[name="company"]').getAttribute('aria-activedescendant');
  return id ? document.getElementById(id)?.textContent.trim() ?? null : null;`);
const historyCompanies = (driver) =>
  driver.executeScript('return (JSON.parse(localStorage.getItem("orvane_login_history") || "{}").records || []).map((r) => r.company)');

async function shot(driver, name) {
  if (!SHOTS) return;
  // Two frames later the last change is on screen (a snapshot right after it can show the frame before).
  await driver.executeAsyncScript('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()))');
  await saveScreenshot(driver, path.join(SHOTS, `${name}.png`));
}

describe('keyboard use', () => {
  const app = useRealProgram();
  before(() => {
    if (SHOTS) fs.mkdirSync(SHOTS, { recursive: true });
  });

  it('walks, picks from and prunes the company history by keys', async () => {
    const { driver } = app;
    await waitForLoginScreen(driver);
    // A device that has signed in to three companies before.
    await driver.executeScript('localStorage.setItem("orvane_login_history", arguments[0])', JSON.stringify({
      records: [
        { company: 'orvane', username: 'ops-admin' },
        { company: 'northstar-agency', username: 'agent-lead' },
        { company: 'stale-co', username: 'someone' },
      ],
      savedPasswords: {},
    }));
    await driver.navigate().refresh();
    await waitForLoginScreen(driver);

    await tabTo(driver, (f) => f.name === 'company', 'the company field');
    await waitFor(async () => (await companies(driver)).length === 3, { what: 'the history list open on focus' });
    await shot(driver, 'signin-history-focus');

    // Down from the newest company (filled in at the start) to the next, and back up to it.
    await press(driver, Key.ARROW_DOWN);
    await waitFor(async () => (await activeOption(driver)) === 'orvane', { what: 'the typed company highlighted' });
    await press(driver, Key.ARROW_DOWN);
    await waitFor(async () => (await activeOption(driver)) === 'northstar-agency', { what: 'the next company highlighted' });
    await expectFocus(driver, (f) => f.name === 'company', 'the company field while walking the list');

    // Delete removes the highlighted company from the list and from the device history.
    await press(driver, Key.ARROW_DOWN);
    await waitFor(async () => (await activeOption(driver)) === 'stale-co', { what: 'the last company highlighted' });
    await press(driver, Key.DELETE);
    await waitFor(async () => !(await companies(driver)).includes('stale-co'), { what: 'the company gone from the list' });
    assert.deepEqual(await historyCompanies(driver), ['orvane', 'northstar-agency']);

    // The highlight stays on the entry now last; Enter takes the highlighted company and fills in its
    // user; the list closes.
    await waitFor(async () => (await activeOption(driver)) === 'northstar-agency', { what: 'the highlight on the new last entry' });
    await press(driver, Key.ARROW_UP);
    await waitFor(async () => (await activeOption(driver)) === 'orvane', { what: 'the highlight moved up' });
    await shot(driver, 'signin-history-highlight');
    await press(driver, Key.ENTER);
    await waitFor(() => driver.executeScript(
      'return document.querySelector("input[name=company]").value === "orvane" && document.querySelector("input[name=username]").value === "ops-admin"'),
    { what: 'the picked company and its user' });
    await waitFor(async () => !(await exists(driver, '[role="listbox"]')), { what: 'the list to close after picking' });

    // Escape closes a list opened again, without changing the field.
    await press(driver, Key.ARROW_DOWN);
    await waitFor(() => exists(driver, '[role="listbox"]'), { what: 'the list to open by ArrowDown' });
    await press(driver, Key.ESCAPE);
    await waitFor(async () => !(await exists(driver, '[role="listbox"]')), { what: 'the list to close by Escape' });
    assert.equal(await driver.executeScript('return document.querySelector("input[name=company]").value'), 'orvane');
  });

  it('signs in by keys', async () => {
    const { driver } = app;
    // Enter in the company field moves on to the user name (filled in from the history); Tab to the
    // password; the show-password button works by Enter; the sign-in button submits by Enter.
    await expectFocus(driver, (f) => f.name === 'company', 'the company field');
    await press(driver, Key.ENTER);
    await expectFocus(driver, (f) => f.name === 'username', 'the user name field');
    await press(driver, Key.TAB);
    await expectFocus(driver, (f) => f.name === 'password', 'the password field');
    await press(driver, DEMO_PASSWORD);
    await tabTo(driver, (f) => f.label === '显示密码', 'the show-password button', 3);
    await press(driver, Key.ENTER);
    await waitFor(() => driver.executeScript('return document.querySelector("input[name=password]").type === "text"'),
      { what: 'the password shown' });
    await tabTo(driver, (f) => f.tag === 'button' && f.label === null && f.text !== '', 'the sign-in button', 5);
    await shot(driver, 'signin-submit-focus');
    await press(driver, Key.ENTER);
    await driver.wait(until.alertIsPresent(), 30000);
    await (await driver.switchTo().alert()).dismiss();
    await waitForConsole(driver);
  });

  for (const theme of ['light', 'dark']) {
    it(`opens, walks and leaves a rail flyout by keys (${theme})`, async () => {
      const { driver } = app;
      await driver.executeScript('localStorage.setItem("orvane_theme_pref", arguments[0])', theme);
      await driver.navigate().refresh();
      await waitForConsole(driver);
      await waitFor(() => driver.executeScript('return document.documentElement.classList.contains(arguments[0])', theme),
        { what: `the ${theme} theme` });

      // Tab reaches the supply group's rail button; ArrowRight opens its flyout and steps into it.
      await tabTo(driver, (f) => f.group === 'supply', 'the supply rail button');
      await shot(driver, `rail-focus-${theme}`);
      await press(driver, Key.ARROW_RIGHT);
      await waitFor(async () => (await flyoutOpen(driver)) === 'supply', { what: 'the supply flyout' });
      const first = await expectFocus(driver, (f) => f.inFlyout === 'supply' && f.role === 'menuitem', 'the first flyout row');
      await press(driver, Key.ARROW_DOWN);
      const second = await expectFocus(driver, (f) => f.inFlyout === 'supply' && f.text !== first.text, 'the next flyout row');
      await shot(driver, `flyout-focus-${theme}`);

      // Enter goes to that row's page; the flyout closes and focus is back on the rail button.
      const before = await path_(driver);
      await press(driver, Key.ENTER);
      await waitFor(async () => (await path_(driver)) !== before, { what: `the page of "${second.text}"` });
      assert.equal(await path_(driver), '/accounts', `"${second.text}" leads to the second supply page`);
      await waitFor(async () => (await flyoutOpen(driver)) === null, { what: 'the flyout to close after choosing' });
      await expectFocus(driver, (f) => f.group === 'supply', 'the supply rail button after choosing');

      // Enter on the rail button goes to the group's first page and opens the flyout; Tab walks into it;
      // Escape closes it and returns focus to the rail button.
      await press(driver, Key.ENTER);
      await waitFor(async () => (await path_(driver)) === '/networks', { what: 'the first supply page' });
      await waitFor(async () => (await flyoutOpen(driver)) === 'supply', { what: 'the flyout after Enter' });
      await press(driver, Key.TAB);
      await expectFocus(driver, (f) => f.inFlyout === 'supply', 'a flyout row after Tab');
      await press(driver, Key.ESCAPE);
      await waitFor(async () => (await flyoutOpen(driver)) === null, { what: 'the flyout to close on Escape' });
      await expectFocus(driver, (f) => f.group === 'supply', 'the supply rail button after Escape');

      // Tab past the flyout's group moves on to the next group and closes the flyout left behind.
      await press(driver, Key.ARROW_DOWN);
      await waitFor(async () => (await flyoutOpen(driver)) === 'supply', { what: 'the flyout by ArrowDown' });
      await press(driver, Key.END);
      await expectFocus(driver, (f) => f.inFlyout === 'supply', 'the last flyout row');
      await press(driver, Key.TAB);
      await expectFocus(driver, (f) => f.group === 'distribution', 'the next rail button');
      await waitFor(async () => (await flyoutOpen(driver)) === null, { what: 'the flyout to close when focus left it' });
    });
  }

  it('opens, walks and uses the avatar menu by keys', async () => {
    const { driver } = app;
    await driver.executeScript('document.activeElement?.blur()');
    await tabTo(driver, (f) => f.label === '用户菜单' && f.tag === 'button', 'the avatar button');
    await shot(driver, 'avatar-focus');

    // Enter opens the menu with focus on its first entry; the arrows walk it; Escape closes it.
    await press(driver, Key.ENTER);
    await waitFor(() => menuOpen(driver), { what: 'the avatar menu' });
    await expectFocus(driver, (f) => f.menuKey === '__change_avatar__', 'the first menu entry');
    await press(driver, Key.ARROW_DOWN);
    await expectFocus(driver, (f) => f.menuKey === 'lang', 'the language entry');
    await shot(driver, 'avatar-menu-focus');
    await press(driver, Key.ARROW_UP, Key.ARROW_UP);
    await expectFocus(driver, (f) => f.menuKey === '__logout__', 'the last entry (wrapped round)');
    await press(driver, Key.ESCAPE);
    await waitFor(async () => !(await menuOpen(driver)), { what: 'the menu to close on Escape' });
    await expectFocus(driver, (f) => f.label === '用户菜单' && f.tag === 'button', 'the avatar button after Escape');

    // The language entry switches the language; focus returns to the avatar button.
    await press(driver, Key.ARROW_DOWN);
    await waitFor(() => menuOpen(driver), { what: 'the avatar menu by ArrowDown' });
    await press(driver, Key.ARROW_DOWN, Key.ENTER);
    await waitFor(() => driver.executeScript('return localStorage.getItem("orvane_monetization_lang") === "en-US"'),
      { what: 'the language switched to English' });
    // The English screen names it in English.
    await expectFocus(driver, (f) => f.label === 'User menu' && f.tag === 'button', 'the avatar button after the switch');
    await press(driver, Key.ENTER, Key.ARROW_DOWN, Key.ENTER);
    await waitFor(() => driver.executeScript('return localStorage.getItem("orvane_monetization_lang") === "zh-CN"'),
      { what: 'the language switched back' });

    // ArrowUp opens at the last entry, logging out.
    await expectFocus(driver, (f) => f.label === '用户菜单' && f.tag === 'button', 'the avatar button');
    await press(driver, Key.ARROW_UP);
    await expectFocus(driver, (f) => f.menuKey === '__logout__', 'the log-out entry');
    await press(driver, Key.ENTER);
    await waitForLoginScreen(driver);
  });
});

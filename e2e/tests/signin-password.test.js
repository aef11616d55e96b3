// Password sign-in in the real program for every role view: the console frame, the language and
// theme switches, and logout with its marker and audit line in the shared runtime directory.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { describe, it } from 'node:test';
import { until } from 'selenium-webdriver';

import { waitFor } from '../lib/harness.js';
import {
  ACCOUNTS,
  bodyText,
  clickSignIn,
  crumbs,
  css,
  dismissSaveOffer,
  exists,
  logoutThroughMenu,
  openAvatarMenu,
  railGroups,
  readSession,
  reloadPage,
  roleView,
  sessionPaths,
  signIn,
  submitSignIn,
  text,
  userKeyOf,
  waitForConsole,
  waitForLoginScreen,
  waitForSignedInConsole,
  waitForText,
} from '../lib/auth-helpers.js';
import { useRealProgram } from '../lib/real-program.js';

const VIEWS = [
  ['platform', ['overview', 'supply', 'distribution', 'finance', 'advertiser', 'platformOps'], '平台视角', ['总览', '首页']],
  ['agent', ['overview', 'distribution', 'finance', 'platformOps'], '代理视角', ['总览', '首页']],
  ['merchant', ['overview', 'supply', 'finance', 'platformOps'], '商户视角', ['总览', '首页']],
  // The advertiser has no overview group; its home page still reads as home.
  ['advertiser', ['advertiser'], '投放视角', ['首页']],
];

describe('password sign-in', () => {
  const app = useRealProgram();

  for (const [view, groups, chip, trail] of VIEWS) {
    it(`signs a ${view} user in to the console frame of that view, then out`, async () => {
      const { driver } = app;
      await signIn(driver, ACCOUNTS[view]);
      assert.equal(await roleView(driver), view);
      assert.deepEqual(await railGroups(driver), groups);
      assert.deepEqual(await crumbs(driver), trail);
      assert.equal((await text(driver, '[data-testid="role-chip"]')).trim(), chip);
      // The page of the route is drawn inside the page shell (the home page or one not built yet).
      await waitFor(async () => (await exists(driver, '[data-testid="monetization-page-shell"]')) &&
        !(await exists(driver, '[data-testid="page-loading"]')), { what: 'the page inside the page shell' });

      const shared = readSession(app.stage);
      assert.equal(shared.userKey, userKeyOf(shared.accessToken, shared.orgId));
      assert.equal(shared.updatedBy, 'localhost');

      const auditBefore = fs.existsSync(sessionPaths(app.stage).audit)
        ? fs.readFileSync(sessionPaths(app.stage).audit, 'utf8').split('\n').filter(Boolean).length : 0;
      await logoutThroughMenu(driver);
      assert.equal(readSession(app.stage), null);
      const marker = fs.readFileSync(sessionPaths(app.stage).marker, 'utf8');
      assert.match(marker, /^\d+$/);
      const lines = fs.readFileSync(sessionPaths(app.stage).audit, 'utf8').split('\n').filter(Boolean);
      assert.equal(lines.length, auditBefore + 1);
      assert.equal(JSON.parse(lines.at(-1)).event, 'explicit_logout');
    });
  }

  it('remembers the company and user name of the last sign-in on the sign-in screen', async () => {
    const { driver } = app;
    await waitForLoginScreen(driver);
    const values = await driver.executeScript(
      'return ["company", "username", "password"].map((n) => document.querySelector(`input[name=${n}]`).value)');
    assert.deepEqual(values, ['brightcart', 'buyer', '']);
  });

  it('shows the server\'s refusal for a wrong password and keeps what was typed', async () => {
    const { driver } = app;
    await submitSignIn(driver, ACCOUNTS.merchant, 'wrong-password');
    await waitFor(() => exists(driver, '[role="alert"]'), { what: 'the error text' });
    assert.equal((await text(driver, '[role="alert"]')).trim(), '公司名称、用户名或密码不正确');
    const company = await driver.executeScript('return document.querySelector("input[name=company]").value');
    assert.equal(company, 'lumen-games');
    assert.equal(readSession(app.stage), null);
  });

  it('switches the language both ways with its toast, and the theme', async () => {
    const { driver } = app;
    await signIn(driver, ACCOUNTS.platform);
    await openAvatarMenu(driver);
    await driver.findElement(css('[data-menu-key="lang"]')).click();
    await waitForText(driver, 'Switched to English');
    await waitFor(async () => JSON.stringify(await crumbs(driver)) === JSON.stringify(['Overview', 'Home']),
      { what: 'English breadcrumbs' });
    await openAvatarMenu(driver);
    assert.equal((await text(driver, '[data-menu-key="__logout__"]')).trim(), 'Log out');
    await driver.findElement(css('[data-menu-key="lang"]')).click();
    await waitForText(driver, '已切换为中文');
    await waitFor(async () => JSON.stringify(await crumbs(driver)) === JSON.stringify(['总览', '首页']),
      { what: 'Chinese breadcrumbs' });
    // The toast sits over the top bar's right end for three seconds.
    await waitFor(async () => !(await bodyText(driver)).includes('已切换为中文'), { what: 'the toast to go' });

    const dark = () => driver.executeScript('return document.documentElement.classList.contains("dark")');
    await driver.findElement(css('[role="radio"][aria-label="深色"]')).click();
    await waitFor(dark, { what: 'the dark theme' });
    assert.equal(await driver.executeScript('return localStorage.getItem("orvane_theme_pref")'), 'dark');
    await driver.findElement(css('[role="radio"][aria-label="浅色"]')).click();
    await waitFor(async () => !(await dark()), { what: 'the light theme' });
  });

  it('stays signed in across a reload of the page (the shared session brings it back)', async () => {
    const { driver } = app;
    await reloadPage(driver, 'sessionStorage.clear()');
    await waitForConsole(driver);
    await waitFor(async () => (await roleView(driver)) === 'platform', { what: 'the platform console after the reload' });
    assert.equal(await exists(driver, '[data-testid="login-submit"]'), false);
  });

  it('shows the refusal text to a user without the product, and signs nobody in', async () => {
    const { driver } = app;
    await logoutThroughMenu(driver);
    await submitSignIn(driver, ACCOUNTS.noAccess);
    await waitFor(async () => (await text(driver, '[role="alert"]'))?.trim() === '当前账号未获授权使用此应用，请联系管理员单独授权。',
      { what: 'the refusal under the form' });
    assert.equal(readSession(app.stage), null);
    assert.ok(!(await bodyText(driver)).includes('平台视角'));
  });

  it('offers to save the password, and fills it in on the next visit of the same session', async () => {
    const { driver } = app;
    await submitSignIn(driver, ACCOUNTS.merchant);
    await driver.wait(until.alertIsPresent(), 30000);
    const alert = await driver.switchTo().alert();
    assert.equal(await alert.getText(), '是否保存密码到本设备？');
    await alert.accept();
    await waitForSignedInConsole(driver);
    await logoutThroughMenu(driver);
    await waitFor(async () => (await driver.executeScript('return document.querySelector("input[name=password]").value')) !== '',
      { what: 'the saved password to be filled in' });
    await waitForText(driver, '已保存密码 · 点击清除');
    await clickSignIn(driver);
    // A saved password is not offered again: the console loads without a dialog.
    await waitForSignedInConsole(driver);
    await logoutThroughMenu(driver);
  });

  it('declining the save offer still signs in', async () => {
    const { driver } = app;
    await submitSignIn(driver, ACCOUNTS.agent);
    assert.equal(await dismissSaveOffer(driver), '是否保存密码到本设备？');
    await waitForSignedInConsole(driver);
    assert.equal(await roleView(driver), 'agent');
  });
});

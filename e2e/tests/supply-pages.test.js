// The supply pages in the real program against the stand-in server: each page loads its seeded data
// for every view that lists it, one write per page survives a reload, a form error shows in place
// without a request, an install address that is not https is refused, an OAuth ad source is linked
// through the system browser, and a save or a failed load never takes the user's input or controls.
import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';
import { Key } from 'selenium-webdriver';

import { waitFor } from '../lib/harness.js';
import {
  ACCOUNTS,
  API_BASE,
  bodyText,
  css,
  exists,
  logoutThroughMenu,
  platformLogin,
  signIn,
  waitForText,
} from '../lib/auth-helpers.js';
import { useRealProgram, go, api } from '../lib/real-program.js';

const PAGES = {
  '/networks': { title: '广告源库', ready: 'table[aria-label="广告源库"] tr[data-network="admob"]' },
  '/accounts': { title: '授权账户', ready: '[data-step="accounts"][data-status="complete"]' },
  '/settings': { title: '授权设置', ready: '[data-route]' },
  '/media-apps': { title: '应用管理', ready: 'tr[data-app="app_lumen_puzzle"]' },
  '/ad-spaces': { title: '广告管理', ready: 'tr[data-space="space_1"]' },
  '/ad-units': { title: '广告位', ready: '[data-unit="unit_1"]' },
  '/mediation': { title: '收益排序', ready: '[data-rank]' },
};

async function openPage(driver, path) {
  // Leaving first makes the page mount again, so its data is loaded afresh.
  await go(driver, '/');
  await go(driver, path);
  const { title, ready } = PAGES[path];
  await waitFor(() => exists(driver, ready), { timeout: 60000, what: `${path} drawn with its data` });
  const heading = await driver.executeScript('const h = document.querySelector("[data-product-frame] h1"); return h && h.textContent;');
  assert.equal(heading, title);
  assert.equal(await exists(driver, '[data-page-visual="data-panel"] > [role="alert"]'), false, `${path} failed to load`);
}

async function count(driver, selector) {
  return (await driver.findElements(css(selector))).length;
}

async function typeInto(driver, selector, value) {
  const field = await driver.findElement(css(selector));
  // clear() bypasses the page's input handlers; select and delete as a user would.
  await field.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
  await field.sendKeys(value);
  await waitFor(async () => (await field.getAttribute('value')) === value, { what: `${selector} to hold ${value}` });
}

async function clickButton(driver, label, within = 'body') {
  const button = await waitFor(() => driver.executeScript(`
    const [scope, label] = arguments;
    return [...document.querySelectorAll(scope + ' button')]
      .find((b) => b.textContent.trim() === label && b.getClientRects().length > 0 && !b.disabled) || null;`,
  within, label), { what: `an enabled button "${label}" in ${within}` });
  await button.click();
}

async function choose(driver, selectName, value, within = 'body') {
  await driver.findElement(css(`${within} select[name="${selectName}"] option[value="${value}"]`)).click();
  await waitFor(async () => (await driver.executeScript(
    'return document.querySelector(arguments[0]).value', `${within} select[name="${selectName}"]`)) === value,
  { what: `${selectName} = ${value}` });
}

// Records the page's own requests from now on, to show that a refused form sends nothing.
async function recordRequests(driver) {
  await driver.executeScript(`
    window.__e2eRequests = [];
    if (!window.__e2eFetch) {
      window.__e2eFetch = window.fetch;
      window.fetch = (input, init) => {
        window.__e2eRequests.push({ url: String(input instanceof Request ? input.url : input), method: (init && init.method) || 'GET', body: (init && init.body) || null });
        return window.__e2eFetch(input, init);
      };
    }`);
}

async function requests(driver) {
  return driver.executeScript('return window.__e2eRequests || []');
}

async function waitForDialogClosed(driver) {
  await waitFor(async () => !(await exists(driver, '[role="dialog"]')), { what: 'the dialog to close' });
}

// Clicks the page's button `label` and waits for its dialog to show `ready` (a selector inside it).
async function openDialog(driver, label, ready, what) {
  await clickButton(driver, label);
  await waitFor(() => exists(driver, `[role="dialog"] ${ready}`), { what });
}

// Types each value into the open dialog's input of that name.
async function typeInDialog(driver, fields) {
  for (const [name, value] of Object.entries(fields)) await typeInto(driver, `[role="dialog"] input[name="${name}"]`, value);
}

// Clicks the dialog's button `label` and waits for the dialog to close, as it does once the save went through.
async function saveDialog(driver, label) {
  await clickButton(driver, label, '[role="dialog"]');
  await waitForDialogClosed(driver);
}

async function statusLine(driver) {
  return driver.executeScript('return [...document.querySelectorAll("[role=status]")].map((e) => e.textContent)');
}

describe('supply pages', () => {
  const app = useRealProgram();
  before(async () => {
    await signIn(app.driver, ACCOUNTS.platform);
  });

  it('every page loads its seeded data in the platform view', async () => {
    for (const path of Object.keys(PAGES)) await openPage(app.driver, path);
  });

  it('a validation error shows in place and sends nothing', async () => {
    const { driver } = app;
    await openPage(driver, '/settings');
    const { access_token: token } = await platformLogin(ACCOUNTS.platform);
    const before = (await api(token, 'GET', '/monetization/integration-settings')).body.length;
    await openDialog(driver, '连接聚合商', 'input[name="apiKey"]', 'the aggregator dialog');
    await typeInDialog(driver, { apiKey: 'agg-key-e2e', reportEndpoint: 'http://agg.example/report' });
    await recordRequests(driver);
    await clickButton(driver, '保存授权', '[role="dialog"]');
    // The message is English in the code and Chinese on a zh-CN screen.
    await waitForText(driver, '报表地址必须是 HTTPS 地址');
    assert.deepEqual(await requests(driver), []);
    assert.equal((await api(token, 'GET', '/monetization/integration-settings')).body.length, before);
    // Closing the dialog leaves none of the typed key in the page.
    await driver.findElement(css('[role="dialog"]')).sendKeys(Key.ESCAPE);
    await waitForDialogClosed(driver);
    assert.equal((await driver.getPageSource()).includes('agg-key-e2e'), false);
  });

  it('an install address that is not https is refused and nothing opens', async () => {
    const { driver } = app;
    await openPage(driver, '/media-apps');
    const staged = await fetch(`${API_BASE.replace(/\/api\/v1$/, '')}/sandbox/faults`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({
        method: 'GET', path: '/api/v1/monetization/apps/shopify/install', status: 200,
        body: { url: 'http://demo.myshopify.com/admin/oauth/authorize' }, times: 1,
      }),
    });
    assert.equal(staged.status, 201, await staged.text());
    await driver.executeScript('window.__e2eOpened = []; window.open = (...a) => { window.__e2eOpened.push(a); return null; };');
    await typeInto(driver, 'input[name="shop"]', 'demo.myshopify.com');
    await driver.findElement(css('[data-install="shopify"]')).click();
    await waitForText(driver, '获取安装链接失败');
    assert.deepEqual(await driver.executeScript('return window.__e2eOpened'), []);
    assert.equal(await driver.executeScript('return location.origin'), 'orvane://localhost');
  });

  it('a credential route saved in its dialog is listed after a reload', async () => {
    const { driver } = app;
    await openPage(driver, '/settings');
    const before = await count(driver, '[data-route]');
    await openDialog(driver, '保存授权', 'input[name="credentialRef"]', 'the route dialog');
    await typeInDialog(driver, { routeNetwork: 'applovin', credentialRef: 'vault_lumen_applovin' });
    await saveDialog(driver, '保存设置');
    await waitFor(async () => (await statusLine(driver)).includes('已保存'), { what: '已保存' });
    await openPage(driver, '/settings');
    await waitFor(async () => (await count(driver, '[data-route]')) === before + 1, { what: 'one more route' });
  });

  it('an account at an OAuth ad source is linked through an authorization granted in the system browser', async () => {
    const { driver } = app;
    await openPage(driver, '/accounts');
    // The system browser: the program hands the provider's page to it; here the test plays the user there.
    await driver.executeScript('window.__e2eOpened = []; window.open = (...a) => { window.__e2eOpened.push(a); return null; };');
    await openDialog(driver, '新增授权账户', 'select[name="vaultCredentialId"]:not([disabled])', 'the link dialog with the saved authorizations');
    assert.equal(await driver.executeScript('return document.querySelector(\'[role="dialog"] select[name="network"]\').value'), 'admob');
    // Only what the link request carries is asked for; the sign-in and publisher id are the authorization's.
    assert.deepEqual(await driver.executeScript(
      'return [...document.querySelectorAll(\'[role="dialog"] input, [role="dialog"] select\')].map((e) => e.name)'),
    ['network', 'vaultCredentialId', 'externalAccountId']);
    await clickButton(driver, '在浏览器中授权', '[role="dialog"]');
    const opened = await waitFor(async () => (await driver.executeScript('return window.__e2eOpened'))[0] || null,
      { what: 'the provider page handed to the system browser' });
    const consent = await fetch(opened[0]);
    assert.equal(consent.status, 200);
    const allow = /id="allow" href="([^"]+)"/.exec(await consent.text());
    assert.ok(allow, 'the consent page offers Allow');
    const granted = await fetch(new URL(allow[1].replace(/&amp;/g, '&'), opened[0]));
    assert.equal(granted.status, 200);
    const vault = await waitFor(async () => {
      const value = await driver.executeScript('return document.querySelector(\'[role="dialog"] select[name="vaultCredentialId"]\').value');
      return value || null;
    }, { timeout: 30000, what: 'the granted authorization to be chosen' });
    const { access_token: token } = await platformLogin(ACCOUNTS.platform);
    const own = (await api(token, 'GET', '/monetization/vault-credentials?network=admob')).body;
    assert.equal(own.find((c) => c.id === vault)?.kind, 'oauth', 'the grant is a new OAuth credential of the platform');
    await typeInDialog(driver, { externalAccountId: 'pub-e2e-oauth' });
    await recordRequests(driver);
    await saveDialog(driver, '保存账户');
    const links = (await requests(driver)).filter((r) => new URL(r.url).pathname === '/api/v1/monetization/accounts/link');
    assert.equal(links.length, 1);
    assert.deepEqual(JSON.parse(links[0].body), { network: 'admob', vaultCredentialId: vault, externalAccountId: 'pub-e2e-oauth' });
    const accounts = (await api(token, 'GET', '/monetization/accounts?limit=100')).body;
    assert.equal(accounts.find((a) => a.externalAccountId === 'pub-e2e-oauth')?.enterpriseId, 'ent_orvane');
    await openPage(driver, '/accounts');
    await waitForText(driver, 'pub-e2e-oauth');
  });

  it('a media app, an ad space and an ad unit created on their pages are listed after a reload', async () => {
    const { driver } = app;
    const pageForms = [
      { page: '/media-apps', fields: { appName: 'E2E Puzzle', packageName: 'com.e2e.puzzle' }, save: '保存应用', saved: '应用已保存' },
      { page: '/ad-spaces', fields: { spaceName: 'E2E Feed Space' }, save: '保存广告位', saved: '广告位已保存' },
    ];
    for (const form of pageForms) {
      await openPage(driver, form.page);
      for (const [name, value] of Object.entries(form.fields)) await typeInto(driver, `input[name="${name}"]`, value);
      await clickButton(driver, form.save);
      await waitFor(async () => (await statusLine(driver)).includes(form.saved), { what: form.saved });
      await openPage(driver, form.page);
      await waitForText(driver, Object.values(form.fields)[0]);
    }

    await openPage(driver, '/ad-units');
    await openDialog(driver, '创建广告位', 'input[name="name"]', 'the ad unit dialog');
    await choose(driver, 'accountId', 'acct_lumen_applovin', '[role="dialog"]');
    await choose(driver, 'adFormat', 'rewarded', '[role="dialog"]');
    await typeInDialog(driver, { name: 'E2E Rewarded Unit' });
    await saveDialog(driver, '创建');
    await openPage(driver, '/ad-units');
    await waitForText(driver, 'E2E Rewarded Unit');
  });

  it('a save of one allow-list keeps the other cards\u2019 edits and the wizard\u2019s input; the snippet names the server and organisation', async () => {
    const { driver } = app;
    await openPage(driver, '/media-apps');
    const { access_token: token } = await platformLogin(ACCOUNTS.platform);
    const apps = (await api(token, 'GET', '/monetization/media-apps?limit=50')).body;
    const first = apps[0];
    await typeInto(driver, 'input[name="placementId"]', 'space_e2e');
    // Two of the four cards the page shows: one is saved, the other only edited.
    const otherId = apps[1].id;
    const savedId = apps[2].id;
    const other = `[data-allow-list="${otherId}"]`;
    const saved = `[data-allow-list="${savedId}"]`;
    await typeInto(driver, `${other} input[name="origin"]`, 'https://runner-e2e.example');
    await driver.findElement(css(`${other} input[name="origin"]`)).sendKeys(Key.ENTER);
    await waitFor(() => exists(driver, `${other} [data-origin="https://runner-e2e.example"]`), { what: 'the unsaved origin on the other card' });
    await typeInto(driver, `${saved} input[name="origin"]`, 'https://arcade-e2e.example');
    await driver.findElement(css(`${saved} input[name="origin"]`)).sendKeys(Key.ENTER);
    await clickButton(driver, '保存白名单', saved);
    await waitFor(async () => (await statusLine(driver)).includes('白名单已保存'), { what: '白名单已保存' });
    await waitFor(async () => (await api(token, 'GET', '/monetization/media-apps?limit=50')).body
      .find((a) => a.id === savedId).allowedOrigins.includes('https://arcade-e2e.example'), { what: 'the saved list on the server' });
    await waitFor(() => exists(driver, `${saved} [data-origin="https://arcade-e2e.example"]`), { what: 'the reloaded card' });
    assert.equal(await exists(driver, `${other} [data-origin="https://runner-e2e.example"]`), true, 'the other card lost its edit');
    assert.equal(await driver.executeScript(
      'return [...document.querySelectorAll(arguments[0] + " button")].some((b) => b.textContent.trim() === "保存白名单")', other), true,
    'the other card no longer offers to save its edit');
    assert.equal(await driver.executeScript('return document.querySelector(\'input[name="placementId"]\').value'), 'space_e2e');
    const server = (await api(token, 'GET', '/monetization/media-apps?limit=50')).body.find((a) => a.id === otherId);
    assert.deepEqual(server.allowedOrigins, apps[1].allowedOrigins, 'the other card was saved');
    const snippet = await driver.executeScript('return document.querySelector(\'[data-testid="embed-snippet"]\').textContent');
    assert.ok(snippet.includes(`<script src="${API_BASE}/monetization/embed.js" async></script>`), snippet);
    assert.ok(snippet.includes(`data-orvane-enterprise="${first.enterpriseId}"`), snippet);
    assert.ok(snippet.includes('data-orvane-ad-slot="space_e2e"'), snippet);
    assert.equal(/ENTERPRISE_ID/.test(snippet), false, snippet);
  });

  it('mediation: a unit that fails to load leaves the chooser, which lists units by id; ad unit ids can be copied', async () => {
    const { driver } = app;
    await openPage(driver, '/ad-units');
    assert.equal(await driver.executeScript('return document.querySelector(\'[data-unit="unit_1"] [data-copy-id="ad-unit"]\').textContent'), 'unit_1');
    await go(driver, '/');
    const staged = await fetch(`${API_BASE.replace(/\/api\/v1$/, '')}/sandbox/faults`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ method: 'GET', path: '/api/v1/monetization/mediation/ranking', status: 404, body: { message: 'no such ad unit' }, times: 1 }),
    });
    assert.equal(staged.status, 201, await staged.text());
    await go(driver, '/mediation');
    await waitFor(() => exists(driver, '[data-page-visual="data-panel"] > [role="alert"]'), { timeout: 60000, what: 'the failed load' });
    await waitFor(() => exists(driver, 'select[name="adUnit"]:not([disabled]) option[value="unit_2"]'), { what: 'the unit chooser' });
    const { access_token: token } = await platformLogin(ACCOUNTS.platform);
    const units = (await api(token, 'GET', '/monetization/ad-units?limit=200')).body.map((u) => u.id);
    const offered = await driver.executeScript('return [...document.querySelectorAll(\'select[name="adUnit"] option\')].map((o) => o.value)');
    assert.deepEqual(offered, units);
    await choose(driver, 'adUnit', 'unit_2');
    await waitFor(() => exists(driver, '[data-rank]'), { timeout: 60000, what: 'the ranking of unit_2' });
    assert.equal(await exists(driver, '[data-page-visual="data-panel"] > [role="alert"]'), false);
    assert.equal(await driver.executeScript('return document.querySelector(\'[data-copy-id="ad-unit"]\').textContent'), 'unit_2');
    await choose(driver, 'adUnit', 'unit_1');
    await waitFor(() => exists(driver, '[data-rank]'), { timeout: 60000, what: 'the ranking of unit_1' });
  });

  it('a mediation rule saved for the blank ad unit is the rule of unit_1 after a reload', async () => {
    const { driver } = app;
    await openPage(driver, '/mediation');
    await openDialog(driver, '保存规则', 'input[name="floor"]', 'the rule dialog');
    await typeInDialog(driver, { networks: 'unity,,admob unity', floor: '1.25' });
    await saveDialog(driver, '保存规则');
    await openPage(driver, '/mediation');
    await openDialog(driver, '保存规则', '[data-testid="saved-rule"]', 'the saved rule');
    const rule = await driver.executeScript('return document.querySelector(\'[data-testid="saved-rule"]\').textContent');
    assert.match(rule, /unity[\s\S]*admob/);
    assert.match(rule, /最低 eCPM 1\.25/);
    const { access_token: token } = await platformLogin(ACCOUNTS.platform);
    const saved = await api(token, 'GET', '/monetization/mediation/rules?ad_unit_id=unit_1');
    assert.deepEqual(saved.body.enabledNetworks, ['unity', 'admob']);
    await driver.findElement(css('[role="dialog"]')).sendKeys(Key.ESCAPE);
    await waitForDialogClosed(driver);
  });

  it('the merchant view loads its four pages with its own data only', async () => {
    const { driver } = app;
    await logoutThroughMenu(driver);
    await signIn(driver, ACCOUNTS.merchant);
    for (const path of ['/accounts', '/media-apps', '/ad-spaces', '/ad-units']) await openPage(driver, path);
    const text = await bodyText(driver);
    assert.equal(text.includes('Pixel Quest'), false, 'another merchant’s unit is shown');
    // A saved authorization of the merchant's own, chosen from a list that holds nothing of another tenant.
    await openPage(driver, '/accounts');
    await openDialog(driver, '新增授权账户', 'select[name="network"]', 'the link dialog');
    await choose(driver, 'network', 'applovin', '[role="dialog"]');
    await waitFor(() => exists(driver, '[role="dialog"] select[name="vaultCredentialId"] option[value="vault_lumen_applovin"]'), { what: 'the saved authorizations' });
    assert.deepEqual(await driver.executeScript(
      'return [...document.querySelectorAll(\'[role="dialog"] select[name="vaultCredentialId"] option\')].map((o) => o.value)'),
    ['', 'vault_lumen_applovin']);
    await choose(driver, 'vaultCredentialId', 'vault_lumen_applovin', '[role="dialog"]');
    await typeInDialog(driver, { externalAccountId: 'al-e2e-link' });
    await saveDialog(driver, '保存账户');
    await openPage(driver, '/accounts');
    await waitForText(driver, 'al-e2e-link');
    // The embed snippet of a merchant names its own organisation.
    await openPage(driver, '/media-apps');
    const snippet = await driver.executeScript('return document.querySelector(\'[data-testid="embed-snippet"]\').textContent');
    assert.ok(snippet.includes('data-orvane-enterprise="ent_lumen"'), snippet);
    await go(driver, '/networks');
    // A page the merchant view does not list shows its home page instead.
    await waitFor(async () => !(await exists(driver, 'table[aria-label="广告源库"]')) && (await exists(driver, '[data-product-frame]')),
      { what: 'the merchant home page at /networks' });
  });
});

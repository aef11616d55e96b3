// The supply pages in the real program against the stand-in server: each page loads its seeded data
// for every view that lists it, one write per page survives a reload, a form error shows in place
// without a request, and an install address that is not https is refused.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { Key } from 'selenium-webdriver';

import { Stage, waitFor } from '../lib/harness.js';
import {
  ACCOUNTS,
  API_BASE,
  bodyText,
  css,
  exists,
  logoutThroughMenu,
  platformLogin,
  signIn,
  startRealProgram,
  startSandbox,
  waitForText,
} from '../lib/auth-helpers.js';

const PAGES = {
  '/networks': { title: '广告源库', ready: 'table[aria-label="广告源库"] tr[data-network="admob"]' },
  '/accounts': { title: '授权账户', ready: '[data-step="accounts"][data-status="complete"]' },
  '/settings': { title: '授权设置', ready: '[data-route]' },
  '/media-apps': { title: '应用管理', ready: 'tr[data-app="app_lumen_puzzle"]' },
  '/ad-spaces': { title: '广告管理', ready: 'tr[data-space="space_1"]' },
  '/ad-units': { title: '广告位', ready: '[data-unit="unit_1"]' },
  '/mediation': { title: '收益排序', ready: '[data-rank]' },
};

async function go(driver, path) {
  await driver.executeScript(
    `history.pushState({}, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'));`, path);
  await waitFor(async () => (await driver.executeScript('return location.pathname')) === path, { what: path });
}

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

async function statusLine(driver) {
  return driver.executeScript('return [...document.querySelectorAll("[role=status]")].map((e) => e.textContent)');
}

async function api(path, token, init = {}) {
  const res = await fetch(`${API_BASE}${path}`, {
    ...init,
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
  });
  return { status: res.status, body: await res.json() };
}

describe('supply pages', () => {
  let stage;
  let page;
  before(async () => {
    stage = new Stage();
    await stage.startDisplay();
    await startSandbox(stage);
    page = await startRealProgram(stage);
    await signIn(page.driver, ACCOUNTS.platform);
  });
  after(async () => { await stage?.close(); });

  it('every page loads its seeded data in the platform view', async () => {
    for (const path of Object.keys(PAGES)) await openPage(page.driver, path);
  });

  it('a validation error shows in place and sends nothing', async () => {
    const { driver } = page;
    await openPage(driver, '/settings');
    const { access_token: token } = await platformLogin(ACCOUNTS.platform);
    const before = (await api('/monetization/integration-settings', token)).body.length;
    await clickButton(driver, '连接聚合商');
    await waitFor(() => exists(driver, '[role="dialog"] input[name="apiKey"]'), { what: 'the aggregator dialog' });
    await typeInto(driver, '[role="dialog"] input[name="apiKey"]', 'agg-key-e2e');
    await typeInto(driver, '[role="dialog"] input[name="reportEndpoint"]', 'http://agg.example/report');
    await recordRequests(driver);
    await clickButton(driver, '保存授权', '[role="dialog"]');
    // The message is English in the code and Chinese on a zh-CN screen.
    await waitForText(driver, '报表地址必须是 HTTPS 地址');
    assert.deepEqual(await requests(driver), []);
    assert.equal((await api('/monetization/integration-settings', token)).body.length, before);
    // Closing the dialog leaves none of the typed key in the page.
    await driver.findElement(css('[role="dialog"]')).sendKeys(Key.ESCAPE);
    await waitForDialogClosed(driver);
    assert.equal((await driver.getPageSource()).includes('agg-key-e2e'), false);
  });

  it('an install address that is not https is refused and nothing opens', async () => {
    const { driver } = page;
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
    const { driver } = page;
    await openPage(driver, '/settings');
    const before = await count(driver, '[data-route]');
    await clickButton(driver, '保存授权');
    await waitFor(() => exists(driver, '[role="dialog"] input[name="credentialRef"]'), { what: 'the route dialog' });
    await typeInto(driver, '[role="dialog"] input[name="routeNetwork"]', 'applovin');
    await typeInto(driver, '[role="dialog"] input[name="credentialRef"]', 'vault_lumen_applovin');
    await clickButton(driver, '保存设置', '[role="dialog"]');
    await waitForDialogClosed(driver);
    await waitFor(async () => (await statusLine(driver)).includes('已保存'), { what: '已保存' });
    await openPage(driver, '/settings');
    await waitFor(async () => (await count(driver, '[data-route]')) === before + 1, { what: 'one more route' });
  });

  it('an account linked through a stored credential is listed after a reload', async () => {
    const { driver } = page;
    await openPage(driver, '/accounts');
    await clickButton(driver, '新增授权账户');
    await waitFor(() => exists(driver, '[role="dialog"] select[name="network"]'), { what: 'the link dialog' });
    await choose(driver, 'network', 'applovin', '[role="dialog"]');
    await typeInto(driver, '[role="dialog"] input[name="vaultCredentialId"]', 'vault_lumen_applovin');
    await typeInto(driver, '[role="dialog"] input[name="externalAccountId"]', 'al-e2e-link');
    await typeInto(driver, '[role="dialog"] input[name="apiKey"]', 'typed-not-sent');
    await recordRequests(driver);
    await clickButton(driver, '保存账户', '[role="dialog"]');
    await waitForDialogClosed(driver);
    const sent = await requests(driver);
    const links = sent.filter((r) => new URL(r.url).pathname === '/api/v1/monetization/accounts/link');
    assert.equal(links.length, 1);
    assert.deepEqual(JSON.parse(links[0].body),
      { network: 'applovin', vaultCredentialId: 'vault_lumen_applovin', externalAccountId: 'al-e2e-link' });
    // The schema's own fields (here a typed key) never leave the page.
    assert.equal(sent.some((r) => String(r.body).includes('typed-not-sent')), false);
    await openPage(driver, '/accounts');
    await waitForText(driver, 'al-e2e-link');
  });

  it('a media app, an ad space and an ad unit created on their pages are listed after a reload', async () => {
    const { driver } = page;
    await openPage(driver, '/media-apps');
    await typeInto(driver, 'input[name="appName"]', 'E2E Puzzle');
    await typeInto(driver, 'input[name="packageName"]', 'com.e2e.puzzle');
    await clickButton(driver, '保存应用');
    await waitFor(async () => (await statusLine(driver)).includes('应用已保存'), { what: '应用已保存' });
    await openPage(driver, '/media-apps');
    await waitForText(driver, 'E2E Puzzle');

    await openPage(driver, '/ad-spaces');
    await typeInto(driver, 'input[name="spaceName"]', 'E2E Feed Space');
    await clickButton(driver, '保存广告位');
    await waitFor(async () => (await statusLine(driver)).includes('广告位已保存'), { what: '广告位已保存' });
    await openPage(driver, '/ad-spaces');
    await waitForText(driver, 'E2E Feed Space');

    await openPage(driver, '/ad-units');
    await clickButton(driver, '创建广告位');
    await waitFor(() => exists(driver, '[role="dialog"] input[name="name"]'), { what: 'the ad unit dialog' });
    await choose(driver, 'accountId', 'acct_lumen_applovin', '[role="dialog"]');
    await choose(driver, 'adFormat', 'rewarded', '[role="dialog"]');
    await typeInto(driver, '[role="dialog"] input[name="name"]', 'E2E Rewarded Unit');
    await clickButton(driver, '创建', '[role="dialog"]');
    await waitForDialogClosed(driver);
    await openPage(driver, '/ad-units');
    await waitForText(driver, 'E2E Rewarded Unit');
  });

  it('a mediation rule saved for the blank ad unit is the rule of unit_1 after a reload', async () => {
    const { driver } = page;
    await openPage(driver, '/mediation');
    await clickButton(driver, '保存规则');
    await waitFor(() => exists(driver, '[role="dialog"] input[name="floor"]'), { what: 'the rule dialog' });
    await typeInto(driver, '[role="dialog"] input[name="networks"]', 'unity,,admob unity');
    await typeInto(driver, '[role="dialog"] input[name="floor"]', '1.25');
    await clickButton(driver, '保存规则', '[role="dialog"]');
    await waitForDialogClosed(driver);
    await openPage(driver, '/mediation');
    await clickButton(driver, '保存规则');
    await waitFor(() => exists(driver, '[role="dialog"] [data-testid="saved-rule"]'), { what: 'the saved rule' });
    const rule = await driver.executeScript('return document.querySelector(\'[data-testid="saved-rule"]\').textContent');
    assert.match(rule, /unity[\s\S]*admob/);
    assert.match(rule, /最低 eCPM 1\.25/);
    const { access_token: token } = await platformLogin(ACCOUNTS.platform);
    const saved = await api('/monetization/mediation/rules?ad_unit_id=unit_1', token);
    assert.deepEqual(saved.body.enabledNetworks, ['unity', 'admob']);
    await driver.findElement(css('[role="dialog"]')).sendKeys(Key.ESCAPE);
    await waitForDialogClosed(driver);
  });

  it('the merchant view loads its four pages with its own data only', async () => {
    const { driver } = page;
    await logoutThroughMenu(driver);
    await signIn(driver, ACCOUNTS.merchant);
    for (const path of ['/accounts', '/media-apps', '/ad-spaces', '/ad-units']) await openPage(driver, path);
    const text = await bodyText(driver);
    assert.equal(text.includes('Pixel Quest'), false, 'another merchant’s unit is shown');
    await go(driver, '/networks');
    // A page the merchant view does not list shows its home page instead.
    await waitFor(async () => !(await exists(driver, 'table[aria-label="广告源库"]')) && (await exists(driver, '[data-product-frame]')),
      { what: 'the merchant home page at /networks' });
  });
});

// The operations pages in the real program against the stand-in server: an alert rule created,
// edited, disabled and checked; an API key shown once and revoked; a webhook created, switched, its
// deliveries to a local receiver shown (one success, one failure) and deleted; a dry run whose
// proposals are there after a reload; and the audit export equal byte for byte to the server's answer.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';

import { Stage, waitFor } from '../lib/harness.js';
import {
  ACCOUNTS,
  API_BASE,
  bodyText,
  readSession,
  saveScreenshot,
  signIn,
  startRealProgram,
  startSandbox,
} from '../lib/auth-helpers.js';

const SCREENS = process.env.ORVANE_E2E_SCREENS ?? '';

// A local receiver: the first delivery to /hook is answered 204, every later one 500.
function startReceiver() {
  const seen = [];
  const server = http.createServer((req, res) => {
    let body = '';
    req.on('data', (chunk) => { body += chunk; });
    req.on('end', () => {
      seen.push({ path: req.url, body, signature: req.headers['x-orvane-signature'] });
      res.statusCode = seen.length === 1 ? 204 : 500;
      res.end();
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ server, seen, port: server.address().port }));
  });
}

async function go(driver, route) {
  await driver.executeScript(
    'window.history.pushState({}, "", arguments[0]); window.dispatchEvent(new PopStateEvent("popstate"));', route);
  await waitFor(async () => (await driver.executeScript('return location.pathname')) === route, { what: `the path ${route}` });
}

// The first element matching the selector whose text holds `wanted`, as a WebElement (or null).
async function withText(driver, selector, wanted) {
  return driver.executeScript(
    'return [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.includes(arguments[1])) ?? null;',
    selector, wanted);
}

async function button(driver, scope, label) {
  return driver.executeScript(
    'const root = arguments[0] ? document.querySelector(arguments[0]) : document;' +
    'return root ? [...root.querySelectorAll("button")].find((b) => b.textContent.trim() === arguments[1] && !b.disabled) ?? null : null;',
    scope, label);
}

async function press(driver, scope, label) {
  let found = null;
  await waitFor(async () => (found = await button(driver, scope, label)) !== null, { what: `the button ${label}` });
  await found.click();
}

// Types into the input a label names (HeroUI ties them with for/id), replacing what it held.
async function type(driver, label, value) {
  const input = await driver.executeScript(
    'const l = [...document.querySelectorAll("[role=dialog] label")].find((e) => e.textContent.trim() === arguments[0]);' +
    'return l ? document.getElementById(l.htmlFor) : null;', label);
  assert.ok(input, `an input labelled ${label}`);
  await input.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
  await input.sendKeys(value);
  await waitFor(async () => (await input.getAttribute('value')) === value, { what: `${label} to hold ${value}` });
}

async function dialogGone(driver, role = 'dialog') {
  await waitFor(async () => (await driver.findElements(By.css(`[role=${role}]`))).length === 0, { what: `the ${role} to close` });
}

async function shoot(driver, name) {
  if (!SCREENS) return;
  await saveScreenshot(driver, path.join(SCREENS, `${name}.png`));
}

describe('operations pages', () => {
  let stage;
  let page;
  let receiver;
  before(async () => {
    receiver = await startReceiver();
    stage = new Stage();
    await stage.startDisplay();
    await startSandbox(stage, { extraArgs: ['--webhook-test-mode'] });
    page = await startRealProgram(stage);
    await signIn(page.driver, ACCOUNTS.platform);
  });
  after(async () => {
    await stage?.close();
    receiver?.server.close();
  });

  it('creates, edits, disables and checks an alert rule', async () => {
    const { driver } = page;
    await go(driver, '/alerts');
    await waitFor(async () => (await bodyText(driver)).includes('已配置规则'), { what: 'the rule list' });
    await press(driver, null, '新增预警规则');
    await type(driver, '阈值', '4242.5');
    await type(driver, '通知方式', 'email, inapp');
    await press(driver, '[role=dialog]', '新增规则');
    await dialogGone(driver);
    // The condition reads as a sentence with the exact threshold.
    const row = () => withText(driver, '[data-alert-rule]', '高于 4,242.50');
    await waitFor(async () => (await row()) !== null, { what: 'the new rule' });
    const id = await (await row()).getAttribute('data-alert-rule');

    await press(driver, `[data-alert-rule="${id}"]`, '编辑');
    await type(driver, '阈值', '4343');
    await press(driver, '[role=dialog]', '保存规则');
    await dialogGone(driver);
    await waitFor(async () => ((await (await withText(driver, `[data-alert-rule="${id}"]`, '高于 4,343')))) !== null,
      { what: 'the edited threshold on the same rule' });

    await press(driver, `[data-alert-rule="${id}"]`, '停用');
    await waitFor(async () => (await withText(driver, `[data-alert-rule="${id}"] [data-status]`, '已停用')) !== null,
      { what: 'the rule to show as disabled' });
    await waitFor(async () => (await button(driver, `[data-alert-rule="${id}"]`, '启用')) !== null, { what: 'the enable button' });

    await press(driver, null, '立即检查');
    await waitFor(async () => (await driver.findElements(By.css('[data-scan-tile="scanned"]'))).length === 1,
      { what: 'the check counts' });
    const scanned = await driver.executeScript('return document.querySelector("[data-scan-tile=scanned]").textContent');
    assert.match(scanned, /\d/);
    await shoot(driver, 'alerts-zh-light');
  });

  it('shows a new API key once and revokes it', async () => {
    const { driver } = page;
    await go(driver, '/open-api');
    // The in-place translator shows "API Key" as "API 密钥" to a zh-CN user.
    await press(driver, null, '创建 API 密钥');
    await type(driver, '名称', 'E2E key');
    await press(driver, '[role=dialog]', '创建');
    let issued = '';
    await waitFor(async () => {
      issued = await driver.executeScript('const i = document.querySelector("input[aria-label=完整密钥]"); return i ? i.value : "";');
      return issued !== '';
    }, { what: 'the new key, shown once' });
    assert.match(issued, /^ovk_[0-9a-f]{48}$/);
    await press(driver, '[role=dialog]', '我已保存');
    await dialogGone(driver);
    const kept = await driver.executeScript(
      'return document.documentElement.outerHTML + JSON.stringify({...localStorage}) + JSON.stringify({...sessionStorage});');
    assert.ok(!kept.includes(issued), 'the full key is gone from the page and from web storage');

    const row = () => withText(driver, '[data-api-key]', 'E2E key');
    await waitFor(async () => (await row()) !== null, { what: 'the new key in the list' });
    const id = await (await row()).getAttribute('data-api-key');
    assert.equal(await (await row()).getAttribute('data-key-status'), 'active');
    await press(driver, `[data-api-key="${id}"]`, '停用');
    // Revoking asks first, naming the key's prefix.
    const prefix = await driver.executeScript(
      'return document.querySelector(`[data-api-key="${arguments[0]}"] [data-value-cell=id] [title]`).getAttribute("title");', id);
    await waitFor(async () => (await withText(driver, '[role=alertdialog]', prefix)) !== null, { what: 'the confirmation naming the key prefix' });
    await press(driver, '[role=alertdialog]', '停用');
    await waitFor(async () => (await driver.executeScript(
      'const e = document.querySelector(`[data-api-key="${arguments[0]}"]`); return e && e.getAttribute("data-key-status");', id)) === 'revoked',
    { what: 'the key to read revoked' });
    await dialogGone(driver, 'alertdialog');
    await shoot(driver, 'open-api-zh-light');
  });

  it('creates a webhook, switches it, shows one delivered and one failed event, and deletes it', async () => {
    const { driver } = page;
    await go(driver, '/open-api');
    const url = `http://127.0.0.1:${receiver.port}/hook`;
    await press(driver, null, '新增通知地址');
    await type(driver, '通知地址', url);
    await type(driver, '通知事件', 'e2e.ping');
    await type(driver, '签名密钥', 'whsec_e2e');
    await press(driver, '[role=dialog]', '新增通知地址');
    await dialogGone(driver);
    await (await driver.findElement(By.xpath('//button[@role="tab"][.//text()[contains(., "通知地址")]]'))).click();
    const row = () => withText(driver, '[data-webhook]', url);
    await waitFor(async () => (await row()) !== null, { what: 'the new webhook' });
    const id = await (await row()).getAttribute('data-webhook');
    const status = () => driver.executeScript(
      'const e = document.querySelector(`[data-webhook="${arguments[0]}"]`); return e && e.getAttribute("data-webhook-status");', id);

    await press(driver, `[data-webhook="${id}"]`, '停用');
    await waitFor(async () => (await status()) === 'disabled', { what: 'the webhook to be switched off' });
    await press(driver, `[data-webhook="${id}"]`, '启用');
    await waitFor(async () => (await status()) === 'active', { what: 'the webhook to be switched on' });

    const emit = async () => {
      const res = await fetch(`${new URL(API_BASE).origin}/sandbox/webhook-events`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ company: 'orvane', event: 'e2e.ping', data: { n: receiver.seen.length } }),
      });
      assert.equal(res.status, 202, await res.text());
    };
    await emit();
    await waitFor(() => receiver.seen.length === 1, { what: 'the first delivery at the receiver' });
    await emit();
    await waitFor(() => receiver.seen.length === 4, { what: 'three attempts of the second delivery' });
    assert.ok(receiver.seen.every((s) => /^sha256=[0-9a-f]{64}$/.test(s.signature ?? '')), 'every delivery is signed');

    // The delivery list is read when asked for; ask until both outcomes are final.
    await waitFor(async () => {
      await press(driver, `[data-webhook="${id}"]`, '投递记录');
      const states = await driver.executeScript(
        'return [...document.querySelectorAll("[data-delivery]")].map((e) => e.getAttribute("data-delivery-status")).sort();');
      return JSON.stringify(states) === '["failed","success"]';
    }, { what: 'one delivered and one failed delivery', timeout: 60000 });
    const failed = await driver.executeScript('return document.querySelector("[data-delivery-status=failed]").textContent');
    assert.match(failed, /尝试 3 次/);
    assert.match(failed, /HTTP 500/);
    const delivered = await driver.executeScript('return document.querySelector("[data-delivery-status=success]").textContent');
    assert.match(delivered, /尝试 1 次/);
    assert.match(delivered, /HTTP 204/);
    await shoot(driver, 'open-api-deliveries-zh-light');

    await press(driver, `[data-webhook="${id}"]`, '删除');
    // Deleting asks first, naming the URL.
    await waitFor(async () => (await withText(driver, '[role=alertdialog]', url)) !== null, { what: 'the confirmation naming the URL' });
    await press(driver, '[role=alertdialog]', '删除');
    await waitFor(async () => (await row()) === null, { what: 'the webhook to be gone' });
    await dialogGone(driver, 'alertdialog');
  });

  it('runs a dry run whose proposals are there after a reload', async () => {
    const { driver } = page;
    await go(driver, '/yield-proposals');
    const ids = () => driver.executeScript('return [...document.querySelectorAll("[data-proposal]")].map((e) => e.getAttribute("data-proposal"));');
    await waitFor(async () => (await bodyText(driver)).includes('收益优化预演'), { what: 'the yield page' });
    await waitFor(async () => (await driver.findElements(By.css('[data-report-table]'))).length === 1, { what: 'the report under the proposals' });
    const before = await ids();
    await press(driver, null, '预演优化');
    await waitFor(async () => (await bodyText(driver)).includes('预演已完成'), { what: 'the dry run to finish' });
    const summary = await driver.executeScript('return document.querySelector("[data-dry-run]").textContent');
    assert.match(summary, /dry_run · 0 个审批 · [1-9]\d* 条建议/);
    await waitFor(async () => (await ids()).length > before.length, { what: 'the new proposals in the table' });
    const afterRun = await ids();

    await go(driver, '/');
    await go(driver, '/yield-proposals');
    await waitFor(async () => (await ids()).length === afterRun.length, { what: 'the proposals after a reload' });
    assert.deepEqual((await ids()).sort(), [...afterRun].sort());
    await shoot(driver, 'yield-zh-light');
  });

  it('exports the audit CSV exactly as the server sends it', async () => {
    const { driver } = page;
    await go(driver, '/audit-trail');
    await waitFor(async () => (await driver.findElements(By.css('[data-export-line]'))).length === 1, { what: 'the audit page' });
    // What the page hands to the download, captured as bytes.
    await driver.executeScript(`
      const create = URL.createObjectURL.bind(URL);
      window.__ops_export = null;
      URL.createObjectURL = (blob) => {
        blob.arrayBuffer().then((b) => { window.__ops_export = { type: blob.type, bytes: [...new Uint8Array(b)] }; });
        return create(blob);
      };
      const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = function () { window.__ops_name = this.download; return click.call(this); };`);
    await press(driver, null, '导出');
    await press(driver, '[role=dialog]', '导出 CSV');
    await waitFor(async () => (await bodyText(driver)).includes('导出已准备好'), { what: 'the export to be ready' });
    let saved = null;
    await waitFor(async () => (saved = await driver.executeScript('return window.__ops_export')) !== null, { what: 'the exported bytes' });
    const name = await driver.executeScript('return window.__ops_name');
    assert.equal(name, `orvane-monetization-audit-${new Date().toISOString().slice(0, 10)}.csv`);
    assert.equal(saved.type, 'text/csv');

    const { accessToken } = readSession(stage);
    const res = await fetch(`${API_BASE}/audit-logs/unified/export?limit=10000`, { headers: { Authorization: `Bearer ${accessToken}` } });
    assert.equal(res.status, 200);
    const server = Buffer.from(await res.arrayBuffer());
    assert.ok(server.length > 100, 'the server exported rows');
    assert.ok(Buffer.from(saved.bytes).equals(server), 'the saved file equals the server answer byte for byte');
    await shoot(driver, 'audit-zh-light');
  });

  it('draws the copilot board', async () => {
    const { driver } = page;
    await go(driver, '/ai-copilot');
    await waitFor(async () => (await driver.findElements(By.css('[data-skill]'))).length === 5, { what: 'the five skills' });
    await shoot(driver, 'ai-copilot-zh-light');
    if (SCREENS) fs.mkdirSync(SCREENS, { recursive: true });
  });
});

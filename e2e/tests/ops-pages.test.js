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

import { waitFor } from '../lib/harness.js';
import {
  ACCOUNTS,
  API_BASE,
  bodyText,
  platformLogin,
  readSession,
  saveScreenshot,
  signIn,
} from '../lib/auth-helpers.js';
import { useRealProgram, go, api } from '../lib/real-program.js';

const SCREENS = process.env.ORVANE_E2E_SCREENS ?? '';
// A seeded unit whose best ad source is not the one mediation puts first, so a dry run proposes a move
// (and not the unit the report's first row leads with: the run must be for the unit chosen).
const YIELD_UNIT = 'unit_5';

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

// Types into the dialog's input of that name, replacing what it held.
async function fill(driver, name, value) {
  const input = await driver.findElement(By.css(`[role=dialog] input[name="${name}"]`));
  await input.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
  await input.sendKeys(value);
  await waitFor(async () => (await input.getAttribute('value')) === value, { what: `${name} to hold ${value}` });
}

// Chooses an option of a native select by value, as a user clicks it.
async function choose(driver, name, value) {
  await waitFor(async () => (await driver.findElements(By.css(`select[name="${name}"] option[value="${value}"]`))).length === 1,
    { what: `the choice ${value} of ${name}` });
  await driver.findElement(By.css(`select[name="${name}"] option[value="${value}"]`)).click();
  await waitFor(async () => (await driver.findElement(By.css(`select[name="${name}"]`)).getAttribute('value')) === value,
    { what: `${name} to hold ${value}` });
}

async function shoot(driver, name) {
  if (!SCREENS) return;
  await saveScreenshot(driver, path.join(SCREENS, `${name}.png`));
}

describe('operations pages', () => {
  let receiver;
  let adminToken;
  const app = useRealProgram({ sandbox: { extraArgs: ['--webhook-test-mode'] } });
  before(async () => {
    receiver = await startReceiver();
    adminToken = (await platformLogin(ACCOUNTS.platform)).access_token;
    await signIn(app.driver, ACCOUNTS.platform);
  });
  after(() => {
    receiver?.server.close();
  });

  it('creates, edits, disables and checks an alert rule', async () => {
    const { driver } = app;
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
    const { driver } = app;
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
    const { driver } = app;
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

  it('runs a dry run for the ad unit the user chose, whose proposals are there after a reload', async () => {
    const { driver } = app;
    await go(driver, '/yield-proposals');
    const ids = () => driver.executeScript('return [...document.querySelectorAll("[data-proposal]")].map((e) => e.getAttribute("data-proposal"));');
    await waitFor(async () => (await bodyText(driver)).includes('收益优化预演'), { what: 'the yield page' });
    await waitFor(async () => (await driver.findElements(By.css('[data-report-table]'))).length === 1, { what: 'the report under the proposals' });
    // Nothing chosen: the run is refused and nothing is sent.
    await press(driver, null, '预演优化');
    await waitFor(async () => (await bodyText(driver)).includes('请先选择要预演的广告位'), { what: 'the request to choose a unit' });
    const before = await ids();
    await choose(driver, 'dry-run-ad-unit', YIELD_UNIT);
    await press(driver, null, '预演优化');
    await waitFor(async () => (await bodyText(driver)).includes('预演已完成'), { what: 'the dry run to finish' });
    const summary = await driver.executeScript('return document.querySelector("[data-dry-run]").textContent');
    assert.match(summary, /dry_run · 0 个审批 · [1-9]\d* 条建议/);
    await waitFor(async () => (await ids()).length > before.length, { what: 'the new proposals in the table' });
    const afterRun = await ids();
    // Every new proposal is for the chosen unit, as the server stored it.
    const stored = (await api(adminToken, 'GET', '/monetization/ai-skill/placement-proposals?limit=200')).body;
    const added = stored.filter((p) => !before.includes(p.id));
    assert.ok(added.length > 0);
    assert.deepEqual([...new Set(added.map((p) => p.adUnitId))], [YIELD_UNIT]);

    await go(driver, '/');
    await go(driver, '/yield-proposals');
    await waitFor(async () => (await ids()).length === afterRun.length, { what: 'the proposals after a reload' });
    assert.deepEqual((await ids()).sort(), [...afterRun].sort());
    await shoot(driver, 'yield-zh-light');
  });

  it('exports the audit CSV exactly as the server sends it', async () => {
    const { driver } = app;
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

    const { accessToken } = readSession(app.stage);
    const res = await fetch(`${API_BASE}/audit-logs/unified/export?limit=10000`, { headers: { Authorization: `Bearer ${accessToken}` } });
    assert.equal(res.status, 200);
    const server = Buffer.from(await res.arrayBuffer());
    assert.ok(server.length > 100, 'the server exported rows');
    assert.ok(Buffer.from(saved.bytes).equals(server), 'the saved file equals the server answer byte for byte');
    await shoot(driver, 'audit-zh-light');
  });

  it('filters and pages the audit trail as the server answers, newest first, times only', async () => {
    const { driver } = app;
    // Enough records for a second page: each switch of a campaign is recorded.
    for (let i = 0; i < 12; i += 1) {
      const res = await api(adminToken, 'PATCH', '/monetization/dsp/campaigns/cmp_loyalty', { status: i % 2 ? 'paused' : 'active' });
      assert.equal(res.status, 200, JSON.stringify(res.body));
    }
    const server = async (query) => (await api(adminToken, 'GET', `/audit-logs/unified?${query}`)).body;
    await go(driver, '/');
    await go(driver, '/audit-trail');
    const paging = () => driver.executeScript('const e = document.querySelector("[data-paging=pages] span"); return e ? e.textContent : "";');
    const records = () => driver.executeScript('return [...document.querySelectorAll("[data-record]")].map((e) => e.getAttribute("data-record").replace(/^audit-\\d+-/, ""));');
    const all = await server('limit=50');
    assert.ok(all.total > 50, `a second page exists (${all.total} records)`);
    await waitFor(async () => (await paging()) === `第 1–50 条，共 ${all.total} 条`, { what: 'the first page of every record' });
    assert.deepEqual(await records(), all.data.map((r) => r.id));

    // The timeline is in time order, newest first, and no time cell holds anything but a time.
    const times = await driver.executeScript('return [...document.querySelectorAll("[data-evidence]")].map((e) => e.getAttribute("data-at"));');
    const dated = times.filter((t) => t !== '').map((t) => Date.parse(t));
    assert.ok(dated.length > 8, 'most entries carry a time');
    assert.deepEqual(dated, [...dated].sort((a, b) => b - a));
    assert.ok(times.indexOf('') === -1 || times.slice(times.indexOf('')).every((t) => t === ''), 'undated entries come last');
    const cells = await driver.executeScript('return [...document.querySelectorAll("[data-record] [data-value-cell=time]")].map((e) => e.textContent.trim());');
    assert.equal(cells.length, 50);
    // "2026年12月5日 18:42": a local time in the UI language, never an id or a raw ISO stamp.
    for (const cell of cells) assert.match(cell, /^(--|\d{4}年\d{1,2}月\d{1,2}日\D*\d{1,2}:\d{2})$/, `a time cell reads ${cell}`);

    await press(driver, null, '下一页');
    const second = await server('limit=50&offset=50');
    await waitFor(async () => (await paging()) === `第 51–${50 + second.data.length} 条，共 ${all.total} 条`, { what: 'the second page' });
    assert.deepEqual(await records(), second.data.map((r) => r.id));

    await choose(driver, 'audit-source', 'enterprise');
    await choose(driver, 'audit-actor', 'usr_ops_admin');
    await choose(driver, 'audit-resource-type', 'mon_dsp_campaigns');
    await press(driver, null, '查询');
    const mine = await server('limit=50&actorUserId=usr_ops_admin&resourceType=mon_dsp_campaigns&source=enterprise');
    assert.ok(mine.total >= 12);
    await waitFor(async () => (await paging()) === `第 1–${mine.data.length} 条，共 ${mine.total} 条`, { what: 'the filtered first page' });
    assert.deepEqual(await records(), mine.data.map((r) => r.id));
    await shoot(driver, 'audit-filtered-zh-light');
  });

  it('launches a campaign for the advertiser the platform chose, switches its delivery and recharges that advertiser', async () => {
    const { driver } = app;
    await go(driver, '/campaigns');
    const fillPick = async () => {
      await press(driver, '[role=dialog]', '预览可投放状态');
      let pick = null;
      await waitFor(async () => (pick = await driver.executeScript(
        'const b = document.querySelector("[data-fill-preview]"); return b && !document.querySelector("[role=dialog] button[disabled]") ? b.textContent : null;')) !== null,
      { what: 'the fill preview' });
      return driver.executeScript('const e = document.querySelector("[data-fill-campaign]"); return e ? e.textContent : "";');
    };
    const closeDialog = async () => {
      await driver.findElement(By.css('[role=dialog]')).sendKeys(Key.ESCAPE);
      await dialogGone(driver);
    };
    await press(driver, null, '打开上线表单');
    await waitFor(async () => (await driver.findElements(By.css('[role=dialog] input[name="campaignName"]'))).length === 1, { what: 'the launch form' });
    // Without an advertiser nothing is sent.
    await press(driver, '[role=dialog]', '创建广告活动');
    await waitFor(async () => (await driver.executeScript('return document.querySelector("[role=dialog] [role=alert]")?.textContent ?? ""')) === '请选择广告主',
      { what: 'the request to choose an advertiser' });
    await choose(driver, 'advertiserId', 'ent_brightcart');
    await fill(driver, 'campaignName', 'E2E platform push');
    await fill(driver, 'bid', '9');
    await press(driver, '[role=dialog]', '创建广告活动');
    let campaignId = '';
    await waitFor(async () => /^cmp_/.test(campaignId = (await driver.executeScript('return document.querySelector("[data-current=campaignId]").textContent')).trim()),
      { what: 'the new campaign id' });
    const stored = async () => (await api(adminToken, 'GET', '/monetization/dsp/campaigns?limit=100')).body.find((c) => c.id === campaignId);
    assert.equal((await stored()).enterprise_id, 'ent_brightcart', 'the campaign is the chosen advertiser\'s');
    assert.equal((await stored()).status, 'draft');
    await fill(driver, 'adGroupName', 'E2E everyone');
    await press(driver, '[role=dialog]', '创建投放组');
    await waitFor(async () => /^adg_/.test((await driver.executeScript('return document.querySelector("[data-current=adGroupId]").textContent')).trim()),
      { what: 'the new ad group id' });
    await fill(driver, 'creativeId', 'crv_banner_spring');
    await fill(driver, 'landingUrl', 'https://brightcart.example/e2e-platform');
    await press(driver, '[role=dialog]', '创建广告');
    await waitFor(async () => (await driver.findElements(By.css('[data-list="ads"] [data-ad]'))).length === 1, { what: 'the new ad' });
    await fill(driver, 'adUnit', 'unit_1');
    assert.notEqual(await fillPick(), campaignId, 'a draft campaign never fills');
    await closeDialog();

    const status = () => driver.executeScript('const e = document.querySelector(`[data-campaign="${arguments[0]}"]`); return e && e.getAttribute("data-campaign-status");', campaignId);
    // Delivery on, then off: the page and the server follow the button, and only an active campaign fills.
    for (const step of [
      { button: '启用投放', status: 'active', fills: true, why: 'the active campaign with the highest bid fills' },
      { button: '暂停投放', status: 'paused', fills: false, why: 'a paused campaign stops filling' },
    ]) {
      await press(driver, `[data-campaign="${campaignId}"]`, step.button);
      await waitFor(async () => (await status()) === step.status, { what: `the campaign to show ${step.status}` });
      assert.equal((await stored()).status, step.status);
      await press(driver, null, '打开上线表单');
      if (step.fills) assert.equal(await fillPick(), campaignId, step.why);
      else assert.notEqual(await fillPick(), campaignId, step.why);
      await closeDialog();
    }
    await shoot(driver, 'campaigns-platform-zh-light');

    // A recharge for the other advertiser lands in its wallet, not in BrightCart's.
    const wallets = async () => (await api(adminToken, 'GET', '/monetization/dsp/balances?limit=100')).body;
    const brightBefore = (await wallets()).find((w) => w.enterprise_id === 'ent_brightcart' && w.currency === 'USD');
    await go(driver, '/prepay');
    await press(driver, null, '充值');
    await waitFor(async () => (await driver.findElements(By.css('[role=dialog] input[name="recharge-amount"]'))).length === 1, { what: 'the recharge form' });
    await choose(driver, 'recharge-advertiser', 'ent_sunpeak');
    await fill(driver, 'recharge-amount', '12.5');
    await press(driver, '[role=dialog]', '充值');
    await dialogGone(driver);
    const sunpeak = '[data-wallet-owner="ent_sunpeak"][data-wallet="USD"] [data-wallet-available]';
    await waitFor(async () => (await driver.findElements(By.css(sunpeak))).length === 1, { what: 'the new Sunpeak wallet' });
    const after = await wallets();
    assert.equal(after.find((w) => w.enterprise_id === 'ent_sunpeak' && w.currency === 'USD').available_amount, '12.500000');
    assert.deepEqual(after.find((w) => w.enterprise_id === 'ent_brightcart' && w.currency === 'USD'), brightBefore);
    await shoot(driver, 'prepay-platform-zh-light');
  });

  it('draws the copilot board', async () => {
    const { driver } = app;
    await go(driver, '/ai-copilot');
    await waitFor(async () => (await driver.findElements(By.css('[data-skill]'))).length === 5, { what: 'the five skills' });
    await shoot(driver, 'ai-copilot-zh-light');
    if (SCREENS) fs.mkdirSync(SCREENS, { recursive: true });
  });
});

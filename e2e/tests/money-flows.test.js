// The money pages in the real program against the stand-in server: what an agent and a merchant may
// see, a withdrawal walked from request to payment by two users, a refused transition, and the
// advertiser's launch flow with a recharge.
import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';
import { By } from 'selenium-webdriver';

import { waitFor } from '../lib/harness.js';
import {
  ACCOUNTS,
  exists,
  logoutThroughMenu,
  platformLogin,
  text,
} from '../lib/auth-helpers.js';
import { useRealProgram, go, api, signInFresh } from '../lib/real-program.js';

async function waitForSelector(driver, selector, what, timeout = 60000) {
  await waitFor(() => exists(driver, selector), { timeout, what: what ?? selector });
}

// Clicks the button whose visible text is exactly `label` inside `scope` (a CSS selector).
async function clickButton(driver, label, scope = 'body') {
  const xpath = `//button[normalize-space(.)=${JSON.stringify(label)}]`;
  await waitFor(async () => {
    const root = await driver.findElement(By.css(scope));
    const buttons = await root.findElements(By.xpath(`.${xpath}`));
    for (const button of buttons) {
      if ((await button.isDisplayed()) && (await button.isEnabled())) {
        await button.click();
        return true;
      }
    }
    return false;
  }, { timeout: 30000, what: `the button "${label}" in ${scope}` });
}

async function typeInto(driver, name, value) {
  const field = await driver.findElement(By.css(`input[name="${name}"]`));
  await field.clear();
  await driver.executeScript(
    // A controlled field keeps its value through clear() when React re-renders; select it instead.
    'arguments[0].select();',
    field,
  );
  await field.sendKeys(value);
  await waitFor(async () => (await field.getAttribute('value')) === value, { what: `the field ${name} to hold ${value}` });
}

async function alertText(driver) {
  return driver.executeScript(
    'return [...document.querySelectorAll("[role=alert]")].map((e) => e.textContent).join("\\n")');
}

async function statusText(driver) {
  return driver.executeScript(
    'return [...document.querySelectorAll("[role=status]")].map((e) => e.textContent).join("\\n")');
}

// The finance cards' money text: en-US grouping, two digits, "$" for USD.
const usd = (n) => `$${Number(n).toLocaleString('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;

// The server's own total of report metrics over the days a downline answer covers.
async function reportTotals(token, dateRange, metrics) {
  const answer = await api(token, 'POST', '/monetization/reports/query',
    { groupByList: [], metrics, dateRange, revenueBasis: 'estimated', limit: 1 });
  assert.equal(answer.status, 200, JSON.stringify(answer.body));
  return answer.body.rows[0] ?? {};
}

// The USD wallet's available amount as the server sent it (the page shows it formatted).
async function walletAvailable(driver) {
  return driver.executeScript('return document.querySelector(\'[data-wallet="USD"] [data-wallet-available]\').getAttribute("data-wallet-available")');
}

// Opens the action menu of a withdrawal's row and picks the action with this key.
// Both row actions of the menu ask first, in a dialog. On a loaded machine a click can land while the
// menu is still opening and be lost, so the menu is opened and the action chosen until the dialog shows.
async function chooseRowAction(driver, row, action) {
  const item = `[role=menu] [data-key="${action}"]`;
  await waitFor(async () => {
    // (The open menu sits in a popover that is itself a dialog: done once the menu has gone.)
    if (!(await exists(driver, '[role=menu]')) && (await exists(driver, '[role=alertdialog], [role=dialog]'))) return true;
    if (await exists(driver, item)) await driver.findElement(By.css(item)).click();
    else await driver.findElement(By.css(`${row} button[aria-label="更多提现操作"]`)).click();
    return false;
  }, { what: `the dialog of the row action ${action}`, interval: 1000, timeout: 60000 });
}

// Signs the account in from whatever the test before left behind, and opens the page at `path`.
async function openAs(driver, account, path) {
  await signInFresh(driver, account);
  await go(driver, path);
}

async function rowStatus(driver, id) {
  return driver.executeScript(
    'const e = document.querySelector(`[data-withdrawal="${arguments[0]}"] [data-withdrawal-status]`);' +
      ' return e ? e.getAttribute("data-withdrawal-status") : null;', id);
}

async function auditCount(id, action) {
  const token = (await platformLogin(ACCOUNTS.platform)).access_token;
  const audit = await api(token, 'GET', '/audit-logs/unified?limit=200');
  return (audit.body?.data ?? []).filter((e) => JSON.stringify(e).includes(id) && JSON.stringify(e).includes(action)).length;
}

describe('money pages', () => {
  const app = useRealProgram();
  let tokens;
  before(async () => {
    tokens = {
      platform: (await platformLogin(ACCOUNTS.platform)).access_token,
      agent: (await platformLogin(ACCOUNTS.agent)).access_token,
      merchant: (await platformLogin(ACCOUNTS.merchant)).access_token,
    };
  });

  it('an agent sees only its subtree and never the platform margin; the platform sees both, each sale once', async () => {
    const { driver } = app;
    const agentAnswer = (await api(tokens.agent, 'GET', '/monetization/downline')).body;
    const agentRows = agentAnswer.rows;
    const names = new Map(agentRows.map((r) => [r.payee_name, r.payee_enterprise_id]));
    assert.ok(names.size > 0, 'the seeded agent has a downline');
    // Its subordinates are the parties it pays through, never itself.
    const subordinates = new Set(agentRows.map((r) => r.payee_enterprise_id).filter((id) => id !== agentAnswer.enterpriseId));

    const card = async () => {
      await waitForSelector(driver, '[data-revenue-share]', 'the revenue share card');
      return driver.executeScript(`
        const card = document.querySelector('[data-revenue-share]');
        return { text: card.innerText, tiers: [...card.querySelectorAll('[data-share-party]')].map((e) => e.textContent) };`);
    };

    await openAs(driver, ACCOUNTS.agent, '/downline');
    const agent = await card();
    assert.ok(agent.tiers.length > 0);
    // Tiers name parties, once each, and only the agent's own.
    assert.equal(new Set(agent.tiers).size, agent.tiers.length, `one tier per party: ${agent.tiers}`);
    for (const tier of agent.tiers) assert.ok(names.has(tier), `${tier} is a party of the agent's answer`);
    assert.ok(!agent.tiers.some((t) => /^ent_/.test(t)), `no raw ids: ${agent.tiers}`);
    assert.doesNotMatch(agent.text, /平台佣金|Platform commission|总额|Gross/);
    assert.match(agent.text, /净额|Net/);

    await go(driver, '/agent-relations');
    await waitFor(async () => ((await text(driver, '[data-testid="metric-strip"]')) ?? '').includes('可查看下级'),
      { what: 'the relation figures' });
    const relations = await text(driver, '[data-testid="metric-strip"]');
    assert.match(relations, new RegExp(`可查看下级\\D*${subordinates.size}\\D`), `${relations} counts ${subordinates.size}`);

    await go(driver, '/commission-rules');
    await waitFor(async () => ((await text(driver, '[data-testid="metric-strip"]')) ?? '').includes('不显示'),
      { what: 'the commission figures' });
    const strip = await text(driver, '[data-testid="metric-strip"]');
    // Gross and the platform's margin show as "not shown", never as figures.
    assert.match(strip, /总收入不显示/);
    assert.match(strip, /平台留存\D*不显示/);
    await logoutThroughMenu(driver);

    // The platform's gross and commission for the downline's days are the report's own totals for them.
    const platformAnswer = (await api(tokens.platform, 'GET', '/monetization/downline')).body;
    const totals = await reportTotals(tokens.platform, platformAnswer.query.dateRange, ['gross_revenue', 'platform_margin']);
    await openAs(driver, ACCOUNTS.platform, '/downline');
    const lineOf = (label) => driver.executeScript(`
      const line = [...document.querySelectorAll('[data-revenue-share] div')].find((d) => d.children.length === 2 && d.children[0].textContent.trim() === arguments[0]);
      return line ? line.children[1].textContent : null;`, label);
    await card();
    const gross = await waitFor(async () => (await lineOf('Gross')) ?? (await lineOf('总额')), { what: 'the gross line' });
    const commission = (await lineOf('Platform commission')) ?? (await lineOf('平台佣金'));
    assert.equal(gross, usd(totals.gross_revenue), `gross on the card vs the server's ${totals.gross_revenue}`);
    assert.equal(commission, usd(totals.platform_margin), `commission vs the server's ${totals.platform_margin}`);
    await logoutThroughMenu(driver);
  });

  it("a merchant's statement holds only its own amounts", async () => {
    const { driver } = app;
    const own = (await api(tokens.merchant, 'GET', '/monetization/downline')).body.rows;
    assert.ok(own.length > 0 && own.every((r) => r.payee_enterprise_id === 'ent_lumen'));
    const net = own.reduce((sum, r) => sum + Number(r.amount_local ?? r.own_override_amount ?? 0), 0);
    const expected = `$${net.toLocaleString('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;

    await openAs(driver, ACCOUNTS.merchant, '/settlements');
    await waitForSelector(driver, '[data-statement-total]', 'the settlement statement');
    assert.equal((await text(driver, '[data-statement-total]')).trim(), expected);
    const statement = await text(driver, '[data-settlement-statement]');
    assert.doesNotMatch(statement, /ent_pixel|ent_bluewave|ent_northstar/);
    // Its own lines, named, and how many of them there are (not only the total).
    const lines = await driver.executeScript(
      'return [...document.querySelectorAll("[data-statement-line]")].map((e) => e.textContent)');
    assert.equal(lines.length, Math.min(8, own.length), `lines ${JSON.stringify(lines)}`);
    assert.ok(lines[0].includes(`${own[0].payee_name} · ${own[0].network}`), `${lines[0]} names ${own[0].payee_name}`);
    if (own.length > 8) assert.match(await text(driver, '[data-statement-count]'), new RegExp(`共 ${own.length} 条`));

    // Reconcile: the estimate beside what was settled, per ad source, rates in percent.
    await go(driver, '/reconcile');
    await waitForSelector(driver, '[data-report-table] td', 'the reconcile table');
    const columns = await driver.executeScript('return [...document.querySelectorAll("[data-report-table] th")].map((th) => th.getAttribute("data-column"))');
    assert.deepEqual(columns, ['network', 'fee_received', 'fee_received_real', 'rate_real']);
    const rates = await driver.executeScript(
      'const i = [...document.querySelectorAll("[data-report-table] th")].findIndex((th) => th.getAttribute("data-column") === "rate_real");' +
      ' return [...document.querySelectorAll("[data-report-table] tbody tr")].map((tr) => tr.children[i].textContent);');
    assert.ok(rates.length > 0 && rates.every((r) => /^\d+\.\d\d%$/.test(r)), `rates ${JSON.stringify(rates)}`);
    await logoutThroughMenu(driver);
  });

  it('walks a withdrawal from request to payment with two users; a second pay click sends nothing', async () => {
    const { driver } = app;
    await openAs(driver, ACCOUNTS.merchant, '/withdrawal');
    await waitForSelector(driver, '[data-withdrawal]', 'the withdrawal list');
    await clickButton(driver, '申请提现');
    await waitForSelector(driver, '[role=dialog] input[name="amount"]', 'the request form');
    await typeInto(driver, 'amount', '12.345678');
    const note = await driver.findElement(By.css('[role=dialog] textarea[name="note"]'));
    await note.sendKeys('e2e payout note');
    await waitFor(async () => (await note.getAttribute('value')) === 'e2e payout note', { what: 'the typed note' });
    // In Chinese the form's "Request withdrawal" reads 申请提现 too; it is the one inside the dialog.
    await clickButton(driver, '申请提现', '[role=dialog]');
    await waitFor(async () => !(await exists(driver, '[role=dialog]')), { what: 'the request dialog to close' });
    const mine = await api(tokens.merchant, 'GET', '/monetization/withdrawals?limit=20');
    const created = mine.body.find((w) => w.amount === '12.345678' && w.status === 'requested');
    assert.ok(created, `the request reached the server: ${JSON.stringify(mine.body)}`);
    assert.equal(created.note, 'e2e payout note', 'the typed note reached the server');
    await waitFor(async () => (await rowStatus(driver, created.id)) === 'requested', { what: 'the new row' });
    await logoutThroughMenu(driver);

    await openAs(driver, ACCOUNTS.platform, '/withdrawal');
    await waitForSelector(driver, `[data-withdrawal="${created.id}"]`, 'the request in the payout queue');
    // The platform holds no balance of its own here and is offered no request the server refuses.
    const strip = await text(driver, '[data-testid="metric-strip"]');
    assert.doesNotMatch(strip, /可提现/);
    assert.equal(await driver.executeScript(
      'return [...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "申请提现")'), false);

    // Without the payout settings the approval sends nothing, says what is missing and asks for them.
    const row = `[data-withdrawal="${created.id}"]`;
    const approvalsBefore = await auditCount(created.id, 'withdrawal.approval_create');
    await clickButton(driver, '创建审批', row);
    await waitForSelector(driver, '[role=dialog] input[name="submitterEmployeeId"]', 'the settings asked for');
    assert.match(await alertText(driver), /提交人、审批人/);
    await typeInto(driver, 'submitterEmployeeId', 'emp_ops_1');
    await typeInto(driver, 'approverEmployeeId', 'emp_fin_2');
    await typeInto(driver, 'connectedAccountId', 'acct_e2e');
    await driver.findElement(By.css('[role=dialog]')).sendKeys('\uE00C'); // Escape closes and keeps the values
    await waitFor(async () => !(await exists(driver, '[role=dialog]')), { what: 'the settings dialog to close' });
    assert.equal(await auditCount(created.id, 'withdrawal.approval_create'), approvalsBefore, 'nothing was sent');

    // Kept across visits: away and back, the approval goes out with them.
    await go(driver, '/');
    await go(driver, '/withdrawal');
    await waitForSelector(driver, row, 'the request after coming back');
    await clickButton(driver, '创建审批', row);
    await waitFor(async () => (await statusText(driver)).includes('已保存'), { what: 'the approval to be saved' });
    await chooseRowAction(driver, row, '通过');
    // Approving asks first, with the amount to its last digit.
    await waitForSelector(driver, '[data-confirm-facts]', 'the approval confirmation');
    assert.equal((await text(driver, '[data-confirm-amount]')).trim(), '12.345678 USD');
    await clickButton(driver, '确认通过', '[role=alertdialog]');
    await waitFor(async () => (await rowStatus(driver, created.id)) === 'approved', { what: 'the approval' });

    await clickButton(driver, '付款', row);
    await waitForSelector(driver, '[data-confirm-facts]', 'the payment confirmation');
    assert.equal((await text(driver, '[data-confirm-amount]')).trim(), '12.345678 USD');
    assert.equal((await text(driver, '[data-confirm-payee]')).trim(), created.payeeName);
    // Two clicks in one go: the second finds the payment running and sends nothing.
    await driver.executeScript(`
      const confirm = [...document.querySelectorAll('[role=alertdialog] button')].find((b) => b.textContent.trim() === '确认付款');
      confirm.click(); confirm.click();`);
    await waitFor(async () => (await rowStatus(driver, created.id)) === 'paid', { what: 'the payment' });
    assert.equal(await alertText(driver), '', 'no refusal of a second payment');
    assert.ok((await text(driver, row)).includes('已完成'));

    const audit = await api(tokens.platform, 'GET', '/audit-logs/unified?limit=200');
    const entries = audit.body?.data ?? [];
    const pays = entries.filter((e) => JSON.stringify(e).includes(created.id) && JSON.stringify(e).includes('withdrawal.pay'));
    assert.equal(pays.length, 1, `one payment in the audit trail: ${JSON.stringify(pays)}`);
    const after = (await api(tokens.merchant, 'GET', '/monetization/withdrawals?limit=20')).body.find((w) => w.id === created.id);
    assert.equal(after.status, 'paid');
    assert.match(after.payRef, /acct_e2e/);
  });

  it('a rejection carries the reason typed in its confirmation', async () => {
    const { driver } = app;
    await openAs(driver, ACCOUNTS.platform, '/withdrawal');
    const row = '[data-withdrawal="wd_1001"]';
    await waitForSelector(driver, row);
    await chooseRowAction(driver, row, '拒绝');
    await waitForSelector(driver, '[role=dialog] input[name="reason"]', 'the reason field');
    assert.equal((await text(driver, '[data-confirm-amount]')).trim(), '1,500.00 USD');
    await typeInto(driver, 'reason', 'bank details missing');
    await clickButton(driver, '确认拒绝', '[role=dialog]');
    await waitFor(async () => (await rowStatus(driver, 'wd_1001')) === 'rejected', { what: 'the rejection' });
    const after = (await api(tokens.platform, 'GET', '/monetization/withdrawals?limit=50')).body.find((w) => w.id === 'wd_1001');
    assert.equal(after.decisionReason, 'bank details missing');
    await logoutThroughMenu(driver);
  });

  it("shows the server's message when it refuses a transition", async () => {
    const { driver } = app;
    await openAs(driver, ACCOUNTS.platform, '/withdrawal');
    await waitForSelector(driver, '[data-withdrawal="wd_1002"]');
    assert.equal(await rowStatus(driver, 'wd_1002'), 'requested');
    // Someone else approves it meanwhile; this page still shows it as requested.
    const other = await api(tokens.platform, 'POST', '/monetization/withdrawals/wd_1002/decision', { status: 'approved' });
    assert.equal(other.status, 200);
    await chooseRowAction(driver, '[data-withdrawal="wd_1002"]', '通过');
    await clickButton(driver, '确认通过', '[role=alertdialog]');
    // The server's refusal in the screen's language: "已通过的提现申请不能改为已通过".
    await waitFor(async () => /已通过的提现申请不能改为已通过/.test(await alertText(driver)), { what: 'the refusal' });
    assert.equal(await rowStatus(driver, 'wd_1002'), 'requested', 'a refused action does not reload the list');
    // The confirmation stays open with the refusal; closing it leaves the page as it was.
    await clickButton(driver, '取消', '[role=alertdialog]');
    await waitFor(async () => !(await exists(driver, '[role=alertdialog]')), { what: 'the confirmation to close' });
    await logoutThroughMenu(driver);
  });

  it('an advertiser launches a campaign with an ad group, an ad and a reviewed creative, then recharges', async () => {
    const { driver } = app;
    await openAs(driver, ACCOUNTS.advertiser, '/creatives');
    await clickButton(driver, '打开素材表单');
    await waitForSelector(driver, '[role=dialog] input[name="creative-ref"]');
    await typeInto(driver, 'creative-ref', 'cdn://brightcart/e2e-300x250.png');
    await clickButton(driver, '创建素材', '[role=dialog]');
    await waitFor(async () => !(await exists(driver, '[role=dialog]')), { what: 'the creative dialog to close' });
    const creatives = (await api((await platformLogin(ACCOUNTS.advertiser)).access_token, 'GET', '/monetization/dsp/creatives?limit=50')).body;
    const creative = creatives.find((c) => c.material_ref === 'cdn://brightcart/e2e-300x250.png');
    assert.ok(creative, 'the creative reached the server');
    assert.equal(creative.audit_status, 'draft');
    await waitForSelector(driver, `[data-creative="${creative.id}"]`);
    await clickButton(driver, '提交审核', `[data-creative="${creative.id}"]`);
    await waitFor(async () => (await statusText(driver)).includes('已提交审核'), { what: 'the review submission' });
    await waitFor(() => exists(driver, `[data-creative="${creative.id}"] [data-review-status="pending"]`),
      { what: 'the creative to show pending' });

    await go(driver, '/campaigns');
    await clickButton(driver, '打开上线表单');
    await waitForSelector(driver, '[role=dialog] input[name="campaignName"]');
    await typeInto(driver, 'campaignName', 'E2E Launch');
    await clickButton(driver, '创建广告活动', '[role=dialog]');
    await waitFor(async () => /^cmp_/.test((await text(driver, '[data-current="campaignId"]')).trim()), { what: 'the campaign id' });
    await typeInto(driver, 'adGroupName', 'E2E group');
    await clickButton(driver, '创建投放组', '[role=dialog]');
    await waitFor(async () => /^adg_/.test((await text(driver, '[data-current="adGroupId"]')).trim()), { what: 'the ad group id' });
    await typeInto(driver, 'creativeId', creative.id);
    await typeInto(driver, 'landingUrl', 'https://brightcart.example/e2e');
    await clickButton(driver, '创建广告', '[role=dialog]');
    await waitFor(async () => (await exists(driver, '[data-list="ads"] [data-ad]')), { what: 'the new ad in the list' });
    const adGroupId = (await text(driver, '[data-current="adGroupId"]')).trim();
    assert.ok(await exists(driver, `[data-ad-group="${adGroupId}"]`), 'the ad group is listed under its campaign');
    assert.equal(await alertText(driver), '');

    await go(driver, '/prepay');
    await waitForSelector(driver, '[data-wallet="USD"] [data-wallet-available]', 'the USD wallet');
    const before = Number(await walletAvailable(driver));
    await clickButton(driver, '充值');
    await waitForSelector(driver, '[role=dialog] input[name="recharge-amount"]');
    await typeInto(driver, 'recharge-amount', '250.5');
    await clickButton(driver, '充值', '[role=dialog]');
    await waitFor(async () => !(await exists(driver, '[role=dialog]')), { what: 'the recharge dialog to close' });
    await waitFor(async () => Number(await walletAvailable(driver)) === before + 250.5,
      { what: 'the balance to grow by the recharge' });
    // Loaded again from the server, the balance stays changed.
    await driver.findElement(By.css('button[aria-label="刷新预充值余额"]')).click();
    await waitFor(async () => Number(await walletAvailable(driver)) === before + 250.5,
      { what: 'the reloaded balance' });
    await logoutThroughMenu(driver);
  });
});

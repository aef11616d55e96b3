// The home page and the revenue report in the real program against the stand-in server: the figures
// every role view reads, the report's basis switch, a saved view, the CSV export read back from the
// download directory, and a failing load that the panel's refresh recovers from.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { before, describe, it } from 'node:test';
import { By } from 'selenium-webdriver';

import { waitFor } from '../lib/harness.js';
import {
  ACCOUNTS,
  exists,
  logoutThroughMenu,
  platformLogin,
  roleView,
  text,
  waitForConsole,
} from '../lib/auth-helpers.js';
import { useRealProgram, go, apiOk, signInFresh } from '../lib/real-program.js';

const run = promisify(execFile);

// ---- the server's own answers ----

const rowsOf = (answer) => (Array.isArray(answer) ? answer : answer.items ?? answer.data ?? answer.rows ?? []);
const num = (value) => (Number.isFinite(Number(value)) ? Number(value) : 0);
const first = (record, ...keys) => keys.map((k) => record?.[k]).find((v) => v !== undefined && v !== null);

// The console's window: the last `days` UTC days, today included (the server counts both ends).
function lastDays(days = 30, now = new Date()) {
  const from = new Date(now.getTime() - (days - 1) * 86_400_000);
  return { from: from.toISOString().slice(0, 10), to: now.toISOString().slice(0, 10) };
}

// Amounts as the page writes them: two fraction digits in the UI language's form (never the system
// locale's, which under "C" has no digit grouping), "$" for USD, else the code and a blank.
const LANGUAGE_KEY = 'orvane_monetization_lang';
let pageDriver = null;
async function localeText(amount) {
  return pageDriver.executeScript(
    'return Number(arguments[0]).toLocaleString(localStorage.getItem(arguments[1]) === "en-US" ? "en-US" : "zh-CN", ' +
    '{ minimumFractionDigits: 2, maximumFractionDigits: 2 })', num(amount), LANGUAGE_KEY);
}
const money = async (amount, currency = 'USD') => {
  const text = await localeText(amount);
  return currency === 'USD' ? `$${text}` : `${currency} ${text}`;
};
const ratio = (part, whole) => (whole <= 0 ? '0.0%' : `${((part / whole) * 100).toFixed(1)}%`);

// The server's own figures for the home page's period: its ungrouped query (one row over every day and
// ad source), and the rows of a grouping counted at the server's largest page.
const PERIOD_METRICS = ['gross_revenue', 'fee_received', 'platform_margin', 'agent_override',
  'quantity_request', 'quantity_fill'];
async function periodTotals(token, metrics = PERIOD_METRICS) {
  const { rows } = await apiOk(token, 'POST', '/monetization/reports/query',
    { groupByList: [], metrics, dateRange: lastDays(), revenueBasis: 'estimated', limit: 1 });
  return rows[0] ?? {};
}
async function groupCount(token, groupByList) {
  const { rows } = await apiOk(token, 'POST', '/monetization/reports/query',
    { groupByList, metrics: ['fee_received'], dateRange: lastDays(), revenueBasis: 'estimated', limit: 1000 });
  return rows.length;
}

// Per view: KPI cards and what they must read, worked out from the server's answers. Before the
// totals came from the server, the platform's gross was the sum of a 20-row top list and the agent's
// merchants were its networks (6 for 2 merchants) with a commission of $0.00.
const DASHBOARD_CASES = [
  {
    view: 'platform',
    role: 'Platform cockpit',
    expected: async (token) => {
      const totals = await periodTotals(token);
      return {
        'Gross revenue': await money(totals.gross_revenue),
        'Platform margin': await money(totals.platform_margin),
        'Fill rate': ratio(num(totals.quantity_fill), num(totals.quantity_request)),
      };
    },
  },
  {
    view: 'agent',
    role: 'Agent cockpit',
    expected: async (token) => {
      const totals = await periodTotals(token);
      const balance = rowsOf(await apiOk(token, 'GET', '/monetization/withdrawals/balances?limit=10'))[0];
      const currency = balance?.currency ?? 'USD';
      return {
        'Downline net': await money(totals.fee_received, currency),
        'Agent commission': await money(totals.agent_override, currency),
        'Active merchants': String(await groupCount(token, ['downstream_merchant'])),
        'Pending exposure': await money(first(balance, 'pendingAmount', 'pending_amount'), currency),
      };
    },
  },
  {
    view: 'merchant',
    role: 'Merchant cockpit',
    expected: async (token) => {
      const totals = await periodTotals(token);
      const balance = rowsOf(await apiOk(token, 'GET', '/monetization/withdrawals/balances?limit=10'))[0];
      return {
        'Net revenue': await money(totals.fee_received, balance?.currency ?? 'USD'),
        'Available balance': await money(first(balance, 'availableAmount', 'available_amount'), balance?.currency ?? 'USD'),
      };
    },
  },
  {
    view: 'advertiser',
    role: 'Advertiser cockpit',
    expected: async (token) => {
      const wallet = rowsOf(await apiOk(token, 'GET', '/monetization/dsp/balances?limit=10'))[0];
      const campaigns = rowsOf(await apiOk(token, 'GET', '/monetization/dsp/campaigns?limit=20'));
      const currency = wallet?.currency ?? 'USD';
      // What was paid in the header's window, and per thousand impressions: the campaigns' own spend
      // counts from their start (38 days for the seeded one), and the advertiser has no publisher net.
      const delivery = await periodTotals(token, ['spend', 'quantity_show']);
      return {
        Spend: await money(delivery.spend, currency),
        'Avg eCPM': await money(num(delivery.spend) / num(delivery.quantity_show) * 1000, currency),
        'Prepaid balance': await money(first(wallet, 'availableAmount', 'available_amount'), currency),
        'Active campaigns': String(campaigns.filter((c) => c.status === 'active').length),
      };
    },
  },
];

// ---- the page ----

// The account's console, reloaded: signs in afresh only when another view is showing (sign-in itself
// is covered by the sign-in tests; a reload is enough to load what the server holds now).
async function signedInAs(driver, account, view) {
  if ((await roleView(driver)) !== view) return signInFresh(driver, account);
  await driver.navigate().refresh();
  await waitForConsole(driver);
}

async function kpiValues(driver) {
  return driver.executeScript(`
    const out = {};
    for (const card of document.querySelectorAll('[data-kpi]')) {
      out[card.getAttribute('data-kpi')] = card.querySelector('[translate="no"]')?.textContent ?? null;
    }
    return out;`);
}

async function buttonByText(driver, label, scope = 'body') {
  return waitFor(async () => {
    const found = await driver.executeScript(`
      const [scope, label] = arguments;
      const root = document.querySelector(scope);
      return root ? [...root.querySelectorAll('button')].find((b) => b.textContent.trim() === label && !b.disabled) ?? null : null;`,
    scope, label);
    return found;
  }, { what: `the button "${label}" in ${scope}`, timeout: 60000 });
}

// Presses a button; one still sliding in (or covered for a moment) is brought into view and clicked there.
async function pressText(driver, label, scope) {
  const button = await buttonByText(driver, label, scope);
  try {
    await button.click();
  } catch (e) {
    if (!/NotInteractable|ClickIntercepted/.test(e.name)) throw e;
    await driver.executeScript('arguments[0].scrollIntoView({ block: "center" }); arguments[0].click();', button);
  }
}

async function reportColumns(driver) {
  return driver.executeScript('return [...document.querySelectorAll("[data-report-table] th")].map((th) => th.getAttribute("data-column"))');
}

async function waitForReport(driver, what = 'the report table') {
  // The loaded view has its actions: the export button is enabled only then.
  await waitFor(async () => (await exists(driver, '[data-report-table]')) &&
    driver.executeScript('return [...document.querySelectorAll("[data-report-view] button")].some((b) => b.textContent.trim() === "导出" && !b.disabled)'),
  { timeout: 60000, what });
}

async function tileValue(driver, label) {
  return driver.executeScript('const t = document.querySelector(`[data-tile="${arguments[0]}"]`); return t ? t.innerText : null;', label);
}

async function headerLine(driver) {
  return driver.executeScript('return document.querySelector("[data-report-header-line]")?.textContent ?? null');
}

// A CSV reader for the export: quoted cells with doubled quotes, "," between cells, "\n" between lines.
function parseCsv(text) {
  const lines = [];
  let cells = [];
  let cell = '';
  let quoted = false;
  for (let i = 0; i < text.length; i += 1) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { cell += '"'; i += 1; } else if (c === '"') quoted = false; else cell += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') { cells.push(cell); cell = ''; } else if (c === '\n') { cells.push(cell); lines.push(cells); cells = []; cell = ''; } else cell += c;
  }
  cells.push(cell);
  lines.push(cells);
  return lines;
}

// Tenant-named data that a spreadsheet would run, and a clawback day: a network whose name starts
// with "=" and a negative net figure on one day, written into the server's database as a fixture.
const FORMULA_NETWORK = '=HYPERLINK("http://evil.example/x","open")';
const SUMS = `SUM(requests), SUM(fills), SUM(impressions), SUM(clicks), SUM(gross_micros), SUM(fee_micros),
  SUM(fee_real_micros), SUM(margin_micros), SUM(agent_micros)`;
async function plantHostileRow(dataDir, date) {
  const group = `date = '${date}' AND network = '${FORMULA_NETWORK.replace(/'/g, "''")}'`;
  const sql = [
    `UPDATE report_rows SET network = '${FORMULA_NETWORK.replace(/'/g, "''")}' WHERE network = 'pangle' AND date = '${date}';`,
    `UPDATE report_rows SET gross_micros = 0, fee_micros = 0, fee_real_micros = 0, margin_micros = 0, agent_micros = 0,
       requests = 0, fills = 0, impressions = 0, clicks = 0 WHERE ${group};`,
    `UPDATE report_rows SET gross_micros = -15000000, fee_micros = -12340000, fee_real_micros = -12340000,
       requests = 2000, fills = 1500, impressions = 1000 WHERE rowid = (SELECT MIN(rowid) FROM report_rows WHERE ${group});`,
    `SELECT changes();`,
    // The server keeps per-day sums beside the rows (what reports read): they follow the edited day.
    `DELETE FROM report_daily WHERE date = '${date}'; DELETE FROM report_daily_network WHERE date = '${date}';`,
    `INSERT INTO report_daily SELECT date, network, merchant_id, ${SUMS} FROM report_rows WHERE date = '${date}'
       GROUP BY date, network, merchant_id;`,
    `INSERT INTO report_daily_network SELECT date, network, ${SUMS} FROM report_daily WHERE date = '${date}'
       GROUP BY date, network;`,
  ].join('\n');
  const { stdout } = await run('sqlite3', ['-cmd', '.timeout 10000', path.join(dataDir, 'sandbox.db'), sql]);
  assert.equal(stdout.trim(), '1', 'one row carries the clawback');
}

function downloadDir(stage) {
  return path.join(stage.dirs.home, 'Downloads');
}

describe('console home page and revenue report', () => {
  const app = useRealProgram({
    beforeProgram: () => {
      // The download directory as the desktop names it (xdg-user-dirs), so the export lands there.
      fs.mkdirSync(downloadDir(app.stage), { recursive: true });
      fs.writeFileSync(path.join(app.stage.dirs.config, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
    },
  });
  before(() => {
    pageDriver = app.driver;
  });

  for (const { view, role, expected } of DASHBOARD_CASES) {
    it(`shows the ${view} view the figures the server answers`, async () => {
      const { driver } = app;
      await signInFresh(driver, ACCOUNTS[view]);
      await go(driver, '/');
      const { access_token: token } = await platformLogin(ACCOUNTS[view]);
      const wanted = await expected(token);
      await waitFor(() => exists(driver, `[data-dashboard-role="${role}"]`), { timeout: 60000, what: `the ${role}` });
      let seen = {};
      await waitFor(async () => {
        seen = await kpiValues(driver);
        return Object.entries(wanted).every(([label, value]) => seen[label] === value);
      }, { timeout: 60000, what: `the KPIs ${JSON.stringify(wanted)}` }).catch((e) => {
        throw new Error(`${e.message}; the cards read ${JSON.stringify(seen)}`);
      });
      // Seven cards, none of them left at the preview's zero for the revenue views.
      assert.equal(Object.keys(seen).length, 7, JSON.stringify(seen));
      assert.ok(Object.values(wanted).some((v) => !/^\$?0(\.00)?$/.test(v)), `seeded figures are not all zero: ${JSON.stringify(wanted)}`);
      if (view === 'agent') {
        assert.equal(wanted['Active merchants'], '2', 'the seeded agent has two merchants');
        assert.notEqual(wanted['Agent commission'], await money(0), 'the agent earns an override');
      }
      await logoutThroughMenu(driver);
    });
  }

  it('loads the report, switches the basis, saves and applies a view', async () => {
    const { driver } = app;
    await signInFresh(driver, ACCOUNTS.platform);
    const { access_token: token } = await platformLogin(ACCOUNTS.platform);
    await go(driver, '/report');
    await waitForReport(driver);
    assert.deepEqual(await reportColumns(driver), [
      'date', 'network', 'gross_revenue', 'gross_revenue_prev', 'gross_revenue_delta_rate',
      'fee_received', 'fee_received_prev', 'fee_received_delta_rate', 'cpm', 'cpm_prev', 'cpm_delta_rate',
    ]);
    assert.match(await headerLine(driver), / · 预估 · /);

    // The total is the server's for the whole period the header names, and the table says how many
    // rows it holds: all of the period's, drawn as they scroll into view (the tile once summed the first
    // 50 rows: 31,719.72 of 118,366.06).
    const periodTotal = async (basis) => (await apiOk(token, 'POST', '/monetization/reports/query', {
      groupByList: [], metrics: ['gross_revenue'], dateRange: lastDays(), revenueBasis: basis, limit: 1,
    })).rows[0].gross_revenue;
    const allRows = (await apiOk(token, 'POST', '/monetization/reports/query', {
      groupByList: ['date', 'network'], metrics: ['gross_revenue'], dateRange: lastDays(), revenueBasis: 'estimated', limit: 1000,
    })).rows.length;
    const estimatedTotal = await localeText(await periodTotal('estimated'));
    await waitFor(async () => (await tileValue(driver, '主指标合计'))?.includes(estimatedTotal),
      { timeout: 60000, what: `the estimated total ${estimatedTotal}` });
    assert.equal(await driver.executeScript('return document.querySelector("[data-report-row-count]")?.textContent'),
      `${allRows} 行`);
    assert.equal(await driver.executeScript('return document.querySelector("[data-report-table] table").getAttribute("aria-rowcount")'),
      String(allRows + 1), 'the table tells its number of rows, the header row included');
    // The period's days as a Chinese screen writes dates ("2026年11月15日").
    const zhDay = (iso) => iso.replace(/^(\d{4})-0?(\d{1,2})-0?(\d{1,2})$/, '$1年$2月$3日');
    assert.match(await headerLine(driver), new RegExp(`^${zhDay(lastDays().from)} – ${zhDay(lastDays().to)} · `));

    // The basis switch re-runs the query: the primary total follows the settled figures.
    const settledTotal = await localeText(await periodTotal('settled'));
    const estimatedTile = await tileValue(driver, '主指标合计');
    await driver.findElement(By.css('[data-basis="settled"]')).click();
    await waitFor(async () => (await headerLine(driver))?.includes(' · 已结算 · ') &&
      (await tileValue(driver, '主指标合计'))?.includes(settledTotal),
    { timeout: 60000, what: `the settled total ${settledTotal} (was ${estimatedTile})` });
    await waitForReport(driver, 'the settled report');
    assert.equal(await driver.findElement(By.css('[data-basis="settled"]')).getAttribute('aria-pressed'), 'true');

    // A failed re-query leaves the settings, the basis switch and the export in reach; refresh recovers.
    const message = 'injected report outage';
    const fault = await fetch('http://localhost:4200/sandbox/faults', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ method: 'POST', path: '/api/v1/monetization/reports/query', status: 500, body: { message }, times: 1000 }),
    });
    assert.ok(fault.ok, `the fault hook answered ${fault.status}`);
    await driver.findElement(By.css('[data-basis="estimated"]')).click();
    await waitFor(() => exists(driver, '[data-report-failure]'), { timeout: 60000, what: 'the failed re-query' });
    assert.match(await text(driver, '[data-report-failure]'), new RegExp(message));
    for (const label of ['设置报表', '导出']) await buttonByText(driver, label, '[data-report-view]');
    assert.equal(await driver.executeScript('return document.querySelector(\'[data-basis="settled"]\').disabled'), false);
    const cleared = await fetch('http://localhost:4200/sandbox/faults', { method: 'DELETE' });
    assert.ok(cleared.ok);
    await driver.findElement(By.css('button[aria-label="刷新收益报表"]')).click();
    await waitForReport(driver, 'the report after the fault is gone');
    await waitFor(async () => !(await exists(driver, '[data-report-failure]')) &&
      (await tileValue(driver, '主指标合计'))?.includes(estimatedTotal), { timeout: 60000, what: 'the recovered total' });
    // Back to the settled basis for the saved view below.
    await driver.findElement(By.css('[data-basis="settled"]')).click();
    await waitFor(async () => (await tileValue(driver, '主指标合计'))?.includes(settledTotal),
      { timeout: 60000, what: 'the settled total again' });
    await waitForReport(driver, 'the settled report again');

    // Save a view grouped by network and country with one metric.
    await pressText(driver, '设置报表', '[data-report-view]');
    await waitFor(() => exists(driver, '[data-picker="汇总方式"]'), { what: 'the settings drawer' });
    // The report name field, once the drawer has slid in.
    const name = await waitFor(() => driver.executeScript(`
      const label = [...document.querySelectorAll('[role="dialog"] label')].find((l) => l.textContent.trim() === '报表名称');
      const input = label?.closest('[data-slot="base"]')?.querySelector('input') ?? (label?.htmlFor && document.getElementById(label.htmlFor));
      return input && input.getBoundingClientRect().width > 0 ? input : null;`), { what: 'the report name field' });
    await driver.executeScript('arguments[0].focus(); arguments[0].select();', name);
    await name.sendKeys('E2E network view');
    await waitFor(async () => (await name.getAttribute('value')) === 'E2E network view', { what: 'the typed report name' });
    await (await driver.findElement(By.css('[data-picker="汇总方式"] [data-key="date"]'))).click();
    await (await driver.findElement(By.css('[data-picker="汇总方式"] [data-key="country"]'))).click();
    for (const metric of ['gross_revenue', 'cpm']) {
      await (await driver.findElement(By.css(`[data-picker="查看指标"] [data-key="${metric}"]`))).click();
    }
    await pressText(driver, '保存为常用视图', '[role="dialog"]');
    let saved;
    await waitFor(async () => {
      saved = rowsOf(await apiOk(token, 'GET', '/monetization/report-templates?page_code=revenue_detail'))
        .find((t) => t.name === 'E2E network view');
      return saved;
    }, { timeout: 60000, what: 'the saved view at the server' });
    const filters = saved.filters ?? {};
    assert.deepEqual(filters.groupByList ?? filters.group_by_list, ['network', 'country']);
    assert.deepEqual(filters.metrics, ['fee_received']);
    assert.equal(filters.revenueBasis ?? filters.revenue_basis, 'settled');

    // Back to the default view by re-opening the page, then apply the saved one from the drawer.
    await go(driver, '/');
    await go(driver, '/report');
    await waitForReport(driver);
    assert.deepEqual((await reportColumns(driver)).slice(0, 2), ['date', 'network']);
    await pressText(driver, '设置报表', '[data-report-view]');
    await waitFor(() => exists(driver, '[data-saved-view="E2E network view"]'), { timeout: 60000, what: 'the saved view in the drawer' });
    await pressText(driver, '使用', '[data-saved-view="E2E network view"]');
    await waitFor(async () => JSON.stringify(await reportColumns(driver)) ===
      JSON.stringify(['network', 'country', 'fee_received', 'fee_received_prev', 'fee_received_delta_rate']),
    { timeout: 60000, what: 'the table of the applied view' });
    await waitForReport(driver, 'the applied view to finish loading');
  });

  it('exports the report as CSV into the download directory, formula-like names neutralised', async () => {
    const { driver } = app;
    // The first and the last day of the report carry a network named like a formula, with a net loss
    // that day (the export holds the first 50 rows in the server's order, whichever end that starts at).
    const days = [lastDays().from, lastDays().to];
    for (const day of days) await plantHostileRow(app.server.dataDir, day);
    await signedInAs(driver, ACCOUNTS.platform, 'platform');
    await go(driver, '/report');
    await waitForReport(driver);
    await pressText(driver, '导出', '[data-report-view]');
    await pressText(driver, '开始导出', '[role="dialog"]');
    const file = path.join(downloadDir(app.stage), `orvane-monetization-report-${new Date().toISOString().slice(0, 10)}.csv`);
    let text = null;
    await waitFor(() => {
      if (!fs.existsSync(file)) return false;
      const now = fs.readFileSync(file, 'utf8');
      const stable = now !== '' && now === text;
      text = now;
      return stable;
    }, { timeout: 60000, interval: 300, what: `${file} (the directory holds ${JSON.stringify(fs.readdirSync(downloadDir(app.stage)))})` });

    const lines = text.split('\n');
    assert.equal(lines[0], '日期,广告源,总收入,净收入,千次展示收益');
    // Every row of the period, not the first 50 of them.
    const { access_token: exportToken } = await platformLogin(ACCOUNTS.platform);
    const every = await apiOk(exportToken, 'POST', '/monetization/reports/query', {
      groupByList: ['date', 'network'], metrics: ['gross_revenue'], dateRange: lastDays(), revenueBasis: 'estimated', limit: 1000,
    });
    assert.equal(lines.length - 1, every.rows.length, 'one line per row of the period');
    assert.ok(!text.endsWith('\n'), 'no line feed after the last line');
    const table = parseCsv(text);
    assert.ok(table.length > 2, `rows were exported: ${lines.length}`);
    assert.ok(table.every((cells) => cells.length === 5), 'every line has the five fields');
    const hostile = lines.find((line) => days.some((day) => line.startsWith(`${day},`)) && line.includes('HYPERLINK'));
    assert.ok(hostile, `a line for ${days.join(' or ')} names the formula-like network:\n${text.slice(0, 2000)}`);
    const day = hostile.slice(0, 10);
    // The name gets a leading apostrophe and, holding quotes and a comma, is quoted with its quotes doubled;
    // the negative net figure stays a bare number.
    assert.equal(hostile, `${day},"'=HYPERLINK(""http://evil.example/x"",""open"")",-15.00,-12.34,${hostile.split(',').at(-1)}`);
    assert.match(hostile.split(',').at(-1), /^-\d+\.\d\d$/, 'the negative eCPM is a bare number');
    // Where the locale groups digits with commas, grouped figures are quoted.
    if ((await localeText(1234)).includes(',')) {
      assert.ok(lines.slice(1).some((line) => /,"\d{1,3}(,\d{3})+\.\d\d"/.test(line)), 'a grouped figure is quoted');
    }
    // No cell starts with a bare formula character.
    for (const cells of table.slice(1)) {
      for (const cell of cells) assert.ok(!/^[=+@\t\r]/.test(cell) && !/^-(?!\d)/.test(cell), `cell ${JSON.stringify(cell)}`);
    }
  });

  // Each panel shows the server's message for a failed load, and its refresh loads again.
  const FAULTS = [
    { route: '/', method: 'GET', path: '/api/v1/monetization/withdrawals/balances', refresh: '刷新运营总览', drawn: '[data-kpi="Gross revenue"]' },
  ];
  for (const { route, method, path: faultPath, refresh, drawn } of FAULTS) {
    it(`shows a failed load of ${route} in its panel and recovers on refresh`, async () => {
      const { driver } = app;
      await signInFresh(driver, ACCOUNTS.platform);
      await go(driver, route);
      await waitFor(() => exists(driver, drawn), { timeout: 60000, what: `${route} drawn` });
      // A message without words the in-place translator knows ("reports" would read 报表 on screen).
      const message = `injected outage ${method}-${faultPath.length}`;
      const res = await fetch(`http://localhost:4200/sandbox/faults`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        // Only the request itself fails, not the CORS preflight before it.
        body: JSON.stringify({ method, path: faultPath, status: 500, body: { message }, times: 1000 }),
      });
      assert.ok(res.ok, `the fault hook answered ${res.status}: ${await res.text()}`);
      await driver.findElement(By.css(`button[aria-label="${refresh}"]`)).click();
      await waitFor(async () => driver.executeScript(
        'return [...document.querySelectorAll("[role=alert]")].some((e) => e.textContent.includes(arguments[0]))', message),
      { timeout: 60000, what: `the panel's error "${message}"` }).catch(async (e) => {
        const faults = await (await fetch('http://localhost:4200/sandbox/faults')).text();
        const alerts = await driver.executeScript('return [...document.querySelectorAll("[role=alert]")].map((e) => e.textContent)');
        throw new Error(`${e.message}; faults ${faults}; alerts ${JSON.stringify(alerts)}`);
      });
      // The kit's panel keeps the last figures mounted under a failed reload, with the error above them.
      assert.equal(await exists(driver, drawn), true, 'the last figures stay beside the error');
      const cleared = await fetch('http://localhost:4200/sandbox/faults', { method: 'DELETE' });
      assert.ok(cleared.ok, `clearing the fault answered ${cleared.status}`);
      await driver.findElement(By.css(`button[aria-label="${refresh}"]`)).click();
      await waitFor(() => exists(driver, drawn), { timeout: 60000, what: `${route} drawn again after refresh` });
      assert.equal(await driver.executeScript(
        'return [...document.querySelectorAll("[role=alert]")].some((e) => e.textContent.includes(arguments[0]))', message), false);
      await logoutThroughMenu(driver);
    });
  }
});

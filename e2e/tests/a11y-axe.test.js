// Automated accessibility checks (axe-core) in the real program against the stand-in server: the sign-in
// screen (with and without the company history open) and every console page of the page registry, seen
// by each role view that opens it, in the light and in the dark theme. Serious and critical findings fail.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';

import { Stage, waitFor } from '../lib/harness.js';
import {
  ACCOUNTS,
  exists,
  logoutThroughMenu,
  roleView,
  signIn,
  startRealProgram,
  startSandbox,
  waitForConsole,
  waitForLoginScreen,
} from '../lib/auth-helpers.js';

const require = createRequire(import.meta.url);
const AXE_SOURCE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const here = path.dirname(fileURLToPath(import.meta.url));

// The console's pages as the registry lists them: path, title and the role views that open it.
function registryPages() {
  const text = fs.readFileSync(path.join(here, '..', '..', 'ui', 'console', 'pages.ts'), 'utf8');
  const table = text.slice(text.indexOf('export const CONSOLE_PAGES'));
  const viewsConst = { ALL_VIEWS: ['platform', 'agent', 'merchant', 'advertiser'] };
  const rows = [];
  const rowPattern = /path: '([^']*)'[\s\S]*?label: '([^']*)'[\s\S]*?views: (\[[^\]]*\]|\w+)/g;
  for (const [, route, label, views] of table.matchAll(rowPattern)) {
    const list = views.startsWith('[') ? [...views.matchAll(/'(\w+)'/g)].map((m) => m[1]) : viewsConst[views];
    assert.ok(list, `unknown view list ${views} for ${route}`);
    rows.push({ route, label, views: list });
  }
  return rows;
}

const PAGES = registryPages();
const VIEWS = ['platform', 'agent', 'merchant', 'advertiser'];
const THEMES = [
  { name: 'light', label: '浅色' },
  { name: 'dark', label: '深色' },
];

// Rules left out, each with its reason. (None: every finding is fixed in the UI.)
const SKIPPED_RULES = {};

// Single findings accepted, each with its reason: the rule stays on for everything else.
const ACCEPTED = [
  {
    rule: 'label-content-name-mismatch',
    target: '[data-testid="update-badge"]',
    reason: 'the upgrade button\'s accessible name is the product\'s own text, "升级 {product} 到 {version}", ' +
      'which says more than its visible "可升级 {version}"; the visible text is its tooltip\'s subject',
  },
  {
    rule: 'label-content-name-mismatch',
    target: '[data-testid="notification-bell"]',
    reason: 'the bell\'s accessible name is "消息"; its only visible text is the unread count on its badge',
  },
];

async function axeFindings(driver, where) {
  await driver.executeScript(`if (!window.axe) { ${AXE_SOURCE}\n }`);
  const result = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const rules = arguments[0];
    window.axe.run(document, { resultTypes: ['violations'], rules })
      .then((r) => done({ violations: r.violations.map((v) => ({
        id: v.id, impact: v.impact, help: v.help,
        nodes: v.nodes.map((n) => ({ target: n.target.join(' '), summary: n.failureSummary, html: n.html.slice(0, 160),
          accepted: n.target.length === 1 ? arguments[1].filter((a) => a.rule === v.id && document.querySelector(n.target[0])?.matches(a.target)).length > 0 : false })),
        count: v.nodes.length })) }))
      .catch((e) => done({ error: String(e && e.stack || e) }));`,
  Object.fromEntries(Object.keys(SKIPPED_RULES).map((id) => [id, { enabled: false }])), ACCEPTED);
  assert.ok(!result.error, `axe failed on ${where}: ${result.error}`);
  return result.violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => {
      const nodes = v.nodes.filter((n) => !n.accepted);
      return { where, ...v, count: nodes.length, nodes: nodes.slice(0, 4) };
    })
    .filter((v) => v.count > 0);
}

// Controls in the tab order that show no focus ring when focused from the keyboard. One Tab first puts the
// page in keyboard mode (focus moved by script then counts as keyboard focus); a control passes when it,
// or one of its four nearest ancestors (the kits draw some rings on a wrapper), changes its outline or
// box shadow on focus.
async function focusRingGaps(driver, where) {
  await driver.actions({ async: true }).sendKeys(Key.TAB).perform();
  const gaps = await driver.executeScript(`
    const tabbable = [...document.querySelectorAll(
      'a[href], button, input, select, textarea, summary, [tabindex], [contenteditable="true"]')]
      .filter((e) => e.tabIndex >= 0 && !e.disabled && e.getClientRects().length > 0 && !e.closest('[inert], [aria-hidden="true"]'));
    const chain = (e) => { const out = []; for (let n = e; n && out.length < 5; n = n.parentElement) out.push(n); return out; };
    const look = (n) => { const s = getComputedStyle(n); return s.outlineStyle + s.outlineWidth + s.outlineColor + '|' + s.boxShadow; };
    const gaps = [];
    for (const e of tabbable) {
      document.activeElement?.blur?.();
      const before = chain(e).map(look);
      e.focus();
      if (document.activeElement !== e) continue;
      const after = chain(e).map(look);
      if (after.every((v, i) => v === before[i])) {
        gaps.push((e.outerHTML || '').slice(0, 160));
      }
    }
    document.activeElement?.blur?.();
    return gaps;`);
  return gaps.length === 0 ? [] : [{ where, id: 'focus-ring', impact: 'serious', help: 'Focused control shows no focus ring',
    count: gaps.length, nodes: gaps.slice(0, 6).map((html) => ({ target: '', html, summary: 'no outline or box shadow on focus' })) }];
}

// Settled: no loading placeholder or spinner, no transition or animation running (colours are measured),
// and the page's markup unchanged between two looks.
async function settled(driver, what) {
  let last = -1;
  await waitFor(async () => {
    const size = await driver.executeScript(`
      const busy = document.querySelector('[data-testid="page-loading"], [class*="animate-spin"], [aria-busy="true"]');
      const moving = document.getAnimations().some((a) => a.playState === 'running' && a.effect?.getComputedTiming().iterations !== Infinity);
      return busy || moving ? -1 : document.body.innerHTML.length;`);
    const same = size >= 0 && size === last;
    last = size;
    return same;
  }, { timeout: 60000, interval: 400, what });
}

async function go(driver, route) {
  await driver.executeScript(
    'window.history.pushState({}, "", arguments[0]); window.dispatchEvent(new PopStateEvent("popstate"));', route);
  await waitFor(async () => (await driver.executeScript('return location.pathname')) === route, { what: `the path ${route}` });
}

async function pageTitle(driver) {
  return driver.executeScript('return document.querySelector("[data-testid=monetization-page-shell] h1")?.textContent ?? null');
}

async function useTheme(driver, theme) {
  await waitFor(async () => {
    await driver.findElement(By.css(`[role="radiogroup"] button[aria-label="${theme.label}"]`)).click();
    return driver.executeScript('return document.documentElement.classList.contains(arguments[0])', theme.name);
  }, { what: `the ${theme.name} theme` });
}

// The sign-in screen comes up in the stored theme preference (it has no switch of its own).
async function loginScreenIn(driver, theme) {
  await driver.executeScript('localStorage.setItem("orvane_theme_pref", arguments[0])', theme.name);
  await driver.navigate().refresh();
  await waitForLoginScreen(driver);
  await waitFor(() => driver.executeScript('return document.documentElement.classList.contains(arguments[0])', theme.name),
    { what: `the sign-in screen in the ${theme.name} theme` });
  await settled(driver, 'the sign-in screen to settle');
}

function report(findings) {
  return findings.map((f) => `${f.where}: [${f.impact}] ${f.id} (${f.count}x) ${f.help}\n` +
    f.nodes.map((n) => `    ${n.target}\n      ${n.html}\n      ${n.summary.replace(/\n/g, '\n      ')}`).join('\n')).join('\n');
}

describe('accessibility checks (axe-core)', () => {
  let stage;
  let page;
  before(async () => {
    stage = new Stage();
    await stage.startDisplay();
    await startSandbox(stage);
    page = await startRealProgram(stage);
    await page.driver.manage().setTimeouts({ script: 120000 });
  });
  after(async () => { await stage?.close(); });

  it('reads the whole page registry', () => {
    assert.equal(PAGES.length, 23, JSON.stringify(PAGES.map((p) => p.route)));
    for (const view of VIEWS) assert.ok(PAGES.some((p) => p.views.includes(view)), view);
  });

  it('finds nothing serious and no control without a focus ring on the sign-in screen in either theme', async () => {
    const { driver } = page;
    await waitForLoginScreen(driver);
    const findings = [];
    for (const theme of THEMES) {
      await loginScreenIn(driver, theme);
      findings.push(...(await axeFindings(driver, `sign-in screen (${theme.name})`)));
      findings.push(...(await focusRingGaps(driver, `sign-in screen (${theme.name})`)));
    }
    assert.deepEqual(findings, [], report(findings));
  });

  for (const view of VIEWS) {
    it(`finds nothing serious and no control without a focus ring on the ${view} view's pages in either theme`, async () => {
      const { driver } = page;
      if (await exists(driver, '[data-testid="monetization-page-shell"]')) await logoutThroughMenu(driver);
      await signIn(driver, ACCOUNTS[view]);
      assert.equal(await roleView(driver), view);
      const pages = PAGES.filter((p) => p.views.includes(view));
      const findings = [];
      for (const theme of THEMES) {
        await useTheme(driver, theme);
        for (const { route, label } of pages) {
          await go(driver, route);
          await waitFor(async () => (await pageTitle(driver)) === label, { timeout: 60000, what: `the page "${label}"` });
          await settled(driver, `${route} to settle`);
          findings.push(...(await axeFindings(driver, `${view} ${route} (${theme.name})`)));
          findings.push(...(await focusRingGaps(driver, `${view} ${route} (${theme.name})`)));
        }
      }
      assert.deepEqual(findings, [], report(findings));
    });
  }

  it('finds nothing serious on the sign-in screen with the company history open', async () => {
    const { driver } = page;
    await waitForConsole(driver);
    await logoutThroughMenu(driver);
    const findings = [];
    for (const theme of THEMES) {
      await loginScreenIn(driver, theme);
      await driver.findElement(By.css('input[name="company"]')).click();
      await waitFor(() => exists(driver, '[role="listbox"] [role="option"]'), { what: 'the company history list' });
      findings.push(...(await axeFindings(driver, `sign-in screen, history open (${theme.name})`)));
    }
    assert.deepEqual(findings, [], report(findings));
  });
});

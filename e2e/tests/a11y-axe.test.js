// Automated accessibility checks (axe-core) in the real program against the stand-in server: the sign-in
// screen (with and without the company history open) and every console page of the page registry, seen
// by each role view that opens it, in both languages and both themes. Serious and critical findings fail.
// The same walk reads each screen as a user would: no raw ISO time, no status code where a label
// exists, and on an English screen no Chinese outside server data (marked translate="no").
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';

import { waitFor } from '../lib/harness.js';
import {
  ACCOUNTS,
  exists,
  logoutThroughMenu,
  openAvatarMenu,
  saveScreenshot,
  roleView,
  signIn,
  waitForConsole,
  waitForLoginScreen,
} from '../lib/auth-helpers.js';
import { useRealProgram, go } from '../lib/real-program.js';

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
const ALL_VIEWS = ['platform', 'agent', 'merchant', 'advertiser'];
// The theme switch's buttons in order (their names follow the language).
// By hand, a shorter walk: ORVANE_WALK_LANGUAGES=en-US, ORVANE_WALK_THEMES=dark, ORVANE_WALK_VIEWS=agent
// (comma-separated).
const only = (name, all) => (process.env[name] ? all.filter((x) => process.env[name].split(',').includes(x.name ?? x)) : all);
const THEMES = only('ORVANE_WALK_THEMES', [
  { name: 'light', index: 0 },
  { name: 'dark', index: 1 },
]);
const LANGUAGES = only('ORVANE_WALK_LANGUAGES', ['zh-CN', 'en-US']);
const VIEWS = only('ORVANE_WALK_VIEWS', ALL_VIEWS);

// Rules left out, each with its reason. (None: every finding is fixed in the UI.)
const SKIPPED_RULES = {};

// Single findings accepted, each with its reason: the rule stays on for everything else. (None.)
const ACCEPTED = [];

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
// no tooltip shown, and the page's markup unchanged between two looks.
async function settled(driver, what) {
  let last = -1;
  let quiet = 0;
  await waitFor(async () => {
    // The document as a whole, not its length: a style animated by script (an opacity fading in) keeps the
    // length and changes the colours the checks see. Nothing focused: a control focused by the walk's own
    // steps (the theme switch, the menus) shows its tooltip, and a tooltip still fading lies over the page
    // with a colour the contrast check takes for the text's background.
    const state = await driver.executeScript(`
      document.activeElement?.blur?.();
      const busy = document.querySelector('[data-testid="page-loading"], [class*="animate-spin"], [aria-busy="true"], [role="tooltip"]');
      const moving = document.getAnimations().some((a) => a.playState === 'running' && a.effect?.getComputedTiming().iterations !== Infinity);
      if (busy || moving) return -1;
      const html = document.body.innerHTML;
      let hash = 2166136261;
      for (let i = 0; i < html.length; i += 1) hash = Math.imul(hash ^ html.charCodeAt(i), 16777619);
      return (hash >>> 0) + ':' + html.length;`);
    // Unchanged over two intervals: a tooltip or a fade that a timer starts a moment later shows up in between.
    quiet = state !== -1 && state === last ? quiet + 1 : 0;
    last = state;
    return quiet >= 2;
  }, { timeout: 60000, interval: 400, what });
}

async function screenContext(driver, where) {
  const layers = await driver.executeScript(`
    const w = innerWidth, h = innerHeight;
    return [...document.body.querySelectorAll('*')].filter((e) => {
      const s = getComputedStyle(e);
      const r = e.getBoundingClientRect();
      const covers = (s.position === 'fixed' || s.position === 'absolute') && r.width * r.height > w * h / 2;
      return e.matches('[role="dialog"], [role="alertdialog"]') || (covers && s.display !== 'none') || Number(s.opacity) < 1;
    }).slice(0, 8).map((e) => e.outerHTML.slice(0, 160) + ' opacity ' + getComputedStyle(e).opacity);`);
  return { where, id: 'context', impact: 'note', help: 'what lay over the page', count: layers.length,
    nodes: layers.map((html) => ({ target: '', html, summary: '' })) };
}

async function pageTitle(driver) {
  return driver.executeScript('return document.querySelector("[data-testid=monetization-page-shell] h1")?.textContent ?? null');
}

async function useTheme(driver, theme) {
  await waitFor(async () => {
    const buttons = await driver.findElements(By.css('[role="radiogroup"] button[role="radio"]'));
    // Pressed in the page: a toast that happens to sit over the switch must not swallow the click.
    await driver.executeScript('arguments[0].click()', buttons[theme.index]);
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

// What a user reads on the screen, checked on every page: visible text nodes, placeholders and the
// options of native selects. Server data sits under translate="no" and is exempt from the language
// and status-code checks (a raw ISO time is wrong anywhere).
async function textFindings(driver, where, language) {
  const found = await driver.executeScript(`
    const english = arguments[0] === 'en-US';
    const ISO = /\\d{4}-\\d{2}-\\d{2}T\\d{2}:/;
    const CODE = /(^|[^A-Za-z0-9_.\\/:-])([a-z]+(?:_[a-z]+)+)(?![A-Za-z0-9_.\\/:-])/;
    const HAN = /[\\u3400-\\u9fff]+/;
    const data = (e) => !!e.closest('[translate="no"]');
    const shown = (e) => e.getClientRects().length > 0 && !e.closest('[aria-hidden="true"], [hidden]');
    const out = [];
    const look = (text, e, how) => {
      const t = text.replace(/\\s+/g, ' ').trim();
      if (!t) return;
      const html = e.outerHTML.slice(0, 140);
      if (ISO.test(t)) out.push({ id: 'raw-iso-time', text: t.slice(0, 100), html });
      if (data(e)) return;
      const code = CODE.exec(t);
      if (code) out.push({ id: 'status-code', text: code[2] + ' in ' + t.slice(0, 80), html });
      if (english && HAN.test(t)) out.push({ id: 'han-on-en-us', text: t.slice(0, 100), html });
    };
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      const e = n.parentElement;
      if (!e || ['SCRIPT', 'STYLE', 'NOSCRIPT', 'TEMPLATE', 'OPTION'].includes(e.tagName) || !shown(e)) continue;
      look(n.nodeValue, e, 'text');
    }
    for (const e of document.querySelectorAll('[placeholder]')) if (shown(e)) look(e.getAttribute('placeholder'), e, 'placeholder');
    for (const e of document.querySelectorAll('select option')) if (shown(e.closest('select'))) look(e.textContent, e, 'option');
    // Each rail label fits its button.
    for (const label of document.querySelectorAll('[data-nav-group] [data-rail-label]')) {
      const inner = label.getBoundingClientRect();
      const outer = label.closest('button').getBoundingClientRect();
      if (inner.left < outer.left - 0.5 || inner.right > outer.right + 0.5 || label.scrollWidth > label.clientWidth + 1 || label.scrollHeight > label.clientHeight + 1)
        out.push({ id: 'rail-label-overflow', text: label.textContent, html: label.outerHTML.slice(0, 140) });
    }
    return out;`, language);
  const seen = new Set();
  const unique = found.filter((f) => { const k = f.id + f.text; if (seen.has(k)) return false; seen.add(k); return true; });
  const byRule = new Map();
  for (const f of unique) byRule.set(f.id, [...(byRule.get(f.id) ?? []), f]);
  return [...byRule].map(([id, list]) => ({ where, id, impact: 'text', help: 'screen text', count: list.length,
    nodes: list.slice(0, 8).map((f) => ({ target: f.text, html: f.html, summary: '' })) }));
}

async function useLanguage(driver, language) {
  if ((await driver.executeScript('return localStorage.getItem("orvane_monetization_lang") || "zh-CN"')) === language) return;
  await waitFor(async () => {
    await openAvatarMenu(driver);
    await driver.findElement(By.css('[data-menu-key="lang"]')).click();
    return waitFor(() => driver.executeScript('return localStorage.getItem("orvane_monetization_lang") === arguments[0]', language),
      { timeout: 5000, what: `the language ${language}` }).then(() => true, () => false);
  }, { what: `the language ${language}` });
}

// Each page's findings, for the summary the walk prints at its end.
const WALK = [];
// By hand: a folder to keep a picture of every screen of the walk in.
const SHOTS = process.env.ORVANE_WALK_SCREENSHOTS;

function report(findings) {
  return findings.map((f) => `${f.where}: [${f.impact}] ${f.id} (${f.count}x) ${f.help}\n` +
    f.nodes.map((n) => `    ${n.target}\n      ${n.html}\n      ${n.summary.replace(/\n/g, '\n      ')}`).join('\n')).join('\n');
}

describe('accessibility checks (axe-core)', () => {
  const app = useRealProgram();
  before(async () => {
    await app.driver.manage().setTimeouts({ script: 120000 });
  });
  after(() => {
    // One line per page for whoever reads the log: what each screen still shows.
    for (const { where, ids } of WALK) if (ids.length > 0) console.log(`walk: ${where}: ${ids.join(', ')}`);
  });

  it('reads the whole page registry', () => {
    assert.equal(PAGES.length, 23, JSON.stringify(PAGES.map((p) => p.route)));
    for (const view of VIEWS) assert.ok(PAGES.some((p) => p.views.includes(view)), view);
  });

  it('finds nothing serious and no control without a focus ring on the sign-in screen in either theme', async () => {
    const { driver } = app;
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
    it(`reads well and finds nothing serious on the ${view} view's pages in both languages and themes`, async () => {
      const { driver } = app;
      if (await exists(driver, '[data-testid="monetization-page-shell"]')) await logoutThroughMenu(driver);
      await signIn(driver, ACCOUNTS[view]);
      assert.equal(await roleView(driver), view);
      const pages = PAGES.filter((p) => p.views.includes(view));
      const findings = [];
      for (const language of LANGUAGES) {
        await useLanguage(driver, language);
        for (const theme of THEMES) {
          await useTheme(driver, theme);
          for (const { route } of pages) {
            const where = `${view} ${route} (${language}, ${theme.name})`;
            await go(driver, route);
            await waitFor(() => exists(driver, `[data-testid="monetization-page-shell"][data-page-path="${route}"] h1`),
              { timeout: 60000, what: `the page ${route}` });
            await settled(driver, `${route} to settle`);
            const found = [
              ...(await axeFindings(driver, where)),
              ...(await textFindings(driver, where, language)),
              // Focus rings do not change with the language: looked for once per theme.
              ...(language === 'zh-CN' ? await focusRingGaps(driver, where) : []),
            ];
            // What lay over the page when something was found (a dialog, an overlay, a fading layer).
            if (found.length > 0) found.push(await screenContext(driver, where));
            WALK.push({ where, ids: found.map((f) => `${f.id} ${f.count}x`) });
            if (SHOTS) {
              const name = `${view}${route === '/' ? '-home' : route.replace(/\//g, '-')}-${language}-${theme.name}.png`;
              await saveScreenshot(driver, path.join(SHOTS, name));
            }
            findings.push(...found);
          }
        }
      }
      await useLanguage(driver, 'zh-CN');
      assert.deepEqual(findings, [], report(findings));
    });
  }

  it('finds nothing serious on the sign-in screen with the company history open', async () => {
    const { driver } = app;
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

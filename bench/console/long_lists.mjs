// How smoothly the two long lists scroll in the real program against the stand-in server: the report with
// 10,000 rows (grouped by day, ad source, ad unit and country over 30 days) and the agent relations with
// some 500 rows, after the server was given many merchants (POST /sandbox/bulk-merchants).
//
//   flock /tmp/orvane-e2e.lock node bench/console/long_lists.mjs build/default [--step PX] [--min-frames N]
//     [--lists report,relations,floor] [--painting cpu|gl]
//
// Each list's scrolling area is scrolled by script, PX pixels per animation frame (default 100), from the
// top to the bottom, then back and forth until at least N frames (default 600) were seen. Printed per
// list: frames, median / 95th / 99th percentile / longest gap between animation frames, the share of gaps
// over one frame at 60 Hz (16.7 ms) and over two (33.3 ms), and the table's row elements in the document
// before and (at most) during the scroll, and the gaps of 120 frames on the same page before it scrolled
// (the floor this page and machine give when nothing moves). A table that offers "Show more" has it pressed until it holds
// every row it loaded, as a reader would before scrolling through them. The load average is printed
// before and after: the figures mean little on a busy machine.
// Then it scrolls the same way for SCREEN_SECONDS more while it watches the X screen, and prints how many
// different pictures per second the screen showed: without compositing, animation frames are not paced by
// what reaches the screen (they come every 8-11 ms here), so their gaps alone overstate the frame rate.
//
// --painting: the program paints for its users on the CPU without compositing (unless
// ORVANE_GPU_COMPOSITING=1), but in automation mode it keeps WebKit's default, GL compositing (on Mesa's
// software renderer under Xvfb), because WebKitWebDriver's screenshots never finish on the CPU path. `cpu`
// (the default) turns compositing off in the web process (WEBKIT_DISABLE_COMPOSITING_MODE=1), which is
// what users get; `gl` measures the automation default, which is also what ORVANE_GPU_COMPOSITING=1 gives.
// Needs the e2e node modules (scripts/bootstrap) and the port 4200 lock (it starts the stand-in server).
import os from 'node:os';
import path from 'node:path';

import { e2eHelpers } from '../lib/e2e.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  if (at < 0) return fallback;
  const value = Number(args[at + 1]);
  if (!Number.isFinite(value) || value <= 0) throw new Error(`${name} needs a positive number`);
  args.splice(at, 2);
  return value;
};
const step = option('--step', 100);
const minFrames = option('--min-frames', 600);
const listsAt = args.indexOf('--lists');
const lists = listsAt < 0 ? ['report', 'relations', 'floor'] : args.splice(listsAt, 2)[1].split(',');
const paintingAt = args.indexOf('--painting');
const painting = paintingAt < 0 ? 'cpu' : args.splice(paintingAt, 2)[1];
if (!['gl', 'cpu'].includes(painting)) throw new Error('--painting takes cpu or gl');
const build = path.resolve(args[0] ?? 'build/default');

const { Stage, waitFor, ACCOUNTS, API_PORT, css, exists, signIn, startRealProgram, startSandbox } =
  await e2eHelpers(build);
const { go } = await import('../../e2e/lib/real-program.js');

// 42 merchants x 6 ad sources, a merchant's line and its agent's override each: 504 relation rows beside
// the seeded ones; the report then has some 41,000 rows per day, ad source, ad unit and country in 30 days.
const BULK_MERCHANTS = 42;
const REPORT_ROWS = 10000;
const IDLE_FRAMES = 120;
// Long enough for some 300 pictures at 60 Hz; the watcher keeps each picture (300 KB of block averages).
const SCREEN_SECONDS = 5;
const TABLE = '[data-report-table]';
const SCROLLER = '[data-report-table] [role="region"]';

const load = () => os.loadavg().map((v) => v.toFixed(2)).join(' ');
const ms = (v) => `${v.toFixed(1)} ms`;
const pct = (v) => `${(v * 100).toFixed(1)} %`;
function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * (sorted.length - 1) + 0.5))];
}

async function pressInDocument(driver, selector, label) {
  const pressed = await driver.executeScript(`
    const [selector, label] = arguments;
    const button = [...document.querySelectorAll(selector + ' button')].find((b) => b.textContent.trim() === label && !b.disabled);
    if (button) button.click();
    return Boolean(button);`, selector, label);
  if (!pressed) throw new Error(`no button "${label}" in ${selector}`);
}

async function rowCountText(driver) {
  return driver.executeScript('return document.querySelector("[data-report-row-count]")?.textContent ?? ""');
}

// Presses "Show more" until the table holds every row it loaded (the page before the rows were virtual).
async function showEveryRow(driver) {
  for (let presses = 0; presses < 1000; presses += 1) {
    if (!(await exists(driver, '[data-report-more]'))) return presses;
    const before = await rowCountText(driver);
    await driver.executeScript('document.querySelector("[data-report-more]").click()');
    await waitFor(async () => (await rowCountText(driver)) !== before || !(await exists(driver, '[data-report-more]')),
      { timeout: 60000, what: 'more rows' });
  }
  throw new Error('"Show more" was still offered after 1000 presses');
}

// Waits until 60 animation frames in a row came within 50 ms of each other (the chart's entry animation
// and the first draws are over), at most 30 s.
async function quiet(driver) {
  await driver.executeScript(`
    window.__quiet = false;
    let last = null, calm = 0;
    const start = performance.now();
    const tick = (t) => {
      calm = last !== null && t - last < 50 ? calm + 1 : 0;
      last = t;
      if (calm >= 60 || t - start > 30000) window.__quiet = true;
      else requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);`);
  await waitFor(() => driver.executeScript('return window.__quiet'), { timeout: 60000, what: 'quiet frames' });
}

// Scrolls the list by `step` pixels per animation frame, top to bottom and then back and forth, and
// answers the gaps between the frames and the most row elements the table held.
async function scrollThrough(driver, selector = SCROLLER) {
  await driver.executeScript(`
    const [selector, step, minFrames] = arguments;
    const region = document.querySelector(selector);
    const table = region.querySelector('table');
    region.scrollTop = 0;
    const result = { gaps: [], rowsBefore: table.rows.length, rowsMost: table.rows.length, passes: 0,
      scrollHeight: region.scrollHeight, done: false };
    window.__scroll = result;
    result.idle = [];
    let last = null, down = true;
    // First IDLE frames without scrolling: the frame rate this page and machine give when nothing moves.
    const idle = (t) => {
      if (last !== null) result.idle.push(t - last);
      last = t;
      requestAnimationFrame(result.idle.length < ${IDLE_FRAMES} ? idle : tick);
    };
    const tick = (t) => {
      result.gaps.push(t - last);
      last = t;
      if (result.gaps.length % 10 === 0) result.rowsMost = Math.max(result.rowsMost, table.rows.length);
      const bottom = region.scrollHeight - region.clientHeight;
      if (down && region.scrollTop >= bottom - 1) { down = false; result.passes += 1; }
      else if (!down && region.scrollTop <= 0) { down = true; result.passes += 1; }
      if (result.passes >= 1 && result.gaps.length >= minFrames) {
        result.rowsMost = Math.max(result.rowsMost, table.rows.length);
        result.done = true;
        return;
      }
      region.scrollTop += down ? step : -step;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(idle);`, selector, step, minFrames);
  await waitFor(() => driver.executeScript('return window.__scroll.done'),
    { timeout: 600000, interval: 500, what: 'the scroll to finish' });
  return driver.executeScript('return window.__scroll');
}

// Scrolls as scrollThrough does, for SCREEN_SECONDS, while the screen is watched: answers the
// different pictures the screen showed per second and the gaps between them.
async function screenRate(driver, selector) {
  const watch = await stage.watchScreen({ quietMs: 1500, timeoutMs: (SCREEN_SECONDS + 60) * 1000 });
  await driver.executeScript(`
    const [selector, step, seconds] = arguments;
    const region = document.querySelector(selector);
    window.__screenScroll = { done: false, frames: 0 };
    let start = null, down = true;
    const tick = (t) => {
      start ??= t;
      if (t - start >= seconds * 1000) { window.__screenScroll.done = true; return; }
      window.__screenScroll.frames += 1;
      const bottom = region.scrollHeight - region.clientHeight;
      if (down && region.scrollTop >= bottom - 1) down = false;
      else if (!down && region.scrollTop <= 0) down = true;
      region.scrollTop += down ? step : -step;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);`, selector, step, SCREEN_SECONDS);
  await waitFor(() => driver.executeScript('return window.__screenScroll.done'),
    { timeout: (SCREEN_SECONDS + 120) * 1000, interval: 250, what: 'the watched scroll to finish' });
  const { frames } = await watch.done;
  const animationFrames = await driver.executeScript('return window.__screenScroll.frames');
  // Frame 0 is the picture before the scroll; the last ones may be the scroll settling.
  const times = frames.map((f) => f.ms).filter((t) => t > 0);
  const gaps = times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);
  const span = times.length > 1 ? times[times.length - 1] - times[0] : 0;
  return { pictures: times.length, perSecond: span > 0 ? ((times.length - 1) * 1000) / span : 0, gaps, animationFrames };
}

function summary(name, shape, r) {
  const sorted = [...r.gaps].sort((a, b) => a - b);
  const over = (limit) => r.gaps.filter((g) => g > limit).length / r.gaps.length;
  const idle = [...r.idle].sort((a, b) => a - b);
  console.log(`${name}: ${shape}; scrolled ${step} px per frame over ${r.scrollHeight} px, ${r.passes} passes`);
  console.log(`  frames ${r.gaps.length}; gap median ${ms(quantile(sorted, 0.5))}, p95 ${ms(quantile(sorted, 0.95))}, ` +
    `p99 ${ms(quantile(sorted, 0.99))}, longest ${ms(sorted[sorted.length - 1])}`);
  console.log(`  gaps over 16.7 ms ${pct(over(1000 / 60))}, over 33.3 ms ${pct(over(2000 / 60))}; ` +
    `row elements in the table: ${r.rowsBefore} at the top, at most ${r.rowsMost} while scrolling`);
  console.log(`  the same page without scrolling, ${idle.length} frames: gap median ${ms(quantile(idle, 0.5))}, ` +
    `p95 ${ms(quantile(idle, 0.95))}`);
  const s = r.screen;
  if (s) {
    console.log(`  on the screen, ${SCREEN_SECONDS} s more of the scroll (${s.animationFrames} animation frames): ` +
      `${s.pictures} different pictures, ${s.perSecond.toFixed(1)} per second; gap median ` +
      `${s.gaps.length ? ms(quantile(s.gaps, 0.5)) : '-'}, p95 ${s.gaps.length ? ms(quantile(s.gaps, 0.95)) : '-'}`);
  }
}

async function measure(driver, selector) {
  const result = await scrollThrough(driver, selector);
  result.screen = await screenRate(driver, selector);
  return result;
}

async function tableShape(driver) {
  return driver.executeScript(`
    const table = document.querySelector(arguments[0] + ' table');
    return (document.querySelector('[data-report-row-count]')?.textContent ?? '?') +
      ' x ' + table.querySelectorAll('thead th').length + ' columns' +
      (table.getAttribute('aria-rowcount') ? ', aria-rowcount ' + table.getAttribute('aria-rowcount') : '');`, TABLE);
}

const stage = new Stage();
try {
  console.log(`load average before: ${load()}; painting: ${painting}`);
  if (painting === 'cpu') stage.extraEnv.WEBKIT_DISABLE_COMPOSITING_MODE = '1';
  await stage.startDisplay({ width: 1600, height: 1000 });
  await startSandbox(stage);
  const bulk = await fetch(`http://localhost:${API_PORT}/sandbox/bulk-merchants`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ agent: 'northstar-agency', merchants: BULK_MERCHANTS }),
  });
  if (!bulk.ok) throw new Error(`POST /sandbox/bulk-merchants answered ${bulk.status}: ${await bulk.text()}`);
  const { driver } = await startRealProgram(stage);
  await signIn(driver, ACCOUNTS.platform);

  if (lists.includes('report')) await measureReport(driver);
  if (lists.includes('relations')) await measureRelations(driver);
  if (lists.includes('floor')) await measureFloor(driver);
  console.log(`load average after: ${load()}`);
} finally {
  await stage.close();
}

// The report, regrouped in its settings drawer by ad unit and country as well.
async function measureReport(driver) {
  await go(driver, '/report');
  await waitFor(async () => (await exists(driver, TABLE)) &&
    driver.executeScript('return [...document.querySelectorAll("[data-report-view] button")].some((b) => b.textContent.trim() === "导出" && !b.disabled)'),
  { timeout: 120000, what: 'the report' });
  await pressInDocument(driver, '[data-report-view]', '设置报表');
  await waitFor(() => exists(driver, '[data-picker="汇总方式"] [data-key="country"]'), { what: 'the settings drawer' });
  // Pressed by script: the drawer may still be sliding in.
  for (const key of ['ad_unit', 'country']) {
    const button = await driver.findElement(css(`[data-picker="汇总方式"] [data-key="${key}"]`));
    await driver.executeScript('arguments[0].click()', button);
  }
  await pressInDocument(driver, '[role="dialog"]', '关闭');
  await waitFor(async () => {
    const columns = await driver.executeScript(`return [...document.querySelectorAll('${TABLE} th')].map((th) => th.dataset.column).join(',')`);
    return columns.startsWith('date,network,ad_unit,country') &&
      driver.executeScript('return [...document.querySelectorAll("[data-report-view] button")].some((b) => b.textContent.trim() === "导出" && !b.disabled)');
  }, { timeout: 120000, what: 'the report grouped by ad unit and country' });
  const presses = await showEveryRow(driver);
  const reportShape = await tableShape(driver);
  if (!reportShape.includes(String(REPORT_ROWS))) console.log(`  (the report holds fewer than ${REPORT_ROWS} rows: ${reportShape})`);
  await quiet(driver);
  summary('report', `${reportShape}${presses ? `, "Show more" pressed ${presses} times` : ''}`, await measure(driver, SCROLLER));
}

// The agent relations of the platform view: every merchant's line and its agent's override.
async function measureRelations(driver) {
  await go(driver, '/agent-relations');
  await waitFor(() => driver.executeScript(`
    return (document.querySelector('[data-testid="metric-strip"]')?.textContent ?? '').includes('可查看下级') &&
      Boolean(document.querySelector(arguments[0] + ' table'));`, TABLE), { timeout: 120000, what: 'the relations table' });
  const relationPresses = await showEveryRow(driver);
  const relationShape = await tableShape(driver);
  await quiet(driver);
  summary('agent relations', `${relationShape}${relationPresses ? `, "Show more" pressed ${relationPresses} times` : ''}`,
    await measure(driver, SCROLLER));
}

// The floor: a static table of as many rows as the relations, with text like theirs, in a box of the
// report table's size over the page, scrolled the same way. No script runs while it scrolls, so its gaps
// are what painting the scrolled area costs on this machine.
async function measureFloor(driver) {
  await driver.executeScript(`
    const box = document.createElement('div');
    box.id = 'bench-floor';
    box.setAttribute('role', 'region');
    box.style.cssText = 'position:fixed;left:240px;top:120px;width:1280px;height:480px;overflow:auto;z-index:99999;' +
      'background:white;color:black;font-size:14px';
    const cells = ['2026-12-01', 'bulk-merchant-001', 'admob', 'merchant', '12,345.67', '1,234.56', '11,111.11', 'USD'];
    const row = '<tr>' + cells.map((c) => '<td style="padding:6px 12px;white-space:nowrap;border-bottom:1px solid #ddd">' + c + '</td>').join('') + '</tr>';
    box.innerHTML = '<table style="border-collapse:collapse;width:100%"><thead style="position:sticky;top:0;background:#eee"><tr>' +
      cells.map(() => '<th style="padding:8px 12px">column</th>').join('') + '</tr></thead><tbody>' + row.repeat(544) + '</tbody></table>';
    document.body.appendChild(box);`);
  await quiet(driver);
  summary('floor (a static table of 544 rows x 8 columns, no script)', '1280 x 480 px box', await measure(driver, '#bench-floor'));
  await driver.executeScript('document.getElementById("bench-floor").remove()');
}

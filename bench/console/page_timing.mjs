// How fast the home page and the report are drawn in the real program against the stand-in server,
// from the pages' own performance marks (navigation, data arrival, figures in the document, frame painted).
//
//   flock /tmp/orvane-e2e.lock node bench/console/page_timing.mjs build/default [runs]
//
// Each run starts on a page that is not built, clears the marks and resource timings, navigates (as the
// rail does) and waits for the page's "-painted" mark. Reported as medians over the runs:
// - home page: navigation -> slowest of its requests answered, -> data, -> painted; painted - data; how far
//   the requests' starts lie apart (all at once: a few ms) and painted - slowest answer.
// - report in zh-CN (the in-place translator on): data -> painted, with the table's rows x columns.
// - report chart on a window resize: at which animation frame after the resize event the chart's canvas
//   has the new size (1: the first frame after the event), and the time of the resize handlers.
// Needs the e2e node modules (scripts/bootstrap) and the port 4200 lock (it starts the stand-in server).
import path from 'node:path';

import { e2eHelpers } from '../lib/e2e.mjs';
import { median, pushRoute } from '../lib/pages.mjs';

const build = path.resolve(process.argv[2] ?? 'build/default');
const runs = Number(process.argv[3] ?? 10);

const { Stage, waitFor, ACCOUNTS, signIn, startRealProgram, startSandbox } = await e2eHelpers(build);

const ms = (v) => `${v.toFixed(1)} ms`;

// Navigates from another page (the ad sources) to `route` and answers the marks and the API resource timings after it.
async function timedVisit(driver, route, prefix) {
  await pushRoute(driver, '/networks');
  // Until the other page is drawn, the router keeps the page it leaves mounted (its chunk may still be
  // loading): going back before then would find the timed page still there, and it would mark nothing.
  await waitFor(() => driver.executeScript(`return location.pathname === '/networks'
    && !document.querySelector('[data-dashboard-role], [data-report-table]')`), { what: 'the other page' });
  await driver.executeScript(`
    performance.clearMarks(); performance.clearResourceTimings();
    performance.mark('bench:navigate');
    window.history.pushState({}, '', arguments[0]); window.dispatchEvent(new PopStateEvent('popstate'));`, route);
  return waitFor(() => driver.executeScript(`
    const [prefix] = arguments;
    const mark = (name) => performance.getEntriesByName(name, 'mark')[0]?.startTime ?? null;
    const painted = mark(prefix + '-painted');
    if (painted === null) return null;
    const api = performance.getEntriesByType('resource').filter((e) => e.name.includes('/api/v1/monetization/'));
    return {
      navigate: mark('bench:navigate'), data: mark(prefix + '-data'), drawn: mark(prefix + '-drawn'), painted,
      requests: api.map((e) => ({ name: e.name.replace(/^.*\\/api\\/v1/, ''), start: e.startTime, end: e.responseEnd })),
      rows: document.querySelectorAll('[data-report-table] tbody tr').length,
      columns: document.querySelectorAll('[data-report-table] thead th').length,
    };`, prefix), { timeout: 60000, interval: 50, what: `${prefix}-painted` });
}

const stage = new Stage();
try {
  await stage.startDisplay({ width: 1600, height: 1000 });
  await startSandbox(stage);
  const { driver } = await startRealProgram(stage);
  await signIn(driver, ACCOUNTS.platform);

  // One visit each first, so the lazy chunks are loaded as they would be after a first visit.
  await timedVisit(driver, '/', 'orvane:dashboard');
  await timedVisit(driver, '/report', 'orvane:report');

  const home = [];
  for (let i = 0; i < runs; i += 1) {
    const t = await timedVisit(driver, '/', 'orvane:dashboard');
    const starts = t.requests.map((r) => r.start);
    const slowest = Math.max(...t.requests.map((r) => r.end));
    home.push({
      total: t.painted - t.navigate,
      slowest: slowest - t.navigate,
      data: t.data - t.navigate,
      afterData: t.painted - t.data,
      overSlowest: t.painted - slowest,
      spread: Math.max(...starts) - Math.min(...starts),
      requests: t.requests.length,
    });
  }
  const col = (list, key) => median(list.map((r) => r[key]));
  console.log(`home page, platform view, median of ${runs}: ${home[0].requests} requests`);
  console.log(`  navigation -> painted ${ms(col(home, 'total'))}; -> slowest answer ${ms(col(home, 'slowest'))}; -> data ${ms(col(home, 'data'))}`);
  console.log(`  data -> painted ${ms(col(home, 'afterData'))}; painted - slowest answer ${ms(col(home, 'overSlowest'))}; request starts within ${ms(col(home, 'spread'))}`);
  console.log(`  per run total: ${home.map((r) => r.total.toFixed(0)).join(', ')}`);

  const language = await driver.executeScript('return document.documentElement.lang');
  const report = [];
  let shape = '';
  for (let i = 0; i < runs; i += 1) {
    const t = await timedVisit(driver, '/report', 'orvane:report');
    shape = `${t.rows} rows x ${t.columns} columns`;
    report.push({ afterData: t.painted - t.data, drawn: t.drawn - t.data, total: t.painted - t.navigate });
  }
  console.log(`report, ${shape}, language ${language}, median of ${runs}:`);
  console.log(`  data -> in the document ${ms(col(report, 'drawn'))}; data -> painted ${ms(col(report, 'afterData'))}; navigation -> painted ${ms(col(report, 'total'))}`);

  // Resizes: the window through WebDriver, the chart's canvas checked from the frames after the event.
  await driver.executeScript(`
    window.__resizes = [];
    let frame = 0;
    const tick = () => { frame += 1; requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
    window.addEventListener('resize', (event) => {
      const handled = performance.now();
      const at = frame;
      const container = document.querySelector('[data-report-chart]');
      const check = () => {
        const canvas = container.querySelector('canvas');
        const fits = canvas && Math.abs(canvas.getBoundingClientRect().width - container.clientWidth) < 1;
        if (fits) window.__resizes.push({ frames: frame - at, handlers: handled - event.timeStamp, width: container.clientWidth });
        else if (frame - at < 30) requestAnimationFrame(check);
        else window.__resizes.push({ frames: -1, handlers: handled - event.timeStamp, width: container.clientWidth });
      };
      requestAnimationFrame(check);
    });`);
  const sizes = [];
  for (let i = 0; i < runs; i += 1) {
    const rect = { x: 0, y: 0, width: i % 2 ? 1500 : 1200, height: 900 };
    try {
      await driver.manage().window().setRect(rect);
    } catch (e) {
      console.log(`  window resize through WebDriver failed: ${e.message}`);
      break;
    }
    await waitFor(() => driver.executeScript('return window.__resizes.length >= arguments[0]', i + 1),
      { timeout: 10000, what: 'the resize to reach the page' }).catch(() => {});
  }
  const resizes = await driver.executeScript('return window.__resizes');
  if (resizes.length) {
    console.log(`report chart, ${resizes.length} resizes: frames from the resize event to the chart at its new width: ${resizes.map((r) => r.frames).join(', ')}`);
    console.log(`  resize handlers (event -> after the chart's) median ${ms(median(resizes.map((r) => r.handlers)))}; widths ${[...new Set(resizes.map((r) => r.width))].join(', ')}`);
  } else {
    console.log('report chart: no resize reached the page');
  }
} finally {
  await stage.close();
}

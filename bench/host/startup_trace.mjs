// Where the start-up's time goes: a table of moments from the program's start to the settled screen,
// the median over several runs.
//
//   node bench/host/startup_trace.mjs <build dir> [runs] [--mode signin|console] [--requests]
//   (--requests also lists every request of the last run: path, sent, answered)
//   (console starts the stand-in server on port 4200: run it under flock /tmp/orvane-e2e.lock)
//
// Each run starts the real program through WebKitWebDriver (as the end-to-end tests do; the driver's
// own start is not counted) with a fresh home. Process starts come from /proc (10 ms resolution), page
// moments from the page's navigation and resource timings, its paint entry and its marks
// (`orvane:boot` once the first script's static imports are evaluated, `orvane:style` once the whole style
// sheet applies, `orvane:i18n-ready`,
// `orvane:session-adopted`, `orvane:sign-in-painted`, `orvane:dashboard-*`). Every moment is given in ms
// after the program's process started. Needs e2e/node_modules.
import path from 'node:path';
import { e2eHelpers } from '../lib/e2e.mjs';
import { median } from '../lib/pages.mjs';
import { processKind, startTicks } from '../lib/processes.mjs';

const positional = process.argv.slice(2).filter((a, i, all) => !a.startsWith('--') && !all[i - 1]?.startsWith('--'));
const at = process.argv.indexOf('--mode');
const mode = at > 0 ? process.argv[at + 1] : 'signin';
const build = path.resolve(positional[0] ?? 'build/default');
const runs = Number(positional[1] ?? 5);
if (!['signin', 'console'].includes(mode) || !(runs > 0)) {
  console.error('usage: node bench/host/startup_trace.mjs <build dir> [runs] [--mode signin|console]');
  process.exit(2);
}
const { Stage, waitFor, ACCOUNTS, platformLogin, startRealProgram, startSandbox, writeSharedSession } =
  await e2eHelpers(build);

const TICK_MS = 1000 / 100;
// Milliseconds since boot (the clock /proc's process start times count in) of a wall-clock time.
const wallToBoot = (() => {
  const wall = Date.now();
  const mono = Number(process.hrtime.bigint()) / 1e6;
  return (t) => t - wall + mono;
})();
const startedAt = (pid) => startTicks(pid) * TICK_MS;
const kindOf = (pid) => processKind(pid, process.env.ORVANE_E2E_REAL_PROGRAM);

async function oneRun() {
  const stage = new Stage();
  try {
    await stage.startDisplay();
    if (mode === 'console') {
      await startSandbox(stage);
      const account = ACCOUNTS.platform;
      const answer = await platformLogin(account);
      await writeSharedSession(stage, answer, 'bench');
    }
    const { driver } = await startRealProgram(stage);
    const endMark = mode === 'console' ? 'orvane:dashboard-painted' : 'orvane:sign-in-painted';
    await waitFor(() => driver.executeScript('return performance.getEntriesByName(arguments[0]).length > 0', endMark),
      { timeout: 90000, interval: 50, what: endMark });
    const page = await driver.executeScript(`
      const nav = performance.getEntriesByType('navigation')[0] || {};
      return {
        origin: performance.timeOrigin,
        nav: { responseEnd: nav.responseEnd, domInteractive: nav.domInteractive, domContentLoaded: nav.domContentLoadedEventEnd },
        paint: performance.getEntriesByType('paint').map((e) => [e.name, e.startTime]),
        marks: performance.getEntriesByType('mark').map((e) => [e.name, e.startTime]),
        api: performance.getEntriesByType('resource').filter((e) => /^https?:/.test(e.name))
          .map((e) => [new URL(e.name).pathname, e.startTime, e.responseEnd]),
      };`);
    const procs = {};
    for (const pid of stage.stageProcesses()) {
      const kind = kindOf(pid);
      if (kind && !(kind in procs)) procs[kind] = startedAt(pid);
    }
    if (procs.host === undefined) throw new Error('the program\'s process was not found');
    const zero = procs.host;
    const pageTime = (t) => wallToBoot(page.origin + t) - zero;
    const row = new Map();
    row.set('web process started', procs.web - zero);
    row.set('network process started', procs.network - zero);
    row.set('document requested (navigation start)', pageTime(0));
    row.set('document received', pageTime(page.nav.responseEnd));
    row.set('document parsed (DOM interactive)', pageTime(page.nav.domInteractive));
    const mark = (name) => page.marks.find(([n]) => n === name)?.[1];
    const put = (label, t) => { if (t !== undefined) row.set(label, pageTime(t)); };
    put('first script ran (static imports evaluated)', mark('orvane:boot'));
    put('DOM content loaded (module scripts done)', page.nav.domContentLoaded);
    put('whole style sheet applied (React may draw)', mark('orvane:style'));
    put('language files in', mark('orvane:i18n-ready'));
    put('first contentful paint', page.paint.find(([n]) => n === 'first-contentful-paint')?.[1]);
    if (mode === 'console') {
      put('shared session adopted from the host', mark('orvane:session-adopted'));
      const access = page.api.find(([p]) => p.endsWith('/access'));
      if (access) {
        put('access check sent', access[1]);
        put('access check answered', access[2]);
      }
      const home = page.api.filter(([p]) => !p.endsWith('/access') && !p.includes('/notifications'));
      if (home.length) {
        put('home page: first request sent', Math.min(...home.map((h) => h[1])));
        put('home page: last answer in', Math.max(...home.map((h) => h[2])));
      }
      put('home page: figures drawn', mark('orvane:dashboard-drawn'));
      put('home page: figures painted', mark('orvane:dashboard-painted'));
    } else {
      put('sign-in form drawn', mark('orvane:sign-in-drawn'));
      put('sign-in form painted', mark('orvane:sign-in-painted'));
    }
    row.requests = page.api.map(([p, sent, answered]) => [p, pageTime(sent), pageTime(answered)]);
    return row;
  } finally {
    await stage.close();
  }
}

const finiteMedian = (xs) => {
  const finite = xs.filter((x) => Number.isFinite(x));
  return finite.length ? median(finite) : NaN;
};

await oneRun(); // warms the page cache
const rows = [];
for (let i = 0; i < runs; i += 1) rows.push(await oneRun());
const labels = [...new Set(rows.flatMap((r) => [...r.keys()]))];
console.log(`mode: ${mode}, runs: ${runs}; ms after the program's process started (median, min-max)`);
console.log('| moment | median ms | range |\n|---|---:|---|');
for (const label of labels.sort((a, b) => finiteMedian(rows.map((r) => r.get(a))) - finiteMedian(rows.map((r) => r.get(b))))) {
  const xs = rows.map((r) => r.get(label)).filter((x) => Number.isFinite(x));
  console.log(`| ${label} | ${finiteMedian(xs).toFixed(0)} | ${Math.min(...xs).toFixed(0)}-${Math.max(...xs).toFixed(0)} |`);
}
if (process.argv.includes('--requests')) {
  console.log('\nrequests of the last run (ms after the program\'s process started)\n| path | sent | answered |\n|---|---:|---:|');
  for (const [p, sent, answered] of rows.at(-1).requests) console.log(`| ${p} | ${sent.toFixed(0)} | ${answered.toFixed(0)} |`);
}

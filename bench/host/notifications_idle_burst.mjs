// The bell's background cost in the real program against the stand-in server: CPU of the WebKit web
// process over 60 s with the bell's popover open and the stream connected, then a burst of 200
// pushed notifications (are all of them seen, and the longest gap between animation frames).
// Usage: flock /tmp/orvane-e2e.lock node bench/host/notifications_idle_burst.mjs <build dir>
// (needs e2e/node_modules; uses port 4200, hence the lock)
import path from 'node:path';
import { e2eHelpers } from '../lib/e2e.mjs';
import { cpuTicks, processKind } from '../lib/processes.mjs';

const build = path.resolve(process.argv[2] ?? 'build/default');
const {
  Stage,
  waitFor,
  ACCOUNTS,
  API_PORT,
  platformLogin,
  startRealProgram,
  startSandbox,
  waitForConsole,
  writeSharedSession,
} = await e2eHelpers(build);

const ticks = cpuTicks;
const HZ = 100;
const account = ACCOUNTS.merchant;

const stage = new Stage();
try {
  await stage.startDisplay();
  await startSandbox(stage);
  const answer = await platformLogin(account);
  await writeSharedSession(stage, answer, 'bench');
  const page = await startRealProgram(stage);
  const { driver } = page;
  await waitForConsole(driver, 90000);
  await driver.executeScript('document.querySelector("[data-testid=notification-bell]").click()');
  await waitFor(() => driver.executeScript('return !!document.querySelector("[data-testid=notification-popover]")'), { what: 'the popover' });
  await new Promise((res) => setTimeout(res, 5000));

  // Every process of the program: the host, its WebKit web and network processes.
  const kinds = { host: 'host process', web: 'web process', network: 'network process' };
  const kindOf = (pid) => kinds[processKind(pid, process.env.ORVANE_E2E_REAL_PROGRAM)] ?? null;
  const watched = stage.stageProcesses().map((pid) => ({ pid, kind: kindOf(pid) })).filter((p) => p.kind);
  // The start-up's after-work (JIT, garbage collection, late chunks) is not idle: wait until a 5-s
  // window of the web process costs at most one clock tick (at most 2 minutes), then measure.
  const web = watched.filter((p) => p.kind === 'web process');
  const quietFrom = Date.now();
  for (;;) {
    const b = web.map((p) => ticks(p.pid));
    await new Promise((res) => setTimeout(res, 5000));
    if (web.every((p, i) => ticks(p.pid) - b[i] <= 1) || Date.now() - quietFrom > 120000) break;
  }
  console.log(`the web process was quiet ${((Date.now() - quietFrom) / 1000).toFixed(0)} s after the popover opened (+5 s)`);
  const before = watched.map((p) => ticks(p.pid));
  const t0 = Date.now();
  await new Promise((res) => setTimeout(res, 60000));
  const seconds = (Date.now() - t0) / 1000;
  watched.forEach(({ pid, kind }, i) => {
    const cpu = (ticks(pid) - before[i]) / HZ / seconds * 100;
    console.log(`idle with the popover open and the stream connected, ${kind} ${pid}: ${cpu.toFixed(2)} % of a core over ${seconds.toFixed(0)} s`);
  });

  // The burst: record every id the page's stream delivers and the gaps between frames.
  await driver.executeScript(`
    window.__burst = { ids: new Set(), gaps: [], last: performance.now(), on: true };
    const frame = (t) => { const b = window.__burst; b.gaps.push(t - b.last); b.last = t; if (b.on) requestAnimationFrame(frame); };
    requestAnimationFrame(frame);
    new MutationObserver(() => {
      for (const e of document.querySelectorAll('[data-notification-id]')) window.__burst.ids.add(e.getAttribute('data-notification-id'));
    }).observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-notification-id'] });`);
  // One after another, so that the server's order is the order of `pushed`: the popover keeps the newest
  // POPOVER_LIST_MAX (50), and arrivals within one frame replace each other before they are drawn.
  const pushed = [];
  const start = Date.now();
  for (let i = 0; i < 200; i += 1) {
    const res = await fetch(`http://localhost:${API_PORT}/sandbox/notifications`, {
      method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ company: account.company, username: account.username, title: `burst ${i}`, type: 'system.message' }),
    });
    pushed.push((await res.json()).id);
  }
  const pushMs = Date.now() - start;
  const newest = pushed.slice(-50);
  const listed = () => driver.executeScript(
    'return [...document.querySelectorAll("[data-testid=notification-list] [data-notification-id]")].map((e) => e.getAttribute("data-notification-id"))');
  let lastListed = [];
  const shown = await waitFor(async () => {
    const ids = await listed();
    lastListed = ids;
    return newest.every((id) => ids.includes(id)) ? ids : null;
  }, { timeout: 60000, interval: 250, what: 'the newest 50 pushes in the popover' }).catch(() => null);
  const result = await driver.executeScript('window.__burst.on = false; return { gaps: window.__burst.gaps }');
  const gaps = result.gaps.slice(1);
  const missing = shown ? 0 : newest.filter((id) => !lastListed.includes(id)).length;
  console.log(`burst of 200 pushes one after another (${pushMs} ms to push): ` +
    (shown ? 'the popover shows the newest 50' : `the popover did not show the newest 50 within 60 s (${missing} of them missing)`) +
    `; longest frame gap ${Math.max(...gaps).toFixed(1)} ms, frames over 50 ms: ${gaps.filter((g) => g > 50).length} of ${gaps.length}`);
  if (!shown) process.exitCode = 1;
} finally {
  await stage.close();
}

// The bell's background cost in the real program against the stand-in server: CPU of the WebKit web
// process over 60 s with the bell's popover open and the stream connected, then a burst of 200
// pushed notifications (are all of them seen, and the longest gap between animation frames).
// Usage: flock /tmp/orvane-e2e.lock node bench/host/notifications_idle_burst.mjs <build dir>
// (needs e2e/node_modules; uses port 4200, hence the lock)
import fs from 'node:fs';
import path from 'node:path';

const build = path.resolve(process.argv[2] ?? 'build/default');
process.env.ORVANE_E2E_REAL_PROGRAM ??= path.join(build, 'host/orvane_monetization');
process.env.ORVANE_E2E_SESSION_TOOL ??= path.join(build, 'session/orvane-session');
process.env.ORVANE_E2E_SANDBOX ??= path.join(build, 'platform_sandbox/orvane-platform-sandbox');
process.env.ORVANE_E2E_BUILD_DIR ??= build;
// The helpers read the program paths when they load, so after the lines above.
const { Stage, waitFor } = await import('../../e2e/lib/harness.js');
const { ACCOUNTS, API_PORT, platformLogin, sessionTool, startRealProgram, startSandbox, userKeyOf, waitForConsole } =
  await import('../../e2e/lib/auth-helpers.js');

const ticks = (pid) => {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return Number(fields[11]) + Number(fields[12]); // utime + stime
};
const HZ = 100;
const account = ACCOUNTS.merchant;

const stage = new Stage();
try {
  await stage.startDisplay();
  await startSandbox(stage);
  const answer = await platformLogin(account);
  const r = await sessionTool(stage, ['write'], JSON.stringify({
    accessToken: answer.access_token, refreshToken: answer.refresh_token, idToken: answer.id_token ?? null,
    expiresAt: Date.now() + answer.expires_in * 1000, orgId: answer.org_id,
    userKey: userKeyOf(answer.access_token, answer.org_id), scopes: answer.scopes ?? [], updatedBy: 'bench',
  }));
  if (r.status !== 0) throw new Error(r.output);
  const page = await startRealProgram(stage);
  const { driver } = page;
  await waitForConsole(driver, 90000);
  await driver.executeScript('document.querySelector("[data-testid=notification-bell]").click()');
  await waitFor(() => driver.executeScript('return !!document.querySelector("[data-testid=notification-popover]")'), { what: 'the popover' });
  await new Promise((res) => setTimeout(res, 5000));

  const web = stage.stageProcesses().filter((pid) => {
    try { return /WebKitWebProcess/.test(fs.readlinkSync(`/proc/${pid}/exe`)); } catch { return false; }
  });
  const before = web.map(ticks);
  const t0 = Date.now();
  await new Promise((res) => setTimeout(res, 60000));
  const seconds = (Date.now() - t0) / 1000;
  web.forEach((pid, i) => {
    const cpu = (ticks(pid) - before[i]) / HZ / seconds * 100;
    console.log(`idle with the popover open and the stream connected, web process ${pid}: ${cpu.toFixed(2)} % of a core over ${seconds.toFixed(0)} s`);
  });

  // The burst: record every id the page's stream delivers and the gaps between frames.
  await driver.executeScript(`
    window.__burst = { ids: new Set(), gaps: [], last: performance.now(), on: true };
    const frame = (t) => { const b = window.__burst; b.gaps.push(t - b.last); b.last = t; if (b.on) requestAnimationFrame(frame); };
    requestAnimationFrame(frame);
    new MutationObserver(() => {
      for (const e of document.querySelectorAll('[data-notification-id]')) window.__burst.ids.add(e.getAttribute('data-notification-id'));
    }).observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-notification-id'] });`);
  const pushed = [];
  const start = Date.now();
  await Promise.all(Array.from({ length: 200 }, async (_, i) => {
    const res = await fetch(`http://localhost:${API_PORT}/sandbox/notifications`, {
      method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ company: account.company, username: account.username, title: `burst ${i}`, type: 'system.message' }),
    });
    pushed.push((await res.json()).id);
  }));
  const pushMs = Date.now() - start;
  await waitFor(async () => {
    const seen = await driver.executeScript('return [...window.__burst.ids]');
    return pushed.every((id) => seen.includes(id));
  }, { timeout: 60000, interval: 250, what: 'every pushed id on the page' }).catch(() => undefined);
  const result = await driver.executeScript('window.__burst.on = false; return { seen: [...window.__burst.ids], gaps: window.__burst.gaps }');
  const seen = new Set(result.seen);
  const missing = pushed.filter((id) => !seen.has(id));
  const gaps = result.gaps.slice(1);
  console.log(`burst of 200 pushes (${pushMs} ms to push): ${200 - missing.length} shown on the page, ${missing.length} missing; ` +
    `longest frame gap ${Math.max(...gaps).toFixed(1)} ms, frames over 50 ms: ${gaps.filter((g) => g > 50).length} of ${gaps.length}`);
} finally {
  await stage.close();
}

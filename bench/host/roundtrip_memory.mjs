// Command round trip page -> host -> page over 1,000 take_pending_sso_results calls, and the resident
// memory of the program and its WebKit processes when idle after start.
// Usage: node bench/host/roundtrip_memory.mjs <build dir>   (needs e2e/node_modules: scripts/bootstrap)
import fs from 'node:fs';
import path from 'node:path';

import { Stage, waitFor } from '../../e2e/lib/harness.js';

const build = path.resolve(process.argv[2] ?? 'build/default');
const program = path.join(build, 'host/orvane_monetization_standin');

const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)];
};

function memoryOf(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const rss = Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0);
  let pss = 0;
  try { pss = Number(/Pss:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0); } catch { /* old kernel */ }
  const exe = fs.readlinkSync(`/proc/${pid}/exe`);
  return { pid, exe: path.basename(exe), rssKiB: rss, pssKiB: pss };
}

const stage = new Stage();
try {
  await stage.startDisplay();
  const page = await stage.startProgram({ program });
  const times = await page.driver.executeAsyncScript(`
    const done = arguments[0];
    const host = window.__ORVANE_HOST__;
    const times = [];
    (async () => {
      for (let i = 0; i < 50; i += 1) await host.invoke('take_pending_sso_results');
      for (let i = 0; i < 1000; i += 1) {
        const t0 = performance.now();
        await host.invoke('take_pending_sso_results');
        times.push(performance.now() - t0);
      }
      done(times);
    })().catch((e) => done(String(e)));`);
  if (!Array.isArray(times)) throw new Error(times);
  console.log(`round trip over ${times.length} take_pending_sso_results calls: median ${quantile(times, 0.5).toFixed(3)} ms, ` +
    `p99 ${quantile(times, 0.99).toFixed(3)} ms, max ${Math.max(...times).toFixed(3)} ms (target: median < 1 ms)`);

  // Idle: let the page settle, then sum the program's processes.
  await new Promise((r) => setTimeout(r, 5000));
  const pids = stage.stageProcesses().filter((pid) => {
    try { return /orvane_monetization_standin|WebKit(Web|Network)Process/.test(fs.readlinkSync(`/proc/${pid}/exe`)); } catch { return false; }
  });
  const rows = pids.map(memoryOf);
  for (const r of rows) console.log(`  ${r.exe} (pid ${r.pid}): RSS ${(r.rssKiB / 1024).toFixed(1)} MiB, PSS ${(r.pssKiB / 1024).toFixed(1)} MiB`);
  const sum = (k) => rows.reduce((a, r) => a + r[k], 0) / 1024;
  console.log(`idle memory, program + WebKit processes: RSS ${sum('rssKiB').toFixed(1)} MiB, PSS ${sum('pssKiB').toFixed(1)} MiB`);
  await waitFor(() => true);
} finally {
  await stage.close();
}

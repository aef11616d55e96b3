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
    // The page's clock is coarse (WebKit rounds performance.now()), so single calls are not timed:
    // the 1,000 calls run in 100 blocks of 10 and each block's time is divided by 10.
    const blocks = [];
    (async () => {
      for (let i = 0; i < 50; i += 1) await host.invoke('take_pending_sso_results');
      const start = performance.now();
      for (let b = 0; b < 100; b += 1) {
        const t0 = performance.now();
        for (let i = 0; i < 10; i += 1) await host.invoke('take_pending_sso_results');
        blocks.push((performance.now() - t0) / 10);
      }
      done({ blocks, total: performance.now() - start });
    })().catch((e) => done(String(e)));`);
  if (typeof times === 'string') throw new Error(times);
  const { blocks, total } = times;
  console.log(`round trip, 1,000 sequential take_pending_sso_results calls: ${total.toFixed(1)} ms in all, ` +
    `mean ${(total / 1000).toFixed(3)} ms per call`);
  console.log(`per call, over 100 blocks of 10: median ${quantile(blocks, 0.5).toFixed(3)} ms, ` +
    `p99 ${quantile(blocks, 0.99).toFixed(3)} ms, max ${Math.max(...blocks).toFixed(3)} ms (target: median < 1 ms)`);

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

// Start-up benchmark: from exec to the page's first host call, the host program against the floor (a
// bare WebKitGTK window loading the same assets from a custom scheme), run by run in pairs under one
// private Xvfb. Usage: node bench/host/startup.mjs <build dir> [pairs]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const build = path.resolve(process.argv[2] ?? 'build/default');
const pairs = Number(process.argv[3] ?? 15);
const programs = {
  host: path.join(build, 'bench/host/orvane_startup_probe'),
  floor: path.join(build, 'bench/host/bare_webkit_probe'),
};

function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1440x900x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  return new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (c) => {
      text += c;
      if (text.includes('\n')) resolve({ xvfb, display: `:${text.trim()}` });
    });
    xvfb.once('exit', () => reject(new Error('Xvfb exited')));
  });
}

function once(program, display) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-bench-'));
  for (const d of ['run', 'home', 'session']) fs.mkdirSync(path.join(root, d), { mode: 0o700 });
  const env = {
    PATH: process.env.PATH, DISPLAY: display, HOME: path.join(root, 'home'), XDG_RUNTIME_DIR: path.join(root, 'run'),
    ORVANE_SESSION_RUNTIME_DIR: path.join(root, 'session'), NO_AT_BRIDGE: '1', GDK_BACKEND: 'x11',
  };
  return new Promise((resolve, reject) => {
    const start = process.hrtime.bigint();
    const child = spawn(program, [], { env, stdio: ['ignore', 'pipe', 'ignore'] });
    let out = '';
    const timer = setTimeout(() => { child.kill('SIGKILL'); reject(new Error(`${program} never called the host`)); }, 60000);
    child.stdout.on('data', (c) => { out += c; });
    child.once('exit', () => {
      clearTimeout(timer);
      fs.rmSync(root, { recursive: true, force: true });
      const match = /first-call (\d+)/.exec(out);
      if (!match) reject(new Error(`${program}: no first call (${out})`));
      else resolve(Number(BigInt(match[1]) - start) / 1e6);
    });
  });
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const { xvfb, display } = await startXvfb();
try {
  // One untimed run of each warms the page cache.
  await once(programs.floor, display);
  await once(programs.host, display);
  const host = [];
  const floor = [];
  for (let i = 0; i < pairs; i += 1) {
    // Alternate which goes first so that neither always runs on a warmer machine.
    if (i % 2 === 0) { floor.push(await once(programs.floor, display)); host.push(await once(programs.host, display)); }
    else { host.push(await once(programs.host, display)); floor.push(await once(programs.floor, display)); }
  }
  const ratios = host.map((h, i) => h / floor[i]);
  console.log(`pairs: ${pairs}`);
  console.log(`floor (bare WebKitGTK) median: ${median(floor).toFixed(1)} ms  [${floor.map((x) => x.toFixed(0)).join(' ')}]`);
  console.log(`host  (orvane_monetization) median: ${median(host).toFixed(1)} ms  [${host.map((x) => x.toFixed(0)).join(' ')}]`);
  console.log(`median of per-pair ratios host/floor: ${median(ratios).toFixed(3)} (target <= 1.25)`);
} finally {
  xvfb.kill();
}

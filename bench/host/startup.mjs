// Start-up benchmark, run by run in alternating pairs under one private Xvfb, against a floor measured
// in the same run.
//
//   node bench/host/startup.mjs <build dir> [rounds] [--mode signin|console|first-call] [--save DIR] [--frames]
//     [--font-asks]
//
// signin (default): exec -> the sign-in form settled on screen, the real program (no session) against two
//   floors: floor_window (the reference: a bare GTK 3 + WebKitGTK window with a small light form from a
//   custom scheme) and bare_form_window (the same kind of window showing our own dark form), both painting
//   as the program does (no compositing), plus the reference under WebKit's default painting for
//   comparison only. "Settled" is the first frame that equals, within a small pixel tolerance, the frame
//   the screen then keeps (screen_settle watches the X server's damage from the exec on). Each round runs
//   all four, in an order that rotates from round to round.
// console: exec -> the signed-in console settled, with a session already in the shared file, against the
//   same floors. Starts the stand-in server on port 4200: hold the e2e lock
//   (flock /tmp/orvane-e2e.lock node bench/host/startup.mjs build/default 9 --mode console).
// first-call: exec -> the page's first host call, the host with the stand-in page against
//   bare_webkit_probe (the same assets from the same scheme).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

import { median } from '../lib/pages.mjs';

const positional = process.argv.slice(2).filter((a, i, all) => !a.startsWith('--') && !all[i - 1]?.startsWith('--'));
const flag = (name, fallback) => {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && process.argv[at + 1] ? process.argv[at + 1] : fallback;
};
const build = path.resolve(positional[0] ?? 'build/default');
const pairs = Number(positional[1] ?? 15);
const mode = flag('mode', 'signin');
const saveDir = flag('save', '');
// --frames: also print, for each run of the program, the distinct frames the screen showed (ms after exec).
const showFrames = process.argv.includes('--frames');
// --font-asks: also print, for each run of the program, the font searches of its web process by family
// (fontconfig_asks preloaded; the searches slow the run a little, so its times are not the benchmark's).
const fontAsks = process.argv.includes('--font-asks');
if (!['signin', 'console', 'first-call'].includes(mode) || !(pairs > 0)) {
  console.error('usage: node bench/host/startup.mjs <build dir> [pairs] [--mode signin|console|first-call] [--save DIR] [--frames] [--font-asks]');
  process.exit(2);
}

const bin = {
  real: path.join(build, 'host/orvane_monetization'),
  settle: path.join(build, 'bench/host/screen_settle'),
  form: path.join(build, 'bench/host/bare_form_window'),
  reference: path.join(build, 'bench/host/floor_window'),
  probeHost: path.join(build, 'bench/host/orvane_startup_probe'),
  probeFloor: path.join(build, 'bench/host/bare_webkit_probe'),
  sandbox: path.join(build, 'platform_sandbox/orvane-platform-sandbox'),
  session: path.join(build, 'session/orvane-session'),
  ...(fontAsks ? { fontAsks: path.join(build, 'bench/host/libfontconfig_asks.so') } : {}),
};
for (const [name, file] of Object.entries(bin)) {
  if (!fs.existsSync(file)) throw new Error(`missing ${name}: ${file} (build the default preset first)`);
}

const API_PORT = 4200;
const API_BASE = `http://localhost:${API_PORT}/api/v1`;
const DEMO_PASSWORD = 'bench-demo-password';

function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1440x900x24', '-nolisten', 'tcp', '-noreset'], {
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

// A private home and runtime per run, as on a machine where the program runs for the first time.
function freshDirs(sessionSeed) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-bench-'));
  const dirs = {};
  for (const d of ['run', 'home', 'session', 'data', 'config', 'cache']) {
    dirs[d] = path.join(root, d);
    fs.mkdirSync(dirs[d], { mode: 0o700 });
  }
  if (sessionSeed) fs.writeFileSync(path.join(dirs.session, 'orvane-session.json'), sessionSeed, { mode: 0o600 });
  return { root, dirs };
}

function envFor(display, dirs) {
  return {
    PATH: process.env.PATH, LANG: 'C.UTF-8', DISPLAY: display, HOME: dirs.home, XDG_RUNTIME_DIR: dirs.run,
    XDG_DATA_HOME: dirs.data, XDG_CONFIG_HOME: dirs.config, XDG_CACHE_HOME: dirs.cache,
    ORVANE_SESSION_RUNTIME_DIR: dirs.session, NO_AT_BRIDGE: '1', GTK_A11Y: 'none', GDK_BACKEND: 'x11',
  };
}

function runToEnd(program, args, env, timeout = 120000) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    const timer = setTimeout(() => { child.kill('SIGKILL'); reject(new Error(`${program} did not finish`)); }, timeout);
    child.stdout.on('data', (c) => { out += c; });
    child.stderr.on('data', (c) => { err += c; });
    // 'close', not 'exit': the web view's own processes hold the output pipes until they are gone too, and
    // the run's directories may be removed only then (they write their caches there as they close).
    child.once('close', (status) => { clearTimeout(timer); resolve({ status, out, err }); });
  });
}

// The searches of the process that searched most (the web process), by family: "total (family count, ...)".
function fontSearches(dir) {
  const lists = fs.readdirSync(dir).map((name) => fs.readFileSync(path.join(dir, name), 'utf8').split('\n').filter(Boolean));
  const most = lists.sort((a, b) => b.length - a.length)[0] ?? [];
  const byFamily = new Map();
  for (const family of most) byFamily.set(family, (byFamily.get(family) ?? 0) + 1);
  const rows = [...byFamily].sort((a, b) => b[1] - a[1]).map(([family, n]) => `${family} ${n}`);
  return `${most.length} (${rows.join(', ')})`;
}

let runNumber = 0;
// exec -> settled (ms) of one program under screen_settle.
async function settled(program, display, sessionSeed, extraEnv = {}) {
  const { root, dirs } = freshDirs(sessionSeed);
  runNumber += 1;
  const args = ['--frames', '--quiet-ms', '2500', '--timeout-ms', '60000'];
  let keep = '';
  if (saveDir) {
    keep = path.join(saveDir, `${String(runNumber).padStart(2, '0')}-${path.basename(program)}`);
    fs.mkdirSync(keep, { recursive: true });
    args.push('--save', keep);
  }
  try {
    const asks = fontAsks && program === bin.real ? path.join(root, 'asks') : '';
    if (asks) {
      fs.mkdirSync(asks);
      extraEnv = { ...extraEnv, LD_PRELOAD: bin.fontAsks, ORVANE_FONTCONFIG_ASKS_DIR: asks };
    }
    const r = await runToEnd(bin.settle, [...args, '--', program], { ...envFor(display, dirs), ...extraEnv });
    if (asks) console.log(`font searches of run ${runNumber}: ${fontSearches(asks)}`);
    const lines = r.out.trim().split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
    const result = lines.pop();
    if (showFrames && program === bin.real) console.log(`frames of run ${runNumber}: ${JSON.stringify(lines)}`);
    if (result.timedOut || result.exited) throw new Error(`${program} never settled: ${JSON.stringify(result)} ${r.err}`);
    // Our sign-in screens are dark. On a loaded machine the blank (light) page before the form can stay
    // quiet for longer than the quiet period and pass for the kept frame: such a run measured nothing.
    // (The reference's page is light itself, so this check cannot tell for it.)
    const kept = lines.at(-1);
    if (mode === 'signin' && program !== bin.reference && kept && kept.light > 0.5) return null;
    return result.settledMs;
  } finally {
    fs.rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

// exec -> the page's first host call (ms).
async function firstCall(program, display) {
  const { root, dirs } = freshDirs(null);
  const start = process.hrtime.bigint();
  try {
    const r = await runToEnd(program, [], envFor(display, dirs), 60000);
    const match = /first-call (\d+)/.exec(r.out);
    if (!match) throw new Error(`${program}: no first call (${r.out})`);
    return Number(BigInt(match[1]) - start) / 1e6;
  } finally {
    fs.rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

function portAnswers(port) {
  return new Promise((resolve) => {
    const socket = net.connect({ host: '127.0.0.1', port });
    socket.once('connect', () => { socket.destroy(); resolve(true); });
    socket.once('error', () => resolve(false));
  });
}

// The stand-in server on port 4200 and a session of the platform account, as the shared file holds it.
async function signedInSession() {
  if (await portAnswers(API_PORT)) throw new Error(`port ${API_PORT} is taken; stop what listens there`);
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-bench-sandbox-'));
  // Tokens that outlive the benchmark: the seeded refresh token is single-use and is never spent.
  const server = spawn(bin.sandbox, ['--port', String(API_PORT), '--data-dir', data, '--access-token-ttl', '86400'], {
    env: { ...process.env, ORVANE_SANDBOX_DEMO_PASSWORD: DEMO_PASSWORD }, stdio: 'ignore',
  });
  const stop = () => { server.kill('SIGKILL'); fs.rmSync(data, { recursive: true, force: true }); };
  try {
    for (let i = 0; ; i += 1) {
      try {
        if ((await fetch(`${API_BASE}/auth/sso/enforce-status?company=orvane`)).ok) break;
      } catch { /* not up yet */ }
      if (i > 600 || server.exitCode !== null) throw new Error('the stand-in server did not start');
      await new Promise((r) => setTimeout(r, 100));
    }
    const res = await fetch(`${API_BASE}/auth/headless-login`, {
      method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ companyName: 'orvane', username: 'ops-admin', password: DEMO_PASSWORD, productId: 'monetization' }),
    });
    if (!res.ok) throw new Error(`demo sign-in refused: ${res.status}`);
    const t = await res.json();
    const sub = JSON.parse(Buffer.from(t.access_token.split('.')[1], 'base64url').toString('utf8')).sub;
    // A session valid for the whole benchmark (the server's token lives long enough for one run each).
    const write = {
      accessToken: t.access_token, refreshToken: t.refresh_token, idToken: t.id_token ?? null,
      expiresAt: Date.now() + t.expires_in * 1000, orgId: t.org_id, userKey: `${sub}:${t.org_id}`,
      scopes: t.scopes ?? [], updatedBy: 'startup-bench',
    };
    const { root, dirs } = freshDirs(null);
    const child = spawn(bin.session, ['write'], { env: { ...process.env, ORVANE_SESSION_RUNTIME_DIR: dirs.session } });
    child.stdin.end(JSON.stringify(write));
    await new Promise((r) => child.once('exit', r));
    const seed = fs.readFileSync(path.join(dirs.session, 'orvane-session.json'), 'utf8');
    fs.rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    return { seed, stop };
  } catch (e) {
    stop();
    throw e;
  }
}

const NO_COMPOSITING = { WEBKIT_DISABLE_COMPOSITING_MODE: '1' };

const { xvfb, display } = await startXvfb();
let server = null;
try {
  // The programs of one round; the first is measured against each of the others.
  let entrants;
  if (mode === 'first-call') {
    entrants = [
      { name: 'host with the stand-in page, first host call', measure: () => firstCall(bin.probeHost, display) },
      { name: 'bare WebKitGTK probe, first call', measure: () => firstCall(bin.probeFloor, display) },
    ];
  } else {
    let seed = null;
    if (mode === 'console') {
      server = await signedInSession();
      seed = server.seed;
    }
    entrants = [
      { name: mode === 'console' ? 'orvane_monetization, signed-in console settled' : 'orvane_monetization, sign-in form settled',
        measure: () => settled(bin.real, display, seed) },
      // The floors paint as the program does (CPU, no compositing): WebKit's default policy composites
      // through GL, which under Xvfb is software GL and far slower, and would flatter the program. The
      // reference under its default policy is listed for comparison; it never counts as the floor.
      { name: 'floor_window (reference), form settled', measure: () => settled(bin.reference, display, null, NO_COMPOSITING) },
      { name: 'bare_form_window, our form settled', measure: () => settled(bin.form, display, null, NO_COMPOSITING) },
      { name: 'floor_window (reference) with WebKit default painting, form settled', informative: true,
        measure: () => settled(bin.reference, display, null) },
    ];
  }
  // One untimed run of each warms the page cache.
  for (const e of entrants) await e.measure();
  const times = entrants.map(() => []);
  let discarded = 0;
  for (let round = 0; round < pairs; round += 1) {
    // Rotate which goes first so that none always runs on a warmer (or busier) machine.
    const order = entrants.map((_, i) => (i + round) % entrants.length);
    for (let attempt = 0; ; attempt += 1) {
      const got = [];
      for (const i of order) got[i] = await entrants[i].measure();
      if (got.every((t) => t !== null)) {
        got.forEach((t, i) => times[i].push(t));
        break;
      }
      discarded += 1;
      if (attempt >= 4) throw new Error('five rounds in a row ended on a blank page; the machine is too loaded to measure');
    }
  }
  console.log(`mode: ${mode}, rounds: ${pairs}`);
  entrants.forEach((e, i) => {
    console.log(`${e.name}: median ${median(times[i]).toFixed(1)} ms  [${times[i].map((x) => x.toFixed(0)).join(' ')}]`);
  });
  const ours = times[0];
  for (let i = 1; i < entrants.length; i += 1) {
    const ratios = ours.map((t, r) => t / times[i][r]);
    console.log(`median of per-round ratios ours / ${entrants[i].name.split(',')[0]}: ${median(ratios).toFixed(3)}`);
  }
  const floorTimes = times.slice(1).filter((_, j) => !entrants[j + 1].informative);
  if (floorTimes.length > 1) {
    // Against whichever floor was faster in each round: the honest floor.
    const fastest = ours.map((t, r) => t / Math.min(...floorTimes.map((f) => f[r])));
    console.log(`median of per-round ratios ours / the faster floor of the round: ${median(fastest).toFixed(3)}`);
    const floors = entrants.slice(1).map((_, j) => median(times[j + 1]));
    console.log(`floor medians: ${entrants.slice(1).map((e, j) => `${e.name.split(',')[0]} ${floors[j].toFixed(1)} ms`).join(', ')}`);
  }
  if (discarded) console.log(`rounds measured again because a run ended on the blank page before the form: ${discarded}`);
} finally {
  server?.stop();
  xvfb.kill();
}

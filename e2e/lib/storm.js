// Pieces of the renewal storm: several copies of the program sharing one session directory, another
// product renewing through the session tool, a sampler of the shared file and the synchronised
// keep-alive trigger.
import fs from 'node:fs';
import path from 'node:path';
import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';

import { freePort, processEnded, waitFor, within } from './harness.js';
import { API_BASE, API_PORT, programs, userKeyOf } from './auth-helpers.js';

const SANDBOX = `http://127.0.0.1:${API_PORT}`;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// A request to the stand-in server that hangs ends after this long, as a failure.
const REQUEST_MS = 30000;

// Processes (other than ours) whose environment holds `entry` (for example XDG_RUNTIME_DIR=...).
function processesWithEnv(entry) {
  const pids = [];
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name) || Number(name) === process.pid) continue;
    try {
      if (fs.readFileSync(`/proc/${name}/environ`, 'latin1').split('\0').includes(entry)) pids.push(Number(name));
    } catch { /* gone or not ours */ }
  }
  return pids;
}

// How long one WebDriver call to a copy may take on a loaded machine before the copy counts as stuck.
const CALL_MS = 120000;

function tail(file, bytes = 4000) {
  try {
    const text = fs.readFileSync(file, 'latin1');
    return text.length > bytes ? `...${text.slice(-bytes)}` : text;
  } catch (e) {
    return `(no output: ${e.code ?? e.message})`;
  }
}

function commandOf(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').split('\0').filter(Boolean).join(' ');
  } catch {
    return '(gone)';
  }
}

// One copy of the real program with its own single-instance directory and web storage (its own
// XDG directories, and a driver of its own that passes them on), sharing the stage's session directory.
// The driver's output, which carries the program's, goes to a file per start under the copy's folder.
export async function startCopy(stage, index) {
  const root = path.join(stage.root, `copy-${index}`);
  const dirs = {
    XDG_RUNTIME_DIR: path.join(root, 'runtime'),
    XDG_DATA_HOME: path.join(root, 'data'),
    XDG_CONFIG_HOME: path.join(root, 'config'),
    XDG_CACHE_HOME: path.join(root, 'cache'),
  };
  for (const dir of Object.values(dirs)) fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
  const marker = `XDG_RUNTIME_DIR=${dirs.XDG_RUNTIME_DIR}`;
  const starts = fs.readdirSync(root).filter((name) => name.startsWith('output-')).length;
  const logFile = path.join(root, `output-${starts + 1}.log`);
  const copy = {
    index,
    driver: null,
    logFile,
    // What the copy shows now, for a failure message: its processes, its page and its output's tail.
    async report() {
      const processes = processesWithEnv(marker).map((pid) => `  ${pid} ${commandOf(pid).slice(0, 160)}`);
      let page = '(no WebDriver session)';
      if (copy.driver) {
        try {
          page = JSON.stringify(await within(copy.driver.executeScript(`return {
            location: location.href, readyState: document.readyState, bridge: !!window.__ORVANE_HOST__,
            signIn: !!document.querySelector('[data-testid="login-submit"]'),
            console: !!document.querySelector('[data-testid="monetization-page-shell"]'),
            text: document.body ? document.body.innerText.slice(0, 300) : null };`), 15000, `copy ${index}'s page`));
        } catch (e) {
          page = `(does not answer: ${e.message})`;
        }
      }
      return [`copy ${index}, start ${starts + 1}:`, `processes:`, ...(processes.length ? processes : ['  (none)']),
        `page: ${page}`, `output (${logFile}):`, tail(logFile)].join('\n');
    },
    // The error, with what the copy shows appended.
    async explain(error) {
      const report = await copy.report();
      console.log(report);
      return new Error(`${error.message}\n${report}`, { cause: error });
    },
    // Runs a script in the copy's page; a call that does not answer in time fails with the copy's report.
    async execute(script, ...args) {
      try {
        return await within(copy.driver.executeScript(script, ...args), CALL_MS, `copy ${index}'s page`);
      } catch (e) {
        throw await copy.explain(e);
      }
    },
    // Every process of this copy (the program, its web processes and its driver) at once, as a crash would.
    killed: [],
    kill() {
      copy.killed = processesWithEnv(marker);
      for (const pid of copy.killed) {
        try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
      }
      return copy.killed.length;
    },
    // Until the killed processes have ended, they still hold their single-instance lock and socket.
    async gone() {
      try {
        await waitFor(() => copy.killed.every(processEnded) && processesWithEnv(marker).length === 0,
          { timeout: 20000, what: `copy ${index} to be gone` });
      } catch (e) {
        throw await copy.explain(e);
      }
    },
    async quit() {
      if (copy.driver) {
        try { await within(copy.driver.quit(), 30000, `copy ${index}'s driver`); } catch { /* already gone */ }
      }
      try {
        await waitFor(() => processesWithEnv(marker).length === 0, { timeout: 20000, what: `copy ${index} to exit` });
      } catch {
        for (const pid of processesWithEnv(marker)) {
          try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
        }
      }
    },
  };
  stage.cleanups.push(() => copy.quit());
  const log = fs.openSync(logFile, 'a');
  try {
    const port = await freePort();
    const driverProcess = stage.spawn('WebKitWebDriver', [`--port=${port}`],
      { env: stage.env(dirs), stdio: ['ignore', log, log] });
    const driverUrl = `http://127.0.0.1:${port}`;
    await waitFor(async () => {
      if (driverProcess.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${driverProcess.exitCode}`);
      const res = await fetch(`${driverUrl}/status`);
      return res.ok && (await res.json()).value?.ready;
    }, { timeout: 30000, what: `WebKitWebDriver of copy ${index}` });
    const capabilities = new Capabilities({
      'webkitgtk:browserOptions': { binary: programs.real, args: ['--automation'] },
    });
    // The driver waits for ever for a program that never connects (one that failed to start); the driver
    // object comes back at once, its session is the promise that may never settle.
    copy.driver = WebDriver.createSession(new Executor(new HttpClient(driverUrl)), capabilities);
    await within(copy.driver.getSession(), CALL_MS, `WebKitWebDriver of copy ${index} (a new session)`);
    await waitFor(() => copy.driver.executeScript('return !!window.__ORVANE_HOST__ && document.readyState === "complete"'),
      { timeout: 60000, what: `the page and host bridge of copy ${index}` });
  } catch (e) {
    throw await copy.explain(e);
  } finally {
    fs.closeSync(log);
  }
  return copy;
}

// Installed in a copy's page: notes the first moment the sign-in screen shows. The record lives on the
// window, so a reload (which only a sign-out makes) shows up as a missing record.
const WATCH_SCRIPT = `
  if (!window.__storm) {
    const storm = { installedAt: Date.now(), loginAt: null, logins: [], tokensGoneAt: null, drops: [], events: [] };
    window.__storm = storm;
    window.__ORVANE_HOST__.listen('orvane-session-changed', () => { storm.events.push(Date.now()); });
    // Renewal requests in flight, so that a copy can be killed in the middle of one.
    storm.refreshing = 0;
    const fetchBefore = window.fetch;
    window.fetch = function (input, init) {
      const url = String((input && input.url) || input);
      if (!url.endsWith('/auth/refresh')) return fetchBefore.call(this, input, init);
      storm.refreshing += 1;
      return fetchBefore.call(this, input, init).finally(() => { storm.refreshing -= 1; });
    };
    // When the page dropped its token record (a sign-out reached it), whatever it draws next. A removal
    // is noted as it happens (a timer can run late on a loaded machine, after the sign-in screen showed);
    // the timer catches any other way the record goes.
    let held = sessionStorage.getItem('orvane_tokens') !== null;
    const noteDrop = (stack) => {
      if (storm.tokensGoneAt === null) storm.tokensGoneAt = Date.now();
      storm.drops.push({ at: Date.now(), stack });
      held = false;
    };
    const removeItem = Storage.prototype.removeItem;
    Storage.prototype.removeItem = function (key) {
      const had = key === 'orvane_tokens' && this === sessionStorage && this.getItem(key) !== null;
      const result = removeItem.call(this, key);
      if (had) noteDrop(String(new Error('dropped').stack));
      return result;
    };
    setInterval(() => {
      const holds = sessionStorage.getItem('orvane_tokens') !== null;
      if (held && !holds) noteDrop(null);
      held = holds;
    }, 10);
    let showing = false;
    const check = () => {
      const shows = !!document.querySelector('[data-testid="login-submit"]');
      if (shows && !showing) {
        if (storm.loginAt === null) storm.loginAt = Date.now();
        storm.logins.push(Date.now());
      }
      showing = shows;
    };
    new MutationObserver(check).observe(document.documentElement, { childList: true, subtree: true });
    check();
  }
  return true;`;

export async function watchForSignInScreen(copy) {
  await copy.execute(WATCH_SCRIPT);
}

// What a copy's page shows now: { watching, loginAt, tokens } (tokens: its own record, or null).
export async function copyState(copy) {
  return copy.execute(`
    const storm = window.__storm;
    const tokens = JSON.parse(sessionStorage.getItem('orvane_tokens') || 'null');
    return { watching: !!storm, loginAt: storm ? storm.loginAt : null, tokensGoneAt: storm ? storm.tokensGoneAt : null,
             events: storm ? storm.events.slice(-3) : [], drops: storm ? storm.drops : [], logins: storm ? storm.logins : [],
             refreshing: storm ? storm.refreshing : 0,
             refreshToken: tokens ? tokens.refreshToken : null, accessToken: tokens ? tokens.accessToken : null };`);
}

// Dispatches the focus event (one of the keep-alive's own triggers) in every copy at the epoch time `at`.
export async function triggerKeepAliveAt(copies, at) {
  await Promise.all(copies.map((copy) => copy.execute(
    'const at = arguments[0]; setTimeout(() => window.dispatchEvent(new Event("focus")), Math.max(0, at - Date.now())); return true;',
    at)));
}

// Reads the shared session file as often as it can and records every reading that is missing or not a
// whole session record. Readers take no lock: the file must always be the old or the new record.
const REQUIRED = { version: 'number', accessToken: 'string', refreshToken: 'string', expiresAt: 'number',
  updatedAt: 'number', updatedBy: 'string' };

export function sampleSessionFile(file, { intervalMs = 5 } = {}) {
  // The first twenty problems in full; badCount counts them all.
  const stats = { samples: 0, badCount: 0, bad: [], history: [] };
  let running = true;
  const problem = (text) => {
    stats.badCount += 1;
    if (stats.bad.length < 20) stats.bad.push({ at: Date.now(), problem: text });
  };
  const loop = (async () => {
    while (running) {
      let text;
      try {
        text = fs.readFileSync(file, 'utf8');
      } catch (e) {
        problem(`unreadable: ${e.code ?? e.message}`);
        await sleep(intervalMs);
        continue;
      }
      stats.samples += 1;
      try {
        const record = JSON.parse(text);
        const last = stats.history[stats.history.length - 1];
        if (!last || last.updatedAt !== record.updatedAt) {
          stats.history.push({ seenAt: Date.now(), updatedAt: record.updatedAt, updatedBy: record.updatedBy,
            refreshToken: String(record.refreshToken).slice(0, 8), expiresAt: record.expiresAt });
          if (stats.history.length > 400) stats.history.splice(0, 200);
        }
        for (const [key, type] of Object.entries(REQUIRED)) {
          if (typeof record[key] !== type) problem(`${key} is ${typeof record[key]}: ${text.slice(0, 200)}`);
        }
      } catch (e) {
        problem(`does not parse (${e.message}): ${text.slice(0, 200)}`);
      }
      await sleep(intervalMs);
    }
  })();
  return {
    stats,
    async stop() {
      running = false;
      await loop;
      return stats;
    },
  };
}

async function refreshAtPlatform(refreshToken, orgId) {
  const res = await fetch(`${API_BASE}/auth/refresh`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ organizationId: orgId, refreshToken }),
    signal: AbortSignal.timeout(REQUEST_MS),
  });
  return { status: res.status, answer: res.ok ? await res.json() : null };
}

// Runs the session tool; answers { status, output }.
async function tool(stage, args, input) {
  return stage.run(programs.sessionTool, args, { input, timeout: 30000 });
}

// Another desktop product of the platform: it follows the shared session through the session tool
// (whose writes take the session lock), renews the pair it finds there with the platform, and is slow
// to write the new pair back, guarded by what it read. `renewOnce` makes one renewal; the counts say
// how each ended.
export function otherProduct(stage, { slowWriteMs = [1000, 2500] } = {}) {
  // platformAway: the platform did not answer or answered 5xx (a restart or an outage); it tries again
  // at its next turn, as a product would.
  const counts = { renewals: 0, written: 0, reuseRefused: 0, writeRefused: 0, lockBusy: 0, platformAway: 0, failures: [] };
  const fail = (text) => { if (counts.failures.length < 20) counts.failures.push(text); };
  return {
    counts,
    async renewOnce() {
      const read = await tool(stage, ['read']);
      if (read.status !== 0) { fail(`read: ${read.output}`); return; }
      const view = JSON.parse(read.output.trim().split('\n').pop());
      if (!view || view.loggedOut) { fail(`read: no session (${read.output.trim()})`); return; }
      const expectedSession = {
        accessToken: view.accessToken, refreshToken: view.refreshToken, userKey: view.userKey, updatedAt: view.updatedAt,
      };
      let status;
      let answer;
      try {
        ({ status, answer } = await refreshAtPlatform(view.refreshToken, view.orgId));
      } catch {
        counts.platformAway += 1;
        return;
      }
      if (status >= 500) { counts.platformAway += 1; return; }
      if (status === 401) { counts.reuseRefused += 1; return; }  // someone else spent it; follow their write
      if (status !== 200) { fail(`refresh answered ${status}`); return; }
      counts.renewals += 1;
      // The expiry counts from the answer, as the desktop products compute it, not from the late write.
      const expiresAt = Date.now() + answer.expires_in * 1000;
      const [low, high] = slowWriteMs;
      await sleep(low + Math.random() * (high - low));
      const args = {
        accessToken: answer.access_token,
        refreshToken: answer.refresh_token,
        idToken: answer.id_token ?? null,
        expiresAt,
        orgId: answer.org_id,
        userKey: userKeyOf(answer.access_token, answer.org_id),
        scopes: answer.scopes ?? [],
        updatedBy: 'other-product',
        expectedSession,
      };
      const write = await tool(stage, ['write'], JSON.stringify(args));
      if (write.status === 0) counts.written += 1;
      else if (write.output.includes('session changed')) counts.writeRefused += 1;
      else if (write.output.includes('session lock busy')) counts.lockBusy += 1;
      else fail(`write: ${write.output}`);
    },
  };
}

export async function authStats() {
  const res = await fetch(`${SANDBOX}/sandbox/auth-stats`, { signal: AbortSignal.timeout(REQUEST_MS) });
  if (!res.ok) throw new Error(`auth-stats answered ${res.status}`);
  return res.json();
}

// The server's renewal counters start again at zero with each start: this adds them up across restarts.
// `settle()` before stopping the server, `restarted()` after it answers again.
export function statsAcrossRestarts() {
  const total = { renewals: 0, refreshReuseRefusals: 0 };
  let base = null;
  const settle = async () => {
    const now = await authStats();
    if (base) {
      total.renewals += now.renewals - base.renewals;
      total.refreshReuseRefusals += now.refreshReuseRefusals - base.refreshReuseRefusals;
    }
    base = now;
  };
  return {
    settle,
    async restarted() { base = await authStats(); },
    async total() { await settle(); return { ...total }; },
  };
}

export async function addFault(fault) {
  const res = await fetch(`${SANDBOX}/sandbox/faults`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(fault),
    signal: AbortSignal.timeout(REQUEST_MS),
  });
  if (!res.ok) throw new Error(`the fault hook answered ${res.status}: ${await res.text()}`);
}

export async function clearFaults() {
  const res = await fetch(`${SANDBOX}/sandbox/faults`, { method: 'DELETE', signal: AbortSignal.timeout(REQUEST_MS) });
  if (!res.ok) throw new Error(`clearing the faults answered ${res.status}`);
}

// Kills the stand-in server (SIGKILL, no chance to finish anything) and waits until its port is closed.
export async function killServer(server) {
  server.child.kill('SIGKILL');
  await waitFor(() => server.child.exitCode !== null || server.child.signalCode !== null,
    { timeout: 20000, what: 'the killed server to be gone' });
  await waitFor(async () => {
    try {
      await fetch(`${SANDBOX}/sandbox/auth-stats`);
      return false;
    } catch {
      return true;
    }
  }, { timeout: 20000, what: `port ${API_PORT} to close` });
}

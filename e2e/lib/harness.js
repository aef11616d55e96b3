// Shared harness for end-to-end tests of the desktop program: a private X display (Xvfb, and openbox
// when a test needs a window manager), private HOME/XDG/session directories, WebKitWebDriver driving
// the program in automation mode, and cleanup of every process started here.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';

export const paths = {
  program: process.env.ORVANE_E2E_PROGRAM,
  failingProgram: process.env.ORVANE_E2E_FAILING_PROGRAM,
  sessionTool: process.env.ORVANE_E2E_SESSION_TOOL,
  buildDir: process.env.ORVANE_E2E_BUILD_DIR,
  screenSettle: process.env.ORVANE_E2E_SCREEN_SETTLE,
};

export const SSO_SCHEME = 'orvane-monetization';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Answers what `promise` answers, or fails once `ms` have passed: a WebDriver call to a program that died
// can stay unanswered for ever, and no wait may hang on it.
export async function within(promise, ms, what) {
  let timer;
  try {
    return await Promise.race([
      promise,
      new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`no answer within ${ms} ms from ${what}`)), ms);
      }),
    ]);
  } finally {
    clearTimeout(timer);
  }
}

// Polls `probe` until it returns a truthy value; the last error or value is reported on time-out. A probe
// that does not answer by the deadline (and a short grace) ends the wait too.
export async function waitFor(probe, { timeout = 30000, interval = 100, what = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      // A slow check begun before the deadline may still finish a little after it, as it always could.
      const value = await within(Promise.resolve().then(probe), Math.max(deadline - Date.now(), 0) + 5000,
        `the check of ${what}`);
      if (value) return value;
      last = value;
    } catch (e) {
      last = e;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out after ${timeout} ms waiting for ${what}; last: ${last instanceof Error ? last.message : JSON.stringify(last)}`);
    }
    await sleep(interval);
  }
}

// Whether a process has ended: gone, or a zombie (whose files, locks and sockets the kernel has closed).
// A killed process stops showing its environment before that, while it still holds its files.
export function processEnded(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/stat`, 'latin1').split(') ')[1].startsWith('Z');
  } catch {
    return true;
  }
}

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function exited(child) {
  return child.exitCode !== null || child.signalCode !== null;
}

function waitExit(child, timeout) {
  if (exited(child)) return Promise.resolve(true);
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(false), timeout);
    child.once('exit', () => { clearTimeout(timer); resolve(true); });
  });
}

// Everything one test starts, torn down in reverse order by close().
export class Stage {
  constructor() {
    this.children = [];
    this.cleanups = [];
    this.root = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-e2e-'));
    this.dirs = {
      home: path.join(this.root, 'home'),
      runtime: path.join(this.root, 'runtime'),
      session: path.join(this.root, 'session'),
      data: path.join(this.root, 'data'),
      config: path.join(this.root, 'config'),
      cache: path.join(this.root, 'cache'),
    };
    for (const dir of Object.values(this.dirs)) fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
    this.display = null;
    this.extraEnv = {};
  }

  env(extra = {}) {
    const env = {
      PATH: process.env.PATH,
      LANG: 'C.UTF-8',
      HOME: this.dirs.home,
      XDG_RUNTIME_DIR: this.dirs.runtime,
      XDG_DATA_HOME: this.dirs.data,
      XDG_CONFIG_HOME: this.dirs.config,
      XDG_CACHE_HOME: this.dirs.cache,
      ORVANE_SESSION_RUNTIME_DIR: this.dirs.session,
      // No accessibility bus or portals in the test session.
      NO_AT_BRIDGE: '1',
      GTK_A11Y: 'none',
      GDK_BACKEND: 'x11',
      // What a test adds for every process of its stage (a private session bus, say).
      ...this.extraEnv,
      ...extra,
    };
    if (this.display) env.DISPLAY = this.display;
    return env;
  }

  // Starts a process; its output is kept in child.output for failure messages.
  spawn(command, args, options = {}) {
    const child = spawn(command, args, { env: this.env(), stdio: ['ignore', 'pipe', 'pipe'], ...options });
    child.output = '';
    const keep = (chunk) => { child.output = (child.output + chunk.toString()).slice(-20000); };
    child.stdout?.on('data', keep);
    child.stderr?.on('data', keep);
    this.children.push(child);
    return child;
  }

  // Runs a command to its end: { status, signal, output }.
  async run(command, args, { timeout = 60000, env, input } = {}) {
    const options = env ? { env } : {};
    if (input !== undefined) options.stdio = ['pipe', 'pipe', 'pipe'];
    const child = this.spawn(command, args, options);
    if (input !== undefined) child.stdin.end(input);
    const done = await waitExit(child, timeout);
    if (!done) {
      child.kill('SIGKILL');
      throw new Error(`${command} did not finish within ${timeout} ms; output: ${child.output}`);
    }
    return { status: child.exitCode, signal: child.signalCode, output: child.output };
  }

  // A private X server on a display number it picks itself; openbox when a window manager is needed.
  async startDisplay({ width = 1440, height = 900, windowManager = false } = {}) {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp', '-noreset'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    });
    xvfb.output = '';
    xvfb.stderr.on('data', (c) => { xvfb.output += c.toString(); });
    this.children.push(xvfb);
    const number = await new Promise((resolve, reject) => {
      let text = '';
      const timer = setTimeout(() => reject(new Error('Xvfb did not report a display: ' + xvfb.output)), 30000);
      xvfb.stdio[3].on('data', (c) => {
        text += c.toString();
        if (text.includes('\n')) { clearTimeout(timer); resolve(text.trim()); }
      });
      xvfb.once('exit', () => { clearTimeout(timer); reject(new Error('Xvfb exited: ' + xvfb.output)); });
    });
    this.display = `:${number}`;
    if (windowManager) {
      this.spawn('openbox', ['--sm-disable']);
      await waitFor(async () => {
        const r = await this.run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { timeout: 10000 });
        return r.status === 0 && /window id/.test(r.output);
      }, { timeout: 30000, what: 'openbox to manage the display' });
    }
    return this.display;
  }

  // WebKitWebDriver on a free port, ready to take sessions.
  async startDriver() {
    const port = await freePort();
    this.spawn('WebKitWebDriver', [`--port=${port}`]);
    const url = `http://127.0.0.1:${port}`;
    await waitFor(async () => {
      const res = await fetch(`${url}/status`);
      return res.ok && (await res.json()).value?.ready;
    }, { timeout: 30000, what: 'WebKitWebDriver' });
    this.driverUrl = url;
    return url;
  }

  // Starts the program through WebKitWebDriver in automation mode and waits for its page's bridge.
  async startProgram({ args = [], program = paths.program, waitForBridge = true } = {}) {
    if (!this.driverUrl) await this.startDriver();
    // A session without a browser name: WebKitWebDriver launches whatever binary it is given.
    const capabilities = new Capabilities({
      'webkitgtk:browserOptions': { binary: program, args: ['--automation', ...args] },
    });
    // WebKitWebDriver waits for ever for a program that never connects (one that failed to start). The
    // driver object comes back at once; its session is the promise that may never settle.
    const driver = WebDriver.createSession(new Executor(new HttpClient(this.driverUrl)), capabilities);
    await within(driver.getSession(), 120000, `WebKitWebDriver (a new session with ${program})`);
    const page = new ProgramPage(driver, this, program);
    this.cleanups.push(() => page.quit());
    if (waitForBridge) {
      await waitFor(() => driver.executeScript('return !!window.__ORVANE_HOST__ && document.readyState === "complete"'),
        { timeout: 60000, what: 'the page and its host bridge' });
    }
    return page;
  }

  // Launches the program directly, as the system would; answers its exit status and output.
  async launch(args, { program = paths.program, timeout = 60000 } = {}) {
    return this.run(program, args, { timeout });
  }

  // Watches this stage's display from now until it is quiet for `quietMs` after a change. Answers once the
  // first frame is taken, with `done`: a promise of { frames: [{ frame, ms, light, dark }], result }, where
  // light and dark are the shares of the screen's 4x4-pixel blocks that are light or dark.
  async watchScreen({ quietMs = 3000, timeoutMs = 90000 } = {}) {
    if (!paths.screenSettle) throw new Error('ORVANE_E2E_SCREEN_SETTLE is not set (ctest sets it)');
    const child = this.spawn(paths.screenSettle,
      ['--watch', '--frames', '--quiet-ms', String(quietMs), '--timeout-ms', String(timeoutMs)]);
    let report = '';  // in full: child.output keeps only the tail
    child.stdout.on('data', (c) => { report += c.toString(); });
    await waitFor(() => {
      if (exited(child)) throw new Error(`screen_settle ended: ${child.output}`);
      return report.includes('watching');
    }, { timeout: 30000, what: 'the screen watcher' });
    const done = waitExit(child, timeoutMs + 30000).then((finished) => {
      if (!finished || child.exitCode !== 0) throw new Error(`screen_settle failed: ${child.output}`);
      const lines = report.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
      return { frames: lines.filter((l) => 'frame' in l), result: lines.find((l) => 'settledMs' in l) };
    });
    return { done };
  }

  // Running processes of `program` started inside this stage.
  programProcesses(program = paths.program) {
    const target = fs.realpathSync(program);
    return this.stageProcesses().filter((pid) => {
      try { return fs.readlinkSync(`/proc/${pid}/exe`) === target; } catch { return false; }
    });
  }

  // Processes (other than ours) whose environment carries this stage's runtime directory.
  stageProcesses() {
    const marker = `XDG_RUNTIME_DIR=${this.dirs.runtime}`;
    const pids = [];
    for (const entry of fs.readdirSync('/proc')) {
      if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
      try {
        const env = fs.readFileSync(`/proc/${entry}/environ`, 'latin1').split('\0');
        if (env.includes(marker)) pids.push(Number(entry));
      } catch { /* gone or not ours */ }
    }
    return pids;
  }

  async close() {
    for (const cleanup of this.cleanups.reverse()) {
      try { await cleanup(); } catch { /* keep cleaning */ }
    }
    for (const child of this.children.reverse()) {
      if (exited(child)) continue;
      child.kill('SIGTERM');
      if (!(await waitExit(child, 10000))) {
        child.kill('SIGKILL');
        await waitExit(child, 5000);
      }
    }
    // Anything left that was started inside this stage (web processes, a program launched by xdg-open).
    // A killed process may still be writing its caches under the stage for a moment: wait until it is
    // gone, and let the removal retry a directory that was filled again while it was being emptied.
    const leftovers = this.stageProcesses();
    for (const pid of leftovers) {
      try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
    }
    await waitFor(() => leftovers.every(processEnded), { timeout: 10000, what: 'the stage processes to end' })
      .catch(() => {});
    fs.rmSync(this.root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

// The program's page as a test sees it through WebDriver.
export class ProgramPage {
  constructor(driver, stage, program) {
    this.driver = driver;
    this.stage = stage;
    this.program = program;
    this.closed = false;
  }

  // Ends the WebDriver session, which ends the program; waits until it is gone.
  async quit() {
    if (this.closed) return;
    this.closed = true;
    try { await this.driver.quit(); } catch { /* already gone */ }
    await waitFor(() => this.stage.programProcesses(this.program).length === 0,
      { timeout: 30000, what: 'the program to exit' });
  }

  // Calls the host bridge from the page; answers { ok, value } or { ok: false, error }.
  async invoke(command, args) {
    return this.driver.executeAsyncScript(`
      const [command, args, done] = arguments;
      window.__ORVANE_HOST__.invoke(command, args).then(
        (value) => done({ ok: true, value: value === undefined ? null : value }),
        (error) => done({ ok: false, error: String(error) }));`, command, args ?? {});
  }

  async value(command, args) {
    const result = await this.invoke(command, args);
    if (!result.ok) throw new Error(`${command} failed: ${result.error}`);
    return result.value;
  }

  // Records every host event of the given names in window.__e2eEvents.
  async recordEvents(names) {
    await this.driver.executeAsyncScript(`
      const [names, done] = arguments;
      window.__e2eEvents = window.__e2eEvents || [];
      Promise.all(names.map((name) => window.__ORVANE_HOST__.listen(name,
        (e) => window.__e2eEvents.push({ event: e.event, payload: e.payload })))).then(() => done(true));`, names);
  }

  async events() {
    return this.driver.executeScript('return window.__e2eEvents || []');
  }

  async waitForEvent(predicate, what, timeout = 30000) {
    return waitFor(async () => (await this.events()).find(predicate), { timeout, what });
  }
}

// Registers a suite's start and clean-up on a private stage: the display (`display`: its options), then
// `beforeProgram()`, then the program (`program`: the options of startProgram; null starts none). The
// stage, with every process started on it, is closed after the suite whatever failed. The answer is
// filled in by the hook: read `suite.stage`, `suite.page` and `suite.driver` in tests and later hooks.
export function useStage({ display, beforeProgram, program = {} } = {}) {
  const suite = {
    stage: null,
    page: null,
    get driver() {
      return this.page.driver;
    },
  };
  before(async () => {
    suite.stage = new Stage();
    await suite.stage.startDisplay(display);
    if (beforeProgram) await beforeProgram();
    if (program) suite.page = await suite.stage.startProgram(program);
  });
  after(async () => {
    await suite.stage?.close();
  });
  return suite;
}

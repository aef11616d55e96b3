// scripts/run's tour on a virtual display against the stand-in server: it saves a readable picture of
// the sign-in screen and of every page of the tour, clears what an earlier tour left, and when the
// sign-in is refused it stops with the screen's own reason and a failing status. Either way it leaves no
// program running.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, it } from 'node:test';

import { Stage } from '../../e2e/lib/harness.js';
import { DEMO_PASSWORD, programs, startSandbox } from '../../e2e/lib/auth-helpers.js';
import { TOUR_PAGES } from '../../e2e/lib/tour.js';

const tourScript = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..', 'run-tour.mjs');
const identify = promisify(execFile);

// The tour keeps its program's directories under its temporary folder; this test gives it one of its own,
// which is how the programs it started are told apart from those of other files running beside it
// (each file has a network of its own, so X display numbers can repeat between files).
const tourTemp = (stage) => path.join(stage.root, 'tour-tmp');

function runTour(stage, screens, password) {
  fs.mkdirSync(tourTemp(stage), { recursive: true });
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [tourScript, programs.real, screens], {
      env: { PATH: process.env.PATH, DISPLAY: stage.display, ORVANE_SANDBOX_DEMO_PASSWORD: password, TMPDIR: tourTemp(stage) },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (c) => { stdout += c; });
    child.stderr.on('data', (c) => { stderr += c; });
    const timer = setTimeout(() => child.kill('SIGKILL'), 600000);
    child.on('exit', (status) => { clearTimeout(timer); resolve({ status, stdout, stderr }); });
  });
}

// Processes of the program binary that the tour started and left running.
function programsLeft(stage) {
  const target = fs.realpathSync(programs.real);
  const ours = `XDG_RUNTIME_DIR=${tourTemp(stage)}/`;
  return fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p)).filter((p) => {
    try {
      return fs.readlinkSync(`/proc/${p}/exe`) === target
        && fs.readFileSync(`/proc/${p}/environ`, 'latin1').split('\0').some((v) => v.startsWith(ours));
    } catch {
      return false;
    }
  });
}

// Width, height and number of distinct colours: a blank or failed capture has a handful at most.
async function picture(file) {
  const { stdout } = await identify('identify', ['-format', '%m %w %h %k', file]);
  const [format, width, height, colours] = stdout.trim().split(' ');
  return { format, width: Number(width), height: Number(height), colours: Number(colours) };
}

describe('the tour of scripts/run', () => {
  let stage;
  before(async () => {
    stage = new Stage();
    await stage.startDisplay({ width: 1440, height: 900 });
    await startSandbox(stage);
  });
  after(async () => { await stage?.close(); });

  it('saves a readable picture of the sign-in screen and of each page, replacing an earlier tour', async () => {
    const screens = path.join(stage.root, 'screens');
    fs.mkdirSync(screens);
    fs.writeFileSync(path.join(screens, '99-from-an-earlier-tour.png'), 'stale');
    const r = await runTour(stage, screens, DEMO_PASSWORD);
    assert.equal(r.status, 0, r.stdout + r.stderr);
    const expected = ['00-signin', ...TOUR_PAGES.map((p, i) => `${String(i + 1).padStart(2, '0')}-${p.name}`)]
      .map((n) => `${n}.png`);
    assert.deepEqual(fs.readdirSync(screens).sort(), expected);
    for (const name of expected) {
      const shot = await picture(path.join(screens, name));
      assert.equal(shot.format, 'PNG', name);
      assert.ok(shot.width >= 800 && shot.height >= 600, `${name} is ${shot.width}x${shot.height}`);
      assert.ok(shot.colours > 100, `${name} has ${shot.colours} colours: blank?`);
    }
    assert.match(r.stdout, new RegExp(`run: ${expected.length} screenshots in ${screens}`));
    assert.deepEqual(programsLeft(stage), []);
  });

  it('stops with the sign-in screen\'s reason and a failing status when the password is refused', async () => {
    const screens = path.join(stage.root, 'refused');
    const r = await runTour(stage, screens, `${DEMO_PASSWORD}-wrong`);
    assert.equal(r.status, 1, r.stdout + r.stderr);
    assert.match(r.stderr, /the tour stopped while signing in as orvane \/ ops-admin .*the sign-in screen says "[^"]+"/);
    assert.deepEqual(fs.readdirSync(screens), ['00-signin.png']);
    assert.deepEqual(programsLeft(stage), []);
  });
});

// Start-up of the real program under Xvfb with a window manager.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { Stage, paths } from '../lib/harness.js';

const TICKET = '0123456789abcdefABCDEF0123456789abcdef01';

describe('start-up', () => {
  let stage;
  before(async () => {
    stage = new Stage();
    await stage.startDisplay({ windowManager: true, width: 1440, height: 900 });
  });
  after(async () => { await stage?.close(); });

  it('shows the main window fitted to the work area, frame included, and centred', async () => {
    const page = await stage.startProgram();
    try {
      assert.equal(await page.value('window.is_visible'), true);
      const monitor = await page.value('window.current_monitor');
      const outer = await page.value('window.outer_size');
      const inner = await page.value('window.inner_size');
      const pos = await page.value('window.outer_position');
      const wa = monitor.workArea;
      // A 1280 x 800 window with its title bar is taller than nine tenths of 900 pixels: it shrinks.
      assert.ok(outer.height <= Math.floor((wa.size.height * 9) / 10), JSON.stringify({ outer, wa }));
      assert.ok(outer.width <= Math.floor((wa.size.width * 9) / 10), JSON.stringify({ outer, wa }));
      assert.ok(outer.height > inner.height, 'the window manager framed the window');
      assert.ok(inner.height < 800, `inner height ${inner.height} was not reduced`);
      assert.equal(inner.width, 1280, 'the width already fitted and is kept');
      const left = pos.x - wa.position.x;
      const right = wa.position.x + wa.size.width - (pos.x + outer.width);
      const top = pos.y - wa.position.y;
      const bottom = wa.position.y + wa.size.height - (pos.y + outer.height);
      assert.ok(Math.abs(left - right) <= 1 && Math.abs(top - bottom) <= 1, JSON.stringify({ left, right, top, bottom }));
    } finally {
      await page.quit();
    }
  });

  it('queues an SSO link and a ticket given at start, emits nothing, and hands each out once', async () => {
    const page = await stage.startProgram({
      args: ['--not-a-link', 'orvane-monetization://sso/result?code=abc&state=xyz', `--handoff=${TICKET}`],
    });
    try {
      // The page has listened to every host event since it loaded.
      const log = await page.driver.executeScript('return window.standinLog');
      assert.deepEqual(log.filter((entry) => entry.kind.startsWith('event')), []);
      assert.deepEqual(await page.value('take_pending_sso_results'), ['code=abc&state=xyz']);
      assert.deepEqual(await page.value('take_pending_sso_results'), []);
      assert.deepEqual(await page.value('take_pending_launcher_handoffs'), [TICKET]);
      assert.deepEqual(await page.value('take_pending_launcher_handoffs'), []);
    } finally {
      await page.quit();
    }
  });

  it('started with no arguments, both queues are empty', async () => {
    const page = await stage.startProgram();
    try {
      assert.deepEqual(await page.value('take_pending_sso_results'), []);
      assert.deepEqual(await page.value('take_pending_launcher_handoffs'), []);
    } finally {
      await page.quit();
    }
  });

  it('ends with status 101 and the fatal message when window fitting cannot be installed', async () => {
    const result = await stage.launch([], { program: paths.failingProgram });
    assert.equal(result.status, 101, result.output);
    assert.match(result.output, /^error while running the Orvane monetization app: no monitor answers \(test\)$/m);
    // No window of the program is left on the display.
    const tree = await stage.run('xwininfo', ['-root', '-tree']);
    assert.doesNotMatch(tree.output, /Orvane Monetization/);
  });
});

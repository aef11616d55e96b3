// Two monitors side by side on one Xvfb screen (RandR monitors made with xrandr --setmonitor).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { useStage, waitFor } from '../lib/harness.js';

describe('window fitting across monitors', () => {
  const suite = useStage({
    display: { windowManager: true, width: 2880, height: 900 },
    beforeProgram: async () => {
      for (const args of [
        ['--setmonitor', 'LEFT', '1440/380x900/240+0+0', 'screen'],
        ['--setmonitor', 'RIGHT', '1440/380x900/240+1440+0', 'none'],
      ]) {
        const result = await suite.stage.run('xrandr', args);
        assert.equal(result.status, 0, result.output);
      }
    },
  });

  const placement = async () => ({
    pos: await suite.page.value('window.outer_position'),
    outer: await suite.page.value('window.outer_size'),
    monitor: await suite.page.value('window.current_monitor'),
  });

  it('sees both monitors', async () => {
    const monitors = await suite.page.value('window.available_monitors');
    assert.deepEqual(monitors.map((m) => [m.name, m.position.x, m.size.width]), [['LEFT', 0, 1440], ['RIGHT', 1440, 1440]]);
  });

  it('refits and centres the window on the other monitor it is moved to', async () => {
    await suite.driver.manage().window().setRect({ x: 1700, y: 100 });
    const centred = await waitFor(async () => {
      const p = await placement();
      const expectedX = 1440 + Math.floor((1440 - p.outer.width) / 2);
      const expectedY = Math.floor((900 - p.outer.height) / 2);
      return p.monitor.name === 'RIGHT' && Math.abs(p.pos.x - expectedX) <= 1 && Math.abs(p.pos.y - expectedY) <= 1 && p;
    }, { what: 'the window to be centred on the right monitor' });
    assert.ok(centred.outer.height <= 810);
  });

  it('moving within one monitor never refits', async () => {
    await suite.driver.manage().window().setRect({ x: 1500, y: 60 });
    await waitFor(async () => {
      const p = await placement();
      return p.pos.x === 1500 && p.pos.y === 60;
    }, { what: 'the move to take effect' });
    // Another round trip through the main loop: the window is still where it was put.
    await suite.page.value('app.version');
    assert.deepEqual((await placement()).pos, { x: 1500, y: 60 });
  });
});

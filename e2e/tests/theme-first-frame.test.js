// The stored light/dark preference holds from the first frame a start of the page paints: the access
// gate's status screen, the loading states and the console all come up in it, with no frame of the
// other theme between the reload and the settled console.
import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';

import {
  ACCOUNTS,
  platformLogin,
  reloadPage,
  waitForConsole,
  writeSharedSession,
} from '../lib/auth-helpers.js';
import { useRealProgram } from '../lib/real-program.js';

// Shares of the screen's blocks: dark below luma 60 (the dark canvas #14181D), light above 200 (#F3F4F5).
// The grey cover: no light block, and no more dark ones than the screen around the window.
const covered = (f) => f.light < 0.01 && f.dark < 0.3;
const CASES = [
  { preference: 'dark', settled: (f) => f.dark > 0.5, wrong: (f, kept) => f.light > Math.max(0.05, kept.light + 0.05) },
  { preference: 'light', settled: (f) => f.light > 0.5, wrong: (f, kept) => f.dark > kept.dark + 0.05 },
];

describe('theme from the first frame', () => {
  const app = useRealProgram({
    // Signed in through the shared session, so a reload passes the gate's status screen on its way.
    beforeProgram: async () => writeSharedSession(app.stage, await platformLogin(ACCOUNTS.platform), 'e2e'),
  });
  before(async () => {
    await waitForConsole(app.driver, 90000);
  });

  // In this order, so that each reload starts from a screen of the other theme.
  for (const { preference, settled, wrong } of CASES) {
    it(`comes up ${preference} in every frame after a reload with the preference "${preference}"`, async () => {
      const { driver } = app;
      // Stored directly: the page showing now keeps its theme (no storage event in the writing window).
      await driver.executeScript('localStorage.setItem("orvane_theme_pref", arguments[0])', preference);
      // The page being left is covered in mid grey (neither light nor dark), so that its last frames, which
      // may still change while the reload is under way, are never taken for frames of the new page.
      await driver.executeAsyncScript(`
        const done = arguments[arguments.length - 1];
        const cover = document.createElement('div');
        cover.style.cssText = 'position:fixed;inset:0;z-index:2147483647;background:rgb(128,128,128)';
        document.body.appendChild(cover);
        requestAnimationFrame(() => requestAnimationFrame(() => done()));`);
      const watch = await app.stage.watchScreen({ quietMs: 5000 });
      await reloadPage(driver);
      await waitForConsole(driver, 90000);
      const { frames } = await watch.done;
      // The old page may still reach the screen after the watch started, until its cover does: the new
      // page's frames are those after the first grey one (after the first frame when the cover never showed).
      const painted = frames.slice(Math.max(frames.findIndex(covered), 0) + 1);
      assert.ok(painted.length > 0, 'the reload painted nothing');
      const kept = painted[painted.length - 1];
      assert.ok(settled(kept), `the settled console is not ${preference}: ${JSON.stringify(kept)}`);
      const off = painted.filter((f) => wrong(f, kept));
      assert.deepEqual(off, [], `frames of the other theme before the console settled: ${JSON.stringify(frames)}`);
      assert.equal(await driver.executeScript('return document.documentElement.classList.contains(arguments[0])', preference), true);
    });
  }
});

// The operating system's path: an installed .desktop file makes xdg-open hand links to the program.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { Stage, paths } from '../lib/harness.js';

describe('desktop integration', () => {
  let stage;
  let prefix;
  before(async () => {
    stage = new Stage();
    await stage.startDisplay();
    prefix = path.join(stage.root, 'usr');
    const install = await stage.run('cmake', ['--install', paths.buildDir, '--prefix', prefix, '--component', 'desktop'], { timeout: 300000 });
    assert.equal(install.status, 0, install.output);
  });
  after(async () => { await stage?.close(); });

  it('xdg-open of an SSO link reaches the running program', async () => {
    const env = stage.env({
      PATH: `${path.join(prefix, 'bin')}:${process.env.PATH}`,
      XDG_DATA_HOME: path.join(prefix, 'share'),
      XDG_DATA_DIRS: path.join(prefix, 'share'),
    });
    assert.ok(fs.existsSync(path.join(prefix, 'share/applications/orvane-monetization.desktop')));
    const setDefault = await stage.run('xdg-mime',
      ['default', 'orvane-monetization.desktop', 'x-scheme-handler/orvane-monetization'], { env });
    assert.equal(setDefault.status, 0, setDefault.output);
    const query = await stage.run('xdg-mime', ['query', 'default', 'x-scheme-handler/orvane-monetization'], { env });
    assert.equal(query.output.trim(), 'orvane-monetization.desktop');

    const page = await stage.startProgram();
    await page.recordEvents(['sso-result']);
    const opened = await stage.run('xdg-open', ['orvane-monetization://sso/result?code=1'], { env });
    assert.equal(opened.status, 0, opened.output);
    const event = await page.waitForEvent((e) => e.event === 'sso-result', 'the sso-result event');
    assert.equal(event.payload, 'code=1');
    assert.deepEqual(await page.value('take_pending_sso_results'), ['code=1']);
  });
});

// The operating system's path: an installed .desktop file makes xdg-open hand links to the program.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, it } from 'node:test';

import { useStage, paths } from '../lib/harness.js';

describe('desktop integration', () => {
  const suite = useStage({ program: null });
  let prefix;
  before(async () => {
    prefix = path.join(suite.stage.root, 'usr');
    const install = await suite.stage.run('cmake', ['--install', paths.buildDir, '--prefix', prefix, '--component', 'desktop'], { timeout: 300000 });
    assert.equal(install.status, 0, install.output);
  });

  it('xdg-open of an SSO link reaches the running program', async () => {
    const env = suite.stage.env({
      PATH: `${path.join(prefix, 'bin')}:${process.env.PATH}`,
      XDG_DATA_HOME: path.join(prefix, 'share'),
      XDG_DATA_DIRS: path.join(prefix, 'share'),
    });
    assert.ok(fs.existsSync(path.join(prefix, 'share/applications/orvane-monetization.desktop')));
    const setDefault = await suite.stage.run('xdg-mime',
      ['default', 'orvane-monetization.desktop', 'x-scheme-handler/orvane-monetization'], { env });
    assert.equal(setDefault.status, 0, setDefault.output);
    const query = await suite.stage.run('xdg-mime', ['query', 'default', 'x-scheme-handler/orvane-monetization'], { env });
    assert.equal(query.output.trim(), 'orvane-monetization.desktop');

    const page = await suite.stage.startProgram();
    await page.recordEvents(['sso-result']);
    const opened = await suite.stage.run('xdg-open', ['orvane-monetization://sso/result?code=1'], { env });
    assert.equal(opened.status, 0, opened.output);
    const event = await page.waitForEvent((e) => e.event === 'sso-result', 'the sso-result event');
    assert.equal(event.payload, 'code=1');
    assert.deepEqual(await page.value('take_pending_sso_results'), ['code=1']);
  });
});

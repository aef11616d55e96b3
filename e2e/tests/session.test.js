// The session watcher tells the page about changes another process makes.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { Stage, paths } from '../lib/harness.js';

describe('session watcher', () => {
  let stage;
  let page;
  before(async () => {
    stage = new Stage();
    await stage.startDisplay();
    page = await stage.startProgram();
    await page.recordEvents(['orvane-session-changed', 'orvane-identity-changed']);
  });
  after(async () => { await stage?.close(); });

  it('announces a write and a sign-out made by another process', async () => {
    const args = {
      accessToken: 'access-e2e', refreshToken: 'refresh-e2e', idToken: null, expiresAt: Date.now() + 3600000,
      orgId: 'org-9', userKey: 'user-9:org-9', scopes: ['report:read'], updatedBy: 'e2e-cli',
    };
    const written = await stage.run(paths.sessionTool, ['write'], { input: JSON.stringify(args) });
    assert.equal(written.status, 0, written.output);
    // The watcher polls every 2 seconds; allow a loaded machine plenty more.
    await page.waitForEvent((e) => e.event === 'orvane-identity-changed', 'the identity event', 20000);
    const afterWrite = await page.events();
    assert.deepEqual(afterWrite.slice(0, 2), [
      { event: 'orvane-session-changed', payload: null },
      { event: 'orvane-identity-changed', payload: 'user-9:org-9' },
    ]);
    assert.deepEqual(await page.value('read_session_credential').then((v) => v.accessToken), 'access-e2e');

    const cleared = await stage.run(paths.sessionTool, ['clear']);
    assert.equal(cleared.status, 0, cleared.output);
    await page.waitForEvent((e) => e.event === 'orvane-identity-changed' && e.payload === null, 'the sign-out', 20000);
    assert.deepEqual((await page.events()).slice(2, 4), [
      { event: 'orvane-session-changed', payload: null },
      { event: 'orvane-identity-changed', payload: null },
    ]);
  });
});

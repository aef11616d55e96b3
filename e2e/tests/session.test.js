// The session watcher tells the page about changes another process makes.
import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';

import { useStage, paths } from '../lib/harness.js';

describe('session watcher', () => {
  const suite = useStage();
  before(async () => {
    await suite.page.recordEvents(['orvane-session-changed', 'orvane-identity-changed']);
  });

  it('announces a write and a sign-out made by another process', async () => {
    const args = {
      accessToken: 'access-e2e', refreshToken: 'refresh-e2e', idToken: null, expiresAt: Date.now() + 3600000,
      orgId: 'org-9', userKey: 'user-9:org-9', scopes: ['report:read'], updatedBy: 'e2e-cli',
    };
    const written = await suite.stage.run(paths.sessionTool, ['write'], { input: JSON.stringify(args) });
    assert.equal(written.status, 0, written.output);
    // The watcher polls every 2 seconds; allow a loaded machine plenty more.
    await suite.page.waitForEvent((e) => e.event === 'orvane-identity-changed', 'the identity event', 20000);
    const afterWrite = await suite.page.events();
    assert.deepEqual(afterWrite.slice(0, 2), [
      { event: 'orvane-session-changed', payload: null },
      { event: 'orvane-identity-changed', payload: 'user-9:org-9' },
    ]);
    assert.deepEqual(await suite.page.value('read_session_credential').then((v) => v.accessToken), 'access-e2e');

    const cleared = await suite.stage.run(paths.sessionTool, ['clear']);
    assert.equal(cleared.status, 0, cleared.output);
    await suite.page.waitForEvent((e) => e.event === 'orvane-identity-changed' && e.payload === null, 'the sign-out', 20000);
    assert.deepEqual((await suite.page.events()).slice(2, 4), [
      { event: 'orvane-session-changed', payload: null },
      { event: 'orvane-identity-changed', payload: null },
    ]);
  });
});

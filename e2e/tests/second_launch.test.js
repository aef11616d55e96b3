// Second launches of the program hand their arguments to the running one.
import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';

import { useStage, waitFor } from '../lib/harness.js';

const TICKET = 'ABCDEF0123456789abcdef0123456789ABCDEF01';
const OTHER_TICKET = 'f'.repeat(40);

describe('second launch', () => {
  const suite = useStage({ display: { windowManager: true } });
  before(async () => {
    await suite.page.recordEvents(['sso-result', 'launcher-handoff']);
  });

  // Asks again while the window manager has not iconified the window yet (it may still be mapping it).
  const minimize = async () => {
    await waitFor(async () => {
      if (await suite.page.value('window.is_minimized')) return true;
      await suite.driver.manage().window().minimize();
      return suite.page.value('window.is_minimized');
    }, { what: 'the window to be minimised', interval: 500 });
  };

  it('queues an SSO link, announces it to the page and brings the window forward; the launch exits 0', async () => {
    await minimize();
    const result = await suite.stage.launch(['orvane-monetization://sso/result?code=abc&state=xyz']);
    assert.equal(result.status, 0, result.output);
    const event = await suite.page.waitForEvent((e) => e.event === 'sso-result', 'the sso-result event');
    assert.equal(event.payload, 'code=abc&state=xyz');
    await waitFor(async () => !(await suite.page.value('window.is_minimized')) && (await suite.page.value('window.is_focused')),
      { what: 'the window to be restored and focused' });
    assert.deepEqual(await suite.page.value('take_pending_sso_results'), ['code=abc&state=xyz']);
    assert.deepEqual(await suite.page.value('take_pending_sso_results'), []);
  });

  it('a launch whose arguments match nothing changes nothing', async () => {
    await minimize();
    const before = (await suite.page.events()).length;
    const result = await suite.stage.launch([
      '--verbose',
      'https://example.test/?ticket=short',
      'orvane-monetization://sso/result/?code=1',
      'orvane-monetization://SSO/result?code=1',
      'orvane-monetization://sso/result',
      `--handoff=${'a'.repeat(39)}`,
    ]);
    assert.equal(result.status, 0, result.output);
    assert.deepEqual(await suite.page.value('take_pending_sso_results'), []);
    assert.deepEqual(await suite.page.value('take_pending_launcher_handoffs'), []);
    assert.equal(await suite.page.value('window.is_minimized'), true, 'the window stayed minimised');
    // Launches are served in order: once a later ticket is announced, the earlier launch is done.
    assert.equal((await suite.stage.launch([`--handoff=${TICKET}`])).status, 0);
    await suite.page.waitForEvent((e) => e.event === 'launcher-handoff' && e.payload === TICKET, 'the sentinel ticket');
    assert.deepEqual((await suite.page.events()).slice(before), [{ event: 'launcher-handoff', payload: TICKET }]);
    assert.deepEqual(await suite.page.value('take_pending_launcher_handoffs'), [TICKET]);
  });

  it('an empty SSO query is announced but not queued', async () => {
    const before = (await suite.page.events()).length;
    assert.equal((await suite.stage.launch(['orvane-monetization://sso/result?'])).status, 0);
    await waitFor(async () => (await suite.page.events()).length > before, { what: 'the empty sso-result event' });
    assert.deepEqual((await suite.page.events()).slice(before), [{ event: 'sso-result', payload: '' }]);
    assert.deepEqual(await suite.page.value('take_pending_sso_results'), []);
  });

  it('the same ticket launched twice is queued twice and taken once', async () => {
    for (let i = 0; i < 2; i += 1) {
      assert.equal((await suite.stage.launch([`orvane-launcher://open?ticket=${OTHER_TICKET}`])).status, 0);
    }
    await waitFor(async () => (await suite.page.events()).filter((e) => e.payload === OTHER_TICKET).length === 2,
      { what: 'two launcher-handoff events' });
    assert.deepEqual(await suite.page.value('take_pending_launcher_handoffs'), [OTHER_TICKET, OTHER_TICKET]);
    assert.deepEqual(await suite.page.value('take_pending_launcher_handoffs'), []);
  });
});

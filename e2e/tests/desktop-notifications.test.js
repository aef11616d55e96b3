// Desktop-class features in the real program: system notifications on a private session bus with a
// stand-in notification server (none while the window is focused, one per item while it is away, a
// burst held to a few and one summary, a click that opens the item's page), and the command palette
// driven by the keyboard alone.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { waitFor } from '../lib/harness.js';
import {
  ACCOUNTS,
  API_PORT,
  exists,
  platformLogin,
  waitForConsole,
  writeSharedSession,
} from '../lib/auth-helpers.js';
import { go, useRealProgram } from '../lib/real-program.js';

const ACCOUNT = ACCOUNTS.platform;
const HOOKS = `http://localhost:${API_PORT}/sandbox`;

async function push(fields) {
  const res = await fetch(`${HOOKS}/notifications`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ company: ACCOUNT.company, username: ACCOUNT.username, ...fields }),
  });
  assert.equal(res.status, 201, await res.clone().text());
  return res.json();
}

// The session bus of this test, and the notification server on it; every Notify call it saw.
async function startSessionBus(stage) {
  const daemon = stage.spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1']);
  let address = '';
  await waitFor(() => {
    address = daemon.output.split('\n')[0].trim();
    return address.startsWith('unix:') && daemon.output.includes('\n');
  }, { timeout: 20000, what: 'the private session bus' });
  stage.extraEnv.DBUS_SESSION_BUS_ADDRESS = address;

  const server = stage.spawn(process.env.ORVANE_E2E_NOTIFICATION_SERVER, [], {
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  const seen = [];
  let buffer = '';
  server.stdout.on('data', (chunk) => {
    buffer += chunk.toString();
    let end;
    while ((end = buffer.indexOf('\n')) >= 0) {
      const line = buffer.slice(0, end);
      buffer = buffer.slice(end + 1);
      if (line.trim()) seen.push(JSON.parse(line));
    }
  });
  await waitFor(() => seen.some((m) => m.ready), { timeout: 20000, what: 'the notification server on the bus' });
  return {
    notifications: () => seen.filter((m) => m.summary !== undefined),
    click: (id, key = 'default') => server.stdin.write(`invoke ${id} ${key}\n`),
  };
}

describe('desktop notifications and the command palette', () => {
  let bus;
  let other;

  const app = useRealProgram({
    display: { windowManager: true },
    beforeProgram: async () => {
      bus = await startSessionBus(app.stage);
      await writeSharedSession(app.stage, await platformLogin(ACCOUNT), 'e2e');
    },
  });
  before(async () => {
    await waitForConsole(app.driver, 90000);
    await waitFor(() => app.page.value('window.is_focused'), { timeout: 30000, what: 'the window to have focus' });
  });
  after(() => {
    other?.kill('SIGKILL');
  });

  // Another window takes the focus, as when the user works elsewhere.
  async function lookAway() {
    other = app.stage.spawn('display', ['-geometry', '320x200+900+600', '-title', 'elsewhere', 'xc:gray']);
    await waitFor(async () => !(await app.page.value('window.is_focused')), {
      timeout: 30000,
      what: 'another window to take the focus',
    });
  }

  it('shows nothing while focused, one notification per item while away, and a click opens its page', async () => {
    // Arrivals are handled in order: once the later one is shown, the earlier one had its turn.
    const focusedItem = await push({ title: 'Alert while looking', type: 'health.alert_fired', data: { link: '/alerts' } });
    await waitFor(() => app.driver.executeScript(
      `return !!document.querySelector('[data-notification-id="${focusedItem.id}"]')`),
      { timeout: 30000, what: 'the toast of the first item' });
    await app.page.value('window.is_focused'); // the page's own question about focus was answered before this
    await lookAway();

    await push({
      title: 'Withdrawal wd-9 <b>failed</b>',
      body: 'The bank\u202e refused it.',
      type: 'finance.withdrawal_failed',
      data: { link: '/withdrawal', withdrawalId: 'wd-9' },
    });
    await waitFor(() => bus.notifications().length >= 1, { timeout: 30000, what: 'a desktop notification' });
    const [shown] = bus.notifications();
    assert.equal(bus.notifications().length, 1, 'nothing for the item that came while the window was focused');
    assert.equal(shown.summary, '打款失败');
    assert.equal(shown.body, 'Withdrawal wd-9 \uFF1Cb\uFF1Efailed\uFF1C/b\uFF1E — The bank refused it.');
    assert.ok(shown.actions.includes('打开'), `an "打开" action: ${JSON.stringify(shown.actions)}`);

    await go(app.driver, '/');
    bus.click(shown.id);
    await waitFor(async () => (await app.driver.executeScript('return location.pathname')) === '/withdrawal',
      { timeout: 30000, what: 'the click to open the withdrawals page' });
    await waitFor(() => app.page.value('window.is_focused'), { timeout: 30000, what: 'the window to come forward' });
  });

  it('a burst of 200 pushes makes a handful of notifications, then one summary', async () => {
    await lookAway();
    const before = bus.notifications().length;
    for (let batch = 0; batch < 10; batch += 1) {
      await Promise.all(Array.from({ length: 20 }, (_, i) =>
        push({ title: `Alert ${batch * 20 + i}`, type: 'health.alert_fired', data: { link: '/alerts' } })));
    }
    // The held ones are summed up once the rate window (30 s) has room again.
    await waitFor(() => bus.notifications().slice(before).some((n) => n.summary.startsWith('另有')),
      { timeout: 120000, what: 'the summary of the burst' });
    const burst = bus.notifications().slice(before);
    const summaries = burst.filter((n) => n.summary.startsWith('另有'));
    const single = burst.filter((n) => n.summary === '预警触发');
    assert.equal(summaries.length, 1, JSON.stringify(burst.map((n) => n.summary)));
    assert.ok(single.length >= 1 && single.length <= 4, `a handful, not ${single.length}`);
    assert.equal(summaries[0].summary, `另有 ${200 - single.length} 条通知待处理`);
    console.log(`burst figures: 200 pushes -> ${single.length} notifications + ${summaries.length} summary`);
  });

  it('the palette finds a page action and runs it by keyboard alone', async () => {
    other?.kill('SIGKILL');
    await go(app.driver, '/');
    const { Key } = await import('selenium-webdriver');
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys('k').keyUp(Key.CONTROL).perform();
    await waitFor(() => exists(app.driver, '[data-testid="command-palette-input"]'), { timeout: 20000, what: 'the palette' });
    const input = await app.driver.switchTo().activeElement();
    assert.equal(await input.getAttribute('data-testid'), 'command-palette-input', 'the palette takes the focus');
    await input.sendKeys('新建预警');
    await waitFor(async () => (await app.driver.executeScript(
      `const o = document.querySelector('[role=option][aria-selected=true]'); return o ? o.textContent : ''`)).includes('新建预警规则'),
    { timeout: 20000, what: 'the action to be the first match' });
    await input.sendKeys(Key.ENTER);
    await waitFor(async () => (await app.driver.executeScript('return location.pathname')) === '/alerts',
      { timeout: 30000, what: 'the alerts page' });
    await waitFor(() => exists(app.driver, '[role="dialog"]'), { timeout: 30000, what: 'the new rule dialog' });
    // Taken once: the query goes, so a reload does not start it again.
    await waitFor(async () => (await app.driver.executeScript('return location.search')) === '',
      { timeout: 20000, what: 'the action query to be taken away' });
  });
});

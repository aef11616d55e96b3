// The top bar's services in the real program against the stand-in server: notifications pushed by
// the server's hook (toast, bell, read state, a dropped stream), the avatar dialog, and the upgrade
// badge of a newer release train.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, it } from 'node:test';

import { waitFor } from '../lib/harness.js';
import {
  ACCOUNTS,
  API_PORT,
  css,
  exists,
  platformLogin,
  reloadPage,
  waitForConsole,
  writeSharedSession,
} from '../lib/auth-helpers.js';
import { useRealProgram, apiOk } from '../lib/real-program.js';

const HOOKS = `http://localhost:${API_PORT}/sandbox`;
const ACCOUNT = ACCOUNTS.merchant;

async function hook(method, route, body) {
  const res = await fetch(`${HOOKS}${route}`, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  assert.ok(res.ok, `${method} ${route}: ${res.status} ${await res.clone().text()}`);
  return res.status === 204 ? null : res.json();
}

const push = (fields) => hook('POST', '/notifications', { company: ACCOUNT.company, username: ACCOUNT.username, ...fields });

// The avatar dialog, through the user menu.
async function openAvatarDialog(driver) {
  await driver.findElement(css('button[aria-label="用户菜单"]')).click();
  await waitFor(() => exists(driver, '[data-menu-key="__change_avatar__"]'), { what: 'the avatar menu' });
  await driver.findElement(css('[data-menu-key="__change_avatar__"]')).click();
}

const badge = (driver) =>
  driver.executeScript('const e = document.querySelector("[data-testid=notification-badge]"); return e ? e.textContent : "";');
const toastIds = (driver) =>
  driver.executeScript('return [...document.querySelectorAll("[data-testid=notification-toast]")].map((e) => e.getAttribute("data-notification-id"))');

describe('top bar services', () => {
  let token;
  const app = useRealProgram({
    beforeProgram: async () => {
      // A newer train before the program starts: the check at start finds it.
      await hook('PUT', '/release-train', {
        channel: 'stable', train: 'stable-e2e', component: 'monetization', componentType: 'desktop',
        version: '99.1.0', minVersion: '99.0.0',
      });
      const answer = await platformLogin(ACCOUNT);
      token = answer.access_token;
      await writeSharedSession(app.stage, answer, 'e2e');
    },
  });
  before(async () => {
    await waitForConsole(app.driver, 90000);
  });

  it('shows the upgrade badge with its tier for a newer release train', async () => {
    const { driver } = app;
    await waitFor(() => exists(driver, '[data-testid="update-badge"]'), { timeout: 30000, what: 'the update badge' });
    const shown = await driver.executeScript(
      'const e = document.querySelector("[data-testid=update-badge]"); return [e.getAttribute("data-tier"), e.textContent, e.getAttribute("aria-label")]');
    assert.deepEqual(shown, ['forced', '升级必需 99.1.0', '升级必需 99.1.0：升级 monetization 到 99.1.0']);
  });

  it('a pushed notification shows as a toast and in the bell, once', async () => {
    const { driver } = app;
    await waitFor(async () => (await badge(driver)) !== '', { timeout: 30000, what: 'the unread badge' });
    const before = Number(await badge(driver));
    const started = Date.now();
    const note = await push({ title: 'Home Depot payout waits', body: 'line one\nline two', severity: 'warning', type: 'finance.withdrawal' });
    await waitFor(async () => (await toastIds(driver)).includes(note.id), { timeout: 20000, what: 'the toast' });
    const latency = Date.now() - started;
    await waitFor(async () => Number(await badge(driver)) === before + 1, { timeout: 20000, what: 'the badge to count it' });
    // Server data is never translated.
    assert.equal(await driver.executeScript('return document.querySelector("[data-testid=notification-toast] p").textContent'),
      'Home Depot payout waits');
    console.log(`# toast ${latency} ms after the push`);
  });

  // The web view sends this PATCH without a body or Content-Length.
  it('marking it read from the toast lowers the badge, and a reload keeps it', async () => {
    const { driver } = app;
    const before = Number(await badge(driver));
    const [id] = await toastIds(driver);
    assert.ok(id, 'no toast to activate');
    await driver.findElement(css('[data-testid="notification-toast"]')).click();
    await waitFor(() => exists(driver, '[data-testid="centre-detail"]'), { timeout: 20000, what: 'the centre with the item' });
    await waitFor(async () => Number((await badge(driver)) || 0) === before - 1, { timeout: 20000, what: 'the badge to drop' });
    const listed = await apiOk(token, 'GET', '/notifications?limit=100');
    assert.equal(listed.data.find((n) => n.id === id)?.isRead, true, 'the server does not have it read');
    await reloadPage(driver);
    await waitForConsole(driver, 90000);
    await waitFor(async () => Number((await badge(driver)) || 0) === before - 1, { timeout: 30000, what: 'the badge after the reload' });
  });

  it('a dropped stream reconnects and the next push arrives once', async () => {
    const { driver } = app;
    await hook('POST', '/faults', { method: 'GET', path: '/api/v1/notifications/stream', dropStream: true, times: 1 });
    // The reload opens a new stream, which takes the fault: it ends after its first message.
    await reloadPage(driver);
    await waitForConsole(driver, 90000);
    await waitFor(async () => (await hook('GET', '/faults')).length === 0, { timeout: 30000, what: 'the stream to take the fault' });
    // Pushed until one arrives: the first may fall into the gap before the reconnection.
    let arrived = null;
    await waitFor(async () => {
      const note = await push({ title: `after the drop ${Date.now()}`, type: 'system.message' });
      for (let i = 0; i < 30 && !arrived; i += 1) {
        if ((await toastIds(driver)).includes(note.id)) arrived = note;
        else await new Promise((r) => setTimeout(r, 100));
      }
      return arrived !== null;
    }, { timeout: 60000, what: 'a push after the drop to arrive' });
    await driver.findElement(css('[data-testid="notification-bell"]')).click();
    await waitFor(() => exists(driver, `[data-testid="notification-list"] [data-notification-id="${arrived.id}"]`),
      { timeout: 20000, what: 'the arrival in the popover' });
    const rows = await driver.executeScript(
      'return document.querySelectorAll(`[data-testid=notification-list] [data-notification-id="${arguments[0]}"]`).length', arrived.id);
    assert.equal(rows, 1);
    await driver.findElement(css('[data-testid="notification-bell"]')).click();
  });

  it('前往处理 follows a console path and ignores a javascript: link', async () => {
    const { driver } = app;
    const evil = await push({ title: 'evil link', data: { link: 'javascript:document.title="pwned"', note: '<b>bold</b>' } });
    const good = await push({ title: 'report link', data: { link: '/report' } });
    await waitFor(async () => (await toastIds(driver)).includes(good.id), { timeout: 20000, what: 'the second toast' });
    // The toast stands over the popover's corner until it goes.
    await waitFor(async () => (await toastIds(driver)).length === 0, { timeout: 20000, what: 'the toast to go' });
    await driver.findElement(css('[data-testid="notification-bell"]')).click();
    await waitFor(() => exists(driver, '[data-testid="notification-popover"]'), { what: 'the popover' });
    await driver.findElement(css('[data-testid="notification-view-all"]')).click();
    await waitFor(() => exists(driver, `[data-testid="centre-list"] [data-notification-id="${evil.id}"]`), { timeout: 20000, what: 'the centre' });
    const title = await driver.getTitle();
    await driver.findElement(css(`[data-testid="centre-list"] [data-notification-id="${evil.id}"]`)).click();
    await waitFor(() => exists(driver, '[data-testid="centre-fields"]'), { what: 'the detail pane' });
    assert.equal(await exists(driver, '[data-testid="centre-goto"]'), false, 'a go-to button for a javascript: link');
    // Extra fields are text, never markup.
    assert.equal(await driver.executeScript('return document.querySelector("[data-testid=centre-fields]").querySelector("b")'), null);
    await driver.findElement(css(`[data-testid="centre-list"] [data-notification-id="${good.id}"]`)).click();
    await waitFor(() => exists(driver, '[data-testid="centre-goto"]'), { what: 'the go-to button' });
    await driver.findElement(css('[data-testid="centre-goto"]')).click();
    await waitFor(async () => (await driver.executeScript('return location.pathname')) === '/report', { timeout: 20000, what: 'the report page' });
    assert.equal(await driver.getTitle(), title);
    assert.equal(await exists(driver, '[data-testid="notification-centre"]'), false, 'the centre stayed over the page');
  });

  it('a preset avatar is saved and shown on the rail after a reload', async () => {
    const { driver } = app;
    await openAvatarDialog(driver);
    await waitFor(() => exists(driver, '[data-testid="avatar-gallery"] button'), { timeout: 20000, what: 'the gallery' });
    const buttons = await driver.findElements(css('[data-testid="avatar-gallery"] button'));
    await buttons[3].click();
    const chosen = await driver.executeScript('return document.querySelectorAll("[data-testid=avatar-gallery] button img")[3].src');
    const save = await driver.findElement(css('[role="dialog"] footer button:last-child'));
    await waitFor(() => save.isEnabled(), { what: 'the save button' });
    await save.click();
    const rail = 'return (document.querySelector("[data-testid=avatar-button] img") || {}).src || null';
    await waitFor(async () => (await driver.executeScript(rail)) === chosen, { timeout: 20000, what: 'the rail avatar' });
    assert.equal((await apiOk(token, 'GET', '/users/me')).avatarUrl, chosen);
    await reloadPage(driver);
    await waitForConsole(driver, 90000);
    await waitFor(async () => (await driver.executeScript(rail)) === chosen, { timeout: 30000, what: 'the rail avatar after the reload' });
    // The picture actually loaded from the stand-in gallery.
    await waitFor(() => driver.executeScript('const i = document.querySelector("[data-testid=avatar-button] img"); return i.complete && i.naturalWidth > 0'),
      { timeout: 20000, what: 'the picture to load' });
  });

  it('an upload over 2 MB is refused before anything is sent', async () => {
    const { driver } = app;
    const big = path.join(app.stage.root, 'big.png');
    fs.writeFileSync(big, Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(2 * 1024 * 1024)]));
    const before = (await apiOk(token, 'GET', '/users/me')).avatarUrl;
    await openAvatarDialog(driver);
    await waitFor(() => exists(driver, '[role="tablist"][aria-label="avatar source"]'), { timeout: 20000, what: 'the dialog' });
    const tabs = await driver.findElements(css('[role="tablist"][aria-label="avatar source"] [role="tab"]'));
    await tabs[1].click();
    await waitFor(() => exists(driver, '[data-testid="avatar-file"]'), { what: 'the file field' });
    await driver.executeScript('document.querySelector("[data-testid=avatar-file]").hidden = false');
    await driver.findElement(css('[data-testid="avatar-file"]')).sendKeys(big);
    await waitFor(() => exists(driver, '[data-testid="avatar-refusal"]'), { timeout: 20000, what: 'the refusal' });
    assert.equal(await driver.executeScript('return document.querySelector("[data-testid=avatar-refusal]").textContent'), '图片不能超过 2MB');
    const save = await driver.findElement(css('[role="dialog"] footer button:last-child'));
    assert.equal(await save.isEnabled(), false);
    assert.equal((await apiOk(token, 'GET', '/users/me')).avatarUrl, before);
  });
});

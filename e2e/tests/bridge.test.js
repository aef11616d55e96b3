// The command bridge, the permission set, asset serving and the navigation policy, seen from the page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { describe, it } from 'node:test';

import { useStage, freePort, waitFor } from '../lib/harness.js';

const API_PORT = 4200;

describe('command bridge', () => {
  const suite = useStage({ program: { args: ['orvane-monetization://sso/result?code=keep'] } });

  it('refuses an unknown command and an operation outside the permission set, leaving state alone', async () => {
    const sizeBefore = await suite.page.value('window.inner_size');
    const refused = [
      ['take_pending', {}, /command take_pending not found/],
      ['window.set_size', { width: 200, height: 200 }, /window\.set_size not allowed on window main/],
      ['window.close', {}, /not allowed/],
      ['no.such.operation', {}, /not found/],
    ];
    for (const [command, args, error] of refused) {
      const result = await suite.page.invoke(command, args);
      assert.equal(result.ok, false, command);
      assert.match(result.error, error);
    }
    assert.deepEqual(await suite.page.value('window.inner_size'), sizeBefore);
    assert.deepEqual(await suite.page.value('take_pending_sso_results'), ['code=keep']);
  });

  it('refuses missing or mistyped arguments before the command runs', async () => {
    const sessionFile = path.join(suite.stage.dirs.session, 'orvane-session.json');
    const good = {
      accessToken: 'access-1', refreshToken: 'refresh-1', idToken: null, expiresAt: Date.now() + 3600000,
      orgId: 'org-1', userKey: 'user-1:org-1', scopes: ['report:read'], updatedBy: 'e2e',
    };
    const bad = [
      [{ ...good, accessToken: 5 }, /accessToken must be a string/],
      [{ ...good, expiresAt: 'soon' }, /expiresAt must be an integer/],
      [{ ...good, scopes: 'report:read' }, /scopes must be an array of strings/],
      [(({ updatedBy, ...rest }) => rest)(good), /missing required key updatedBy/],
    ];
    for (const [args, error] of bad) {
      const result = await suite.page.invoke('write_session_credential', args);
      assert.equal(result.ok, false);
      assert.match(result.error, error);
      assert.equal(fs.existsSync(sessionFile), false, 'nothing was written');
    }
    assert.deepEqual(await suite.page.invoke('write_session_credential', good), { ok: true, value: null });
    assert.equal(JSON.parse(fs.readFileSync(sessionFile, 'utf8')).accessToken, 'access-1');
  });

  it('refuses out-of-range numbers, oversized messages and deep nesting with a clear error, and keeps serving', async () => {
    const sessionFile = path.join(suite.stage.dirs.session, 'orvane-session.json');
    const before = fs.existsSync(sessionFile) ? fs.readFileSync(sessionFile, 'utf8') : null;
    const write = {
      accessToken: 'access-2', refreshToken: 'refresh-2', idToken: null, expiresAt: 1e300,
      orgId: 'org-1', userKey: 'user-1:org-1', scopes: [], updatedBy: 'e2e',
    };
    const refused = await suite.page.invoke('write_session_credential', write);
    assert.equal(refused.ok, false);
    assert.match(refused.error, /expiresAt is out of range/);
    assert.equal(fs.existsSync(sessionFile) ? fs.readFileSync(sessionFile, 'utf8') : null, before);

    const answers = await suite.driver.executeAsyncScript(`
      const done = arguments[0];
      let deep = 1;
      // As deep as the page's own JSON.stringify goes (it is recursive); the host refuses far less.
      for (let i = 0; i < 3000; i += 1) deep = [deep];
      const attempt = (args) => window.__ORVANE_HOST__.invoke('read_session_credential', args)
        .then(() => 'answered', (e) => String(e));
      Promise.all([attempt({ deep }), attempt({ big: 'x'.repeat(1100000) })]).then(done, (e) => done(['threw', String(e)]));`);
    assert.match(answers[0], /nested deeper than/);
    assert.match(answers[1], /larger than 1 MiB/);
    assert.equal(await suite.driver.executeAsyncScript('window.__ORVANE_HOST__.appVersion().then(arguments[0])'), '0.1.1');
  });

  it('answers the application version', async () => {
    assert.equal(await suite.driver.executeAsyncScript('window.__ORVANE_HOST__.appVersion().then(arguments[0])'), '0.1.1');
  });

  it('runs only the scripts the app shipped: an injected inline script or handler is blocked', async () => {
    // What an injection (say, a server text put into the page as markup) would try: an inline script and an
    // inline event handler, either of which could reach the bridge. The page's own scripts ran (the bridge
    // and the stand-in page's script file); the injected ones are refused by the document's policy.
    const outcome = await suite.driver.executeAsyncScript(`
      const done = arguments[0];
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective));
      window.__injected = [];
      const script = document.createElement('script');
      script.textContent = 'window.__injected.push("inline script")';
      document.head.appendChild(script);
      const img = document.createElement('img');
      img.setAttribute('onerror', 'window.__injected.push("inline handler")');
      img.src = 'data:,not-an-image';
      document.body.appendChild(img);
      const started = Date.now();
      const check = () => {
        if (violations.length >= 2 || window.__injected.length >= 2 || Date.now() - started > 20000) {
          img.remove();
          done({ injected: window.__injected, violations, ownScript: Array.isArray(window.standinLog) });
        } else {
          setTimeout(check, 50);
        }
      };
      check();`);
    assert.deepEqual(outcome.injected, [], 'an injected script ran');
    assert.ok(outcome.violations.length >= 2 && outcome.violations.every((d) => d.startsWith('script-src')),
      JSON.stringify(outcome.violations));
    assert.equal(outcome.ownScript, true, 'the page\'s own script file runs');
    assert.equal(await suite.driver.executeAsyncScript('window.__ORVANE_HOST__.appVersion().then(arguments[0])'), '0.1.1');
  });

  it('delivers events to the listeners in order, to one window or to all', async () => {
    await suite.page.recordEvents(['ping']);
    assert.deepEqual(await suite.page.invoke('event.emit_to', { target: 'main', event: 'ping', payload: { n: 1 } }),
      { ok: true, value: null });
    const refused = await suite.page.invoke('event.emit_to', { target: 'nope', event: 'ping', payload: 2 });
    assert.match(refused.error, /no window labelled nope/);
    assert.deepEqual(await suite.page.invoke('event.emit', { event: 'ping', payload: 3 }), { ok: true, value: null });
    await waitFor(async () => (await suite.page.events()).length >= 2, { what: 'both events' });
    assert.deepEqual(await suite.page.events(), [{ event: 'ping', payload: { n: 1 } }, { event: 'ping', payload: 3 }]);
  });

  it('serves client-side routes with index.html and answers hostile paths only from the table', async () => {
    await suite.driver.get('orvane://localhost/sso/result?ok=1&ticket=t');
    await waitFor(() => suite.driver.executeScript('return document.readyState === "complete" && !!window.__ORVANE_HOST__'),
      { what: 'the route to load' });
    assert.equal(await suite.driver.getTitle(), 'Orvane Monetization — stand-in page');
    assert.equal(await suite.driver.executeScript('return location.pathname + location.search'), '/sso/result?ok=1&ticket=t');
    const answers = await suite.driver.executeAsyncScript(`
      const done = arguments[0];
      const paths = ['/index.html', '/standin.js', '/sso/result', '/..%2f..%2fetc%2fpasswd', '/%2e%2e/%2e%2e/etc/passwd',
        '/%2E%2E%2F%2E%2E%2Fetc%2Fshadow', '/assets/%00index.html', '/x/..%5c..%5cetc', '/' + 'a'.repeat(5000)];
      Promise.all(paths.map((p) => fetch(p).then((r) => r.text().then((t) => [p, r.status, t]))))
        .then(done, (e) => done(String(e)));`);
    assert.ok(Array.isArray(answers), String(answers));
    const byPath = Object.fromEntries(answers.map(([p, status, text]) => [p, { status, text }]));
    const index = byPath['/index.html'].text;
    assert.match(index, /Stand-in page/);
    assert.match(byPath['/standin.js'].text, /window\.standinLog/);
    for (const [p, { status, text }] of Object.entries(byPath)) {
      if (p === '/index.html' || p === '/standin.js') continue;
      assert.equal(status, 200, p.slice(0, 40));
      assert.equal(text, index, `${p.slice(0, 40)} should get index.html`);
    }
  });

  it('gives a page of another origin no bridge', async (t) => {
    // The frame tries the message channel by hand in every form it could guess and tells its parent.
    const frameScript = `
      const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.webshell;
      const attempts = [
        JSON.stringify({ command: 'read_session_credential', args: {} }),
        '\\n"read_session_credential"\\n{}',
        'guess\\n"read_session_credential"\\n{}',
      ];
      const report = (value) => parent.postMessage({ fromFrame: value }, '*');
      if (!channel) report(['no channel']);
      else Promise.all(attempts.map((m) => channel.postMessage(m).then((v) => 'answered ' + v,
        (e) => 'refused: ' + (e && e.message ? e.message : e)))).then(report);`;
    const server = http.createServer((req, res) => {
      res.writeHead(200, { 'content-type': 'text/html' });
      if (req.url === '/frame') {
        res.end(`<!doctype html><title>api origin frame</title><script>${frameScript}</script>`);
        return;
      }
      res.end('<!doctype html><title>api origin page</title><p>not the app</p>');
    });
    const listening = await new Promise((resolve) => {
      server.once('error', () => resolve(false));
      server.listen(API_PORT, '127.0.0.1', () => resolve(true));
    });
    if (!listening) {
      t.skip(`port ${API_PORT} is taken on this machine`);
      return;
    }
    try {
      // A frame of the API origin inside the app's page reaches the channel but not the host.
      await suite.page.invoke('write_session_credential', {
        accessToken: 'secret-access', refreshToken: 'secret-refresh', idToken: null, expiresAt: Date.now() + 3600000,
        orgId: 'org-1', userKey: 'user-1:org-1', scopes: [], updatedBy: 'e2e',
      });
      const fromFrame = await suite.driver.executeAsyncScript(`
        const [url, done] = arguments;
        window.addEventListener('message', (e) => { if (e.data && e.data.fromFrame) done(e.data.fromFrame); });
        const frame = document.createElement('iframe');
        frame.src = url;
        document.body.appendChild(frame);`, `http://localhost:${API_PORT}/frame`);
      assert.ok(Array.isArray(fromFrame) && fromFrame.length > 0, JSON.stringify(fromFrame));
      for (const answer of fromFrame) {
        // WebKit hands the message channel to every frame: the host must refuse what comes through it.
        assert.match(answer, /^refused: .*origin/);
        assert.doesNotMatch(answer, /secret/);
      }

      await suite.driver.get(`http://localhost:${API_PORT}/`);
      await waitFor(async () => (await suite.driver.getTitle()) === 'api origin page', { what: 'the API origin page' });
      assert.equal(await suite.driver.executeScript('return typeof window.__ORVANE_HOST__'), 'undefined');
      // Calling the message channel by hand is refused by the host as well.
      const direct = await suite.driver.executeAsyncScript(`
        const done = arguments[0];
        const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.webshell;
        if (!channel) { done('no channel'); return; }
        channel.postMessage('\\n"take_pending_sso_results"\\n{}')
          .then((v) => done('answered ' + v), (e) => done('refused: ' + (e && e.message ? e.message : e)));`);
      assert.match(direct, /^(refused: .*origin|no channel)/);
    } finally {
      server.close();
    }
    await suite.driver.get('orvane://localhost/index.html');
    await waitFor(() => suite.driver.executeScript('return !!window.__ORVANE_HOST__'), { what: 'the bridge back on the app' });
  });

  it('hands a clicked link to another site to the system handler, never a script\'s navigation, and stays on the app', async () => {
    // A stand-in "browser" registered for http links in this session's XDG directories.
    const opened = path.join(suite.stage.root, 'opened.txt');
    const script = path.join(suite.stage.root, 'record-open.sh');
    fs.writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
    fs.mkdirSync(path.join(suite.stage.dirs.data, 'applications'), { recursive: true });
    fs.writeFileSync(path.join(suite.stage.dirs.data, 'applications', 'e2e-browser.desktop'),
      `[Desktop Entry]\nType=Application\nName=E2E Browser\nExec=${script} %u\nMimeType=x-scheme-handler/http;\n`);
    fs.writeFileSync(path.join(suite.stage.dirs.config, 'mimeapps.list'),
      '[Default Applications]\nx-scheme-handler/http=e2e-browser.desktop\n');
    const port = await freePort();
    const fromScript = `http://127.0.0.1:${port}/from-script`;
    const clicked = `http://127.0.0.1:${port}/clicked`;
    // A script alone may not open anything; the user's click on a link does.
    await suite.driver.executeScript('location.href = arguments[0]', fromScript);
    await suite.driver.executeScript(`
      const link = document.createElement('a');
      link.id = 'outside-link';
      link.href = arguments[0];
      link.textContent = 'help';
      document.body.prepend(link);`, clicked);
    await suite.driver.findElement({ id: 'outside-link' }).click();
    await waitFor(() => fs.existsSync(opened) && fs.readFileSync(opened, 'utf8').includes(clicked),
      { what: 'the system handler to receive the clicked link' });
    assert.doesNotMatch(fs.readFileSync(opened, 'utf8'), /from-script/);
    assert.equal(await suite.driver.executeScript('return location.origin'), 'orvane://localhost');
  });
});

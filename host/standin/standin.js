// Exercises the host bridge and keeps what it saw in window.standinLog for tests to read.
(() => {
  const log = [];
  window.standinLog = log;
  const list = document.getElementById('log');
  const record = (kind, value) => {
    log.push({ kind, value });
    const item = document.createElement('li');
    item.textContent = kind + ': ' + JSON.stringify(value);
    list.appendChild(item);
  };
  document.getElementById('path').textContent = location.pathname + location.search;
  document.getElementById('secure').textContent = String(window.isSecureContext);
  const host = window.__ORVANE_HOST__;
  if (!host) {
    document.getElementById('bridge').textContent = 'not available on this page';
    return;
  }
  document.getElementById('bridge').textContent = 'available';
  host.appVersion().then((v) => { document.getElementById('version').textContent = v; });
  for (const name of ['sso-result', 'launcher-handoff', 'orvane-session-changed', 'orvane-identity-changed']) {
    host.listen(name, (e) => record('event ' + e.event, e.payload)).catch((e) => record('listen failed', String(e)));
  }
  const wire = (id, command) => document.getElementById(id).addEventListener('click', () => {
    host.invoke(command).then((v) => record(command, v), (e) => record(command + ' failed', String(e)));
  });
  wire('take-sso', 'take_pending_sso_results');
  wire('take-handoffs', 'take_pending_launcher_handoffs');
  wire('read-session', 'read_session_credential');
})();

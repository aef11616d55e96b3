// What the console tests share: one suite's start and clean-up of the real program against a private
// stand-in server, client-side navigation, the platform's API as another client calls it, and a clean
// signed-out start for each case.
import assert from 'node:assert/strict';

import { useStage, waitFor } from './harness.js';
import {
  API_BASE,
  exists,
  logoutThroughMenu,
  programs,
  signIn,
  startSandbox,
  waitForConsole,
} from './auth-helpers.js';

// A suite of the real program (the built UI) against a private stand-in server (`sandbox`: its options),
// on a stage as useStage sets it up: `beforeProgram()` runs once the server answers and before the
// program starts (a shared session to start signed in, a newer release train). Read `app.server` beside
// what useStage answers.
export function useRealProgram({ display, sandbox, beforeProgram } = {}) {
  const app = useStage({
    display,
    program: { program: programs.real },
    beforeProgram: async () => {
      app.server = await startSandbox(app.stage, sandbox);
      if (beforeProgram) await beforeProgram();
    },
  });
  return app;
}

// Client-side navigation, as the rail does it, without depending on the rail's layout; answers once the
// address shows the route. A sign-in that has just finished may still move the console to its landing page
// after the first push, so the push is repeated until the route holds.
export async function go(driver, route) {
  await waitFor(async () => {
    const here = await driver.executeScript('return location.pathname');
    if (here === route) return true;
    await driver.executeScript(
      'window.history.pushState({}, "", arguments[0]); window.dispatchEvent(new PopStateEvent("popstate"));', route);
    return false;
  }, { what: `the path ${route}`, interval: 500 });
}

// One call to the platform's API with a bearer token: the status and the JSON answer (null when the
// answer has no JSON body).
export async function api(token, method, route, body) {
  const res = await fetch(`${API_BASE}${route}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  let json = null;
  try {
    json = JSON.parse(text);
  } catch {
    // not JSON: the text goes into a failed check's message
  }
  return { status: res.status, body: json, text };
}

// The same call when the test relies on it succeeding: anything but 200 fails with the server's answer.
export async function apiOk(token, method, route, body) {
  const answer = await api(token, method, route, body);
  assert.equal(answer.status, 200, `${method} ${route}: ${answer.text}`);
  return answer.body;
}

// A case that failed half-way may leave its user signed in; the next one starts from the sign-in screen.
export async function signedOut(driver) {
  if (!(await exists(driver, '[data-testid="monetization-page-shell"]'))) return;
  // A dialog left open would catch the click on the avatar; a reload closes it and keeps the session.
  await driver.navigate().refresh();
  await waitForConsole(driver);
  await logoutThroughMenu(driver);
}

// Signs the account in from a signed-out start, whatever the case before left behind.
export async function signInFresh(driver, account) {
  await signedOut(driver);
  await signIn(driver, account);
}

// The renewal storm: several copies of the program and another product share one sign-in and renew
// it at the same instant, again and again, with single-use refresh tokens and short-lived access
// tokens, the other product slow to write its new pair back. No copy may ever fall back to the sign-in
// screen, the shared file must always read as a whole record, and a final sign-out must reach every
// copy at the host's next poll of the shared file (every two seconds).
// ORVANE_STORM_SECONDS sets how long it storms (180 by default); ORVANE_STORM_COPIES how many copies (3).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, it } from 'node:test';

import { Stage, waitFor } from '../lib/harness.js';
import {
  ACCOUNTS,
  readSession,
  sessionPaths,
  sessionTool,
  signIn,
  startSandbox,
  waitForConsole,
} from '../lib/auth-helpers.js';
import {
  authStats,
  copyState,
  otherProduct,
  sampleSessionFile,
  startCopy,
  triggerKeepAliveAt,
  watchForSignInScreen,
} from '../lib/storm.js';

const SECONDS = Number(process.env.ORVANE_STORM_SECONDS || 180);
const COPIES = Number(process.env.ORVANE_STORM_COPIES || 3);
// Access tokens live 60 s, so every keep-alive trigger finds less than five minutes left and renews.
const TTL = 60;
// A round: the trigger fires in every copy and in the other product at one instant, then the other
// product renews once more at a random moment before the next round.
const ROUND_MS = 10000;
const LEAD_MS = 1500;
// A sign-out made anywhere reaches every copy (the copy drops its sign-in) at the host's next poll of
// the shared file, every 2 s; a sign-out just after a poll waits the whole interval, and the event
// then still has to cross into the page, which takes a moment on a loaded machine.
const POLL_MS = 2000;
const DELIVERY_MS = 500;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

describe('the renewal storm', () => {
  let stage;
  const copies = [];
  before(async () => {
    assert.ok(SECONDS > 0 && COPIES >= 1, 'ORVANE_STORM_SECONDS and ORVANE_STORM_COPIES must be positive');
    stage = new Stage();
    await stage.startDisplay();
    await startSandbox(stage, { accessTokenTtl: TTL });
    // The first copy signs in; the others start later and take the shared session.
    copies.push(await startCopy(stage, 0));
    await signIn(copies[0].driver, ACCOUNTS.platform);
    for (let i = 1; i < COPIES; i += 1) {
      const copy = await startCopy(stage, i);
      copies.push(copy);
      await waitForConsole(copy.driver, 90000);
    }
    for (const copy of copies) await watchForSignInScreen(copy);
  });
  after(async () => { await stage?.close(); });

  it('keeps every copy signed in and the shared file whole, and a final sign-out reaches every copy at the next poll', async (t) => {
    const file = sessionPaths(stage).file;
    const sampler = sampleSessionFile(file);
    const other = otherProduct(stage);
    const before = await authStats();
    const start = Date.now();
    let rounds = 0;
    let checks = 0;
    const incidents = [];
    const seenIncidents = copies.map(() => ({ drops: 0, logins: 0 }));
    try {
      while (Date.now() - start < SECONDS * 1000) {
        const at = Date.now() + LEAD_MS;
        await triggerKeepAliveAt(copies, at);
        rounds += 1;
        const theirs = (async () => {
          await sleep(at - Date.now());
          await other.renewOnce();
          await sleep(Math.random() * (ROUND_MS - 4000));
          await other.renewOnce();
        })();
        // Meanwhile every copy is asked, about once a second, what it shows. A copy that lost its sign-in
        // is noted (with the recent history of the shared file) and the storm goes on, for the figures.
        while (Date.now() < at + ROUND_MS) {
          for (const copy of copies) {
            const state = await copyState(copy);
            assert.ok(state.watching, `copy ${copy.index} reloaded its page during round ${rounds} (a sign-out navigates)`);
            const seen = seenIncidents[copy.index];
            for (const drop of state.drops.slice(seen.drops)) {
              // Even a sign-out that the next host event undoes before anything is drawn is a sign-out.
              incidents.push({ copy: copy.index, round: rounds, what: 'dropped its sign-in', ms: drop.at - start,
                stack: drop.stack, file: sampler.stats.history.filter((h) => h.seenAt > drop.at - 15000 && h.seenAt < drop.at + 2000) });
            }
            for (const login of state.logins.slice(seen.logins)) {
              incidents.push({ copy: copy.index, round: rounds, what: 'showed the sign-in screen', ms: login - start });
            }
            seenIncidents[copy.index] = { drops: state.drops.length, logins: state.logins.length };
          }
          checks += 1;
          await sleep(1000);
        }
        await theirs;
      }
      // Once the storm is over every copy comes to hold the pair of the shared session.
      await waitFor(async () => {
        const shared = readSession(stage);
        const states = await Promise.all(copies.map(copyState));
        return shared && states.every((s) => s.accessToken === shared.accessToken);
      }, { timeout: 30000, what: 'every copy to hold the shared pair after the storm' });
    } finally {
      await sampler.stop();
    }
    const stats = await authStats();
    const renewals = stats.renewals - before.renewals;
    const reuseRefusals = stats.refreshReuseRefusals - before.refreshReuseRefusals;
    // The final sign-out, by the other product; the marker holds its moment.
    const cleared = await sessionTool(stage, ['clear']);
    assert.equal(cleared.status, 0, cleared.output);
    const signedOutAt = Number(fs.readFileSync(sessionPaths(stage).marker, 'utf8'));
    const reached = await waitFor(async () => {
      const states = await Promise.all(copies.map(copyState));
      return states.every((s) => s.logins.some((l) => l >= signedOutAt)) && states;
    }, { timeout: 30000, what: 'the sign-in screen in every copy' });
    const after = (times) => (times.find((at) => at >= signedOutAt) ?? NaN) - signedOutAt;
    const propagation = reached.map((s) => after(s.logins));
    const eventAfter = reached.map((s) => after(s.events));
    const tokensGone = reached.map((s) => after(s.drops.map((d) => d.at)));
    const figures = {
      seconds: SECONDS, copies: COPIES, rounds, checks, renewals, reuseRefusals, incidents: incidents.length,
      other: { ...other.counts, failures: undefined },
      fileSamples: sampler.stats.samples, signOutPropagationMs: propagation, signOutEventMs: eventAfter, tokensDroppedMs: tokensGone,
    };
    t.diagnostic(`storm figures: ${JSON.stringify(figures)}`);
    console.log(`storm figures: ${JSON.stringify(figures)}`);
    assert.deepEqual(incidents, [], `copies lost their sign-in during the storm: ${JSON.stringify(incidents, null, 1)}`);
    assert.equal(sampler.stats.badCount, 0, `the shared file read badly: ${JSON.stringify(sampler.stats.bad)}`);
    assert.ok(sampler.stats.samples > 0);
    assert.deepEqual(other.counts.failures, [], 'the other product failed in a way it should not');
    // Every round renews at least once (the instant's winner), and the copies' own renewals count too.
    assert.ok(renewals >= rounds, `${renewals} renewals in ${rounds} rounds`);
    for (const [i, ms] of tokensGone.entries()) {
      assert.ok(ms >= 0 && ms <= POLL_MS + DELIVERY_MS,
        `the sign-out reached copy ${i} after ${ms} ms (its event after ${eventAfter[i]} ms)`);
    }
    for (const copy of copies) {
      assert.equal((await copyState(copy)).accessToken, null, `copy ${copy.index} still holds tokens`);
    }
  });
});

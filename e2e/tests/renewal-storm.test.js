// The renewal storm: several copies of the program and another product share one sign-in and renew
// it at the same instant, again and again, with single-use refresh tokens and short-lived access
// tokens, the other product slow to write its new pair back. No copy may ever fall back to the sign-in
// screen, the shared file must always read as a whole record, and a final sign-out must reach every
// copy at the host's next poll of the shared file (every two seconds).
// On the way the platform and the copies fail as they do on real desktops (ORVANE_STORM_DISRUPTIONS, a
// comma-separated list, or "all"; spread evenly over the storm):
//   server-restart  the stand-in server is stopped and started again
//   outage          it answers every API call with 502, then 503, for 20 s (its fault hook)
//   copy-kill       the last copy is killed (SIGKILL) while its renewal request is in flight, and started
//                   again: it must take the shared sign-in without showing the sign-in screen
//   server-kill     the stand-in server is killed (SIGKILL) and started again
// Through all of it no copy may drop its tokens or show the sign-in screen.
// ORVANE_STORM_SECONDS sets how long it storms (180 by default); ORVANE_STORM_COPIES how many copies (3);
// ORVANE_STORM_DISRUPTIONS which disruptions (server-restart by default).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, it } from 'node:test';

import { Stage, waitFor, within } from '../lib/harness.js';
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
  addFault,
  clearFaults,
  copyState,
  killServer,
  otherProduct,
  sampleSessionFile,
  startCopy,
  statsAcrossRestarts,
  triggerKeepAliveAt,
  watchForSignInScreen,
} from '../lib/storm.js';

const SECONDS = Number(process.env.ORVANE_STORM_SECONDS || 180);
const COPIES = Number(process.env.ORVANE_STORM_COPIES || 3);
const KNOWN_DISRUPTIONS = ['server-restart', 'outage', 'copy-kill', 'server-kill'];
const DISRUPTIONS = (() => {
  const asked = (process.env.ORVANE_STORM_DISRUPTIONS ?? 'server-restart').trim();
  if (asked === 'all') return KNOWN_DISRUPTIONS;
  return asked === '' || asked === 'none' ? [] : asked.split(',').map((d) => d.trim());
})();
const OUTAGE_MS = 20000;
// How long the fault hook holds the renewal of the copy to be killed before refusing it (503).
const HOLD_MS = 15000;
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
// The most a sign-in through a copy's page may take on a loaded machine.
const WAIT_MS = 180000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

describe('the renewal storm', () => {
  let stage;
  let server;
  const copies = [];
  before(async () => {
    assert.ok(SECONDS > 0 && COPIES >= 1, 'ORVANE_STORM_SECONDS and ORVANE_STORM_COPIES must be positive');
    for (const d of DISRUPTIONS) assert.ok(KNOWN_DISRUPTIONS.includes(d), `unknown disruption ${d}`);
    stage = new Stage();
    await stage.startDisplay();
    server = await startSandbox(stage, { accessTokenTtl: TTL });
    // The first copy signs in; the others start later and take the shared session.
    copies.push(await startCopy(stage, 0));
    await within(signIn(copies[0].driver, ACCOUNTS.platform), WAIT_MS, 'the sign-in of copy 0')
      .catch(async (e) => { throw await copies[0].explain(e); });
    for (let i = 1; i < COPIES; i += 1) {
      const copy = await startCopy(stage, i);
      copies.push(copy);
      await waitForConsole(copy.driver, 90000).catch(async (e) => { throw await copy.explain(e); });
    }
    for (const copy of copies) await watchForSignInScreen(copy);
  });
  after(async () => { await stage?.close(); });

  it('keeps every copy signed in and the shared file whole through restarts, an outage and a killed copy, and a final sign-out reaches every copy at the next poll', async (t) => {
    const file = sessionPaths(stage).file;
    const sampler = sampleSessionFile(file);
    const other = otherProduct(stage);
    const stats = statsAcrossRestarts();
    await stats.restarted();
    const start = Date.now();
    let rounds = 0;
    let disruptedRounds = 0;
    let checks = 0;
    const incidents = [];
    const disruptions = [];
    let seenIncidents = copies.map(() => ({ drops: 0, logins: 0 }));
    // Each disruption has its moment, spread evenly over the storm.
    const planned = DISRUPTIONS.map((what, i) => ({ what, at: start + ((i + 1) * SECONDS * 1000) / (DISRUPTIONS.length + 1) }));

    const checkCopies = async () => {
      for (const copy of copies) {
        if (copy.down) continue;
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
    };

    const restartServer = async (kill) => {
      await stats.settle();
      const downAt = Date.now();
      const old = server;
      if (kill) await killServer(old);
      else await old.stop();
      // How it ended: a stop that idle connections held past its wait ends in SIGKILL too.
      const ended = old.child.signalCode ?? `exit ${old.child.exitCode}`;
      server = await old.restart();
      await stats.restarted();
      return { ended, downMs: Date.now() - downAt };
    };

    const outage = async () => {
      await addFault({ path: '/api/v1/*', status: 502, body: { message: 'bad gateway (storm)' } });
      await sleep(OUTAGE_MS / 2);
      await clearFaults();
      await addFault({ path: '/api/v1/*', status: 503, body: { message: 'unavailable (storm)' } });
      await sleep(OUTAGE_MS / 2);
      await clearFaults();
      return { ms: OUTAGE_MS };
    };

    // The last copy is killed while its renewal request is in flight. The fault hook holds every renewal
    // meanwhile and then refuses it (503) without spending its refresh token: a kill after the platform
    // had rotated the pair would lose the only unspent refresh token, which no product can recover from.
    const killCopy = async () => {
      const victim = copies[copies.length - 1];
      await addFault({ method: 'POST', path: '/api/v1/auth/refresh', latencyMs: HOLD_MS, status: 503,
        body: { message: 'held (storm)' } });
      // A copy asks the platform only when the shared pair has less than 30 s left (else it takes that).
      await waitFor(() => {
        const shared = readSession(stage);
        return shared && shared.expiresAt - Date.now() < 28000;
      }, { timeout: 90000, interval: 250, what: 'the shared pair to near its end' });
      // Its keep-alive, asked again and again: a copy already waiting out a refused renewal asks the
      // platform only when its pause is over.
      await waitFor(async () => {
        if ((await copyState(victim)).refreshing > 0) return true;
        await victim.execute('window.dispatchEvent(new Event("focus")); return true;');
        return false;
      }, { timeout: 90000, interval: 500, what: `copy ${victim.index} to send its renewal` });
      await sleep(500);
      const killedAt = Date.now();
      victim.down = true;
      const killed = victim.kill();
      await victim.gone();
      await clearFaults();
      // Started again with its own directories: it must take the shared sign-in without asking.
      const again = await startCopy(stage, victim.index);
      const shown = await waitFor(async () => again.execute(`
        if (document.querySelector('[data-testid="login-submit"]')) return 'sign-in';
        return document.querySelector('[data-testid="monetization-page-shell"]') ? 'console' : null;`),
      { timeout: 90000, interval: 50, what: `the restarted copy ${victim.index} to show something` })
        .catch(async (e) => { throw await again.explain(e); });
      if (shown === 'sign-in') {
        incidents.push({ copy: victim.index, round: rounds, what: 'asked to sign in after its restart', ms: Date.now() - start });
      } else {
        await watchForSignInScreen(again);
      }
      copies[copies.length - 1] = again;
      seenIncidents = seenIncidents.map((seen, i) => (i === victim.index ? { drops: 0, logins: 0 } : seen));
      return { processesKilled: killed, backInMs: Date.now() - killedAt, adopted: shown === 'console' };
    };

    const run = { 'server-restart': () => restartServer(false), 'server-kill': () => restartServer(true), outage, 'copy-kill': killCopy };

    try {
      while (Date.now() - start < SECONDS * 1000) {
        const at = Date.now() + LEAD_MS;
        const due = planned.length > 0 && planned[0].at <= at + ROUND_MS ? planned.shift() : null;
        await triggerKeepAliveAt(copies.filter((c) => !c.down), at);
        rounds += 1;
        let disruption = null;
        let theirs;
        if (due) {
          // The other product sits this round out: nobody's renewal is on its way when the server goes,
          // since a pair the server rotated but never sent back would be lost to everyone.
          disruptedRounds += 1;
          const began = Date.now();
          disruption = (async () => {
            await sleep(at + 500 - Date.now());
            const figures = await run[due.what]();
            disruptions.push({ what: due.what, round: rounds, atMs: began - start, ...figures });
          })();
          theirs = disruption;
        } else {
          theirs = (async () => {
            await sleep(at - Date.now());
            await other.renewOnce();
            await sleep(Math.random() * (ROUND_MS - 4000));
            await other.renewOnce();
          })();
        }
        // Meanwhile every copy is asked, about once a second, what it shows. A copy that lost its sign-in
        // is noted (with the recent history of the shared file) and the storm goes on, for the figures.
        let settled = false;
        theirs.finally(() => { settled = true; }).catch(() => undefined);
        while (Date.now() < at + ROUND_MS || !settled) {
          await checkCopies();
          await sleep(1000);
        }
        await theirs;
        for (const copy of copies) delete copy.down;
      }
      // Once the storm is over every copy comes to hold the pair of the shared session.
      await waitFor(async () => {
        const shared = readSession(stage);
        const states = await Promise.all(copies.map(copyState));
        return shared && states.every((s) => s.accessToken === shared.accessToken);
      }, { timeout: 90000, what: 'every copy to hold the shared pair after the storm' });
      await checkCopies();
    } finally {
      await sampler.stop();
    }
    const { renewals, refreshReuseRefusals: reuseRefusals } = await stats.total();
    // The final sign-out, by the other product; the marker holds its moment.
    const cleared = await sessionTool(stage, ['clear']);
    assert.equal(cleared.status, 0, cleared.output);
    const signedOutAt = Number(fs.readFileSync(sessionPaths(stage).marker, 'utf8'));
    const reached = await waitFor(async () => {
      const states = await Promise.all(copies.map(copyState));
      return states.every((s) => s.logins.some((l) => l >= signedOutAt) && s.drops.some((d) => d.at >= signedOutAt)) && states;
    }, { timeout: 30000, what: 'every copy to drop its tokens and show the sign-in screen' });
    const after = (times) => (times.find((at) => at >= signedOutAt) ?? NaN) - signedOutAt;
    const propagation = reached.map((s) => after(s.logins));
    const eventAfter = reached.map((s) => after(s.events));
    const tokensGone = reached.map((s) => after(s.drops.map((d) => d.at)));
    const figures = {
      seconds: SECONDS, copies: COPIES, rounds, disruptedRounds, checks, renewals, reuseRefusals, incidents: incidents.length,
      disruptions, other: { ...other.counts, failures: undefined },
      fileSamples: sampler.stats.samples, signOutPropagationMs: propagation, signOutEventMs: eventAfter, tokensDroppedMs: tokensGone,
    };
    t.diagnostic(`storm figures: ${JSON.stringify(figures)}`);
    console.log(`storm figures: ${JSON.stringify(figures)}`);
    assert.deepEqual(incidents, [], `copies lost their sign-in during the storm: ${JSON.stringify(incidents, null, 1)}`);
    assert.equal(sampler.stats.badCount, 0, `the shared file read badly: ${JSON.stringify(sampler.stats.bad)}`);
    assert.ok(sampler.stats.samples > 0);
    assert.deepEqual(other.counts.failures, [], 'the other product failed in a way it should not');
    assert.deepEqual(disruptions.map((d) => d.what), DISRUPTIONS, 'every disruption ran, in order');
    // Every calm round renews at least once (the instant's winner), and the copies' own renewals count too.
    assert.ok(renewals >= rounds - disruptedRounds, `${renewals} renewals in ${rounds - disruptedRounds} calm rounds`);
    for (const [i, ms] of tokensGone.entries()) {
      assert.ok(ms >= 0 && ms <= POLL_MS + DELIVERY_MS,
        `the sign-out reached copy ${i} after ${ms} ms (its event after ${eventAfter[i]} ms)`);
    }
    for (const copy of copies) {
      assert.equal((await copyState(copy)).accessToken, null, `copy ${copy.index} still holds tokens`);
    }
  });
});

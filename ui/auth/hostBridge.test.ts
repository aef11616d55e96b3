import { afterEach, describe, expect, it } from 'vitest';
import { FakeHost, tokenRecord } from '../test/fakeHost';
import {
  hostWritesSettled,
  invokeSessionCommand,
  isMissingCommandError,
  lastHostWrite,
  parseSessionView,
  readSessionView,
  writeHostSession,
} from './hostBridge';

afterEach(() => FakeHost.remove());

describe('missing-command errors', () => {
  it.each([
    ['Unknown command read_session_credential', true],
    ['command read_session_credential not found', true],
    ['not found: the command', true],
    ['COMMAND X NOT FOUND', true],
    ['session changed', false],
    ['session io: No such file or directory', false],
    ['not found', false],
  ])('%s → %s', (text, missing) => {
    expect(isMissingCommandError(text)).toBe(missing);
  });
});

describe('the write chain', () => {
  it('delivers writes and clears in the order they were started, even when an earlier one is slow or fails', async () => {
    const host = new FakeHost().install();
    host.delays.write_session_credential = [80, 0];
    host.failures.clear_session_credential = ['session io: disk full'];
    const first = writeHostSession(tokenRecord('a', 'o', { refreshToken: 'rt-first' }));
    const cleared = invokeSessionCommand('clear_session_credential');
    const second = writeHostSession(tokenRecord('a', 'o', { refreshToken: 'rt-second' }));
    await expect(first).resolves.toBeUndefined();
    await expect(cleared).rejects.toBe('session io: disk full');
    await expect(second).resolves.toBeUndefined();
    expect(host.calls.map((c) => [c.command, c.args.refreshToken])).toEqual([
      ['write_session_credential', 'rt-first'],
      ['clear_session_credential', undefined],
      ['write_session_credential', 'rt-second'],
    ]);
    expect(host.session?.refreshToken).toBe('rt-second');
    expect(lastHostWrite()).toBe(second);
  });

  it.each([
    ['busy once, then done', ['session lock busy'], 2, null],
    ['busy twice, then done', ['session lock busy', 'session lock busy'], 3, null],
    [
      'busy three times',
      ['session lock busy', 'session lock busy', 'session lock busy'],
      3,
      'session lock busy',
    ],
    ['another error is not retried', ['session changed'], 1, 'session changed'],
    ['a host without the command succeeds', ['Unknown command'], 1, null],
  ])('%s', async (_name, failures, attempts, error) => {
    const host = new FakeHost().install();
    host.failures.clear_session_credential = [...failures];
    const run = invokeSessionCommand('clear_session_credential');
    if (error) await expect(run).rejects.toBe(error);
    else await expect(run).resolves.toBeUndefined();
    expect(host.commands('clear_session_credential')).toHaveLength(attempts);
  });

  it('does nothing outside the host', async () => {
    await expect(writeHostSession(tokenRecord('a', 'o'))).resolves.toBeUndefined();
    await expect(readSessionView()).resolves.toBeNull();
    await hostWritesSettled();
  });

  it('sends the derived user key, the writer name and the guard only when given', async () => {
    const host = new FakeHost().install();
    const record = tokenRecord('usr_1', 'org_1');
    await writeHostSession(record);
    await expect(
      writeHostSession(record, { accessToken: null, refreshToken: null, userKey: null, updatedAt: null }),
    ).rejects.toBe('session changed');
    expect(host.calls[0]!.args).toMatchObject({
      userKey: 'usr_1:org_1',
      updatedBy: 'localhost',
      idToken: '',
    });
    expect(host.calls[0]!.args).not.toHaveProperty('expectedSession');
    expect(host.calls[1]!.args.expectedSession).toEqual({
      accessToken: null,
      refreshToken: null,
      userKey: null,
      updatedAt: null,
    });
  });
});

describe('host answers', () => {
  const good = {
    loggedOut: false,
    accessToken: 'a',
    refreshToken: 'r',
    idToken: null,
    expiresAt: 5,
    orgId: 'o',
    userKey: 'u:o',
    scopes: ['s'],
    updatedBy: 'x',
    updatedAt: 7,
  };
  it.each([
    ['a string', 'oops'],
    ['a list', []],
    ['a text expiry', { ...good, expiresAt: '5' }],
    ['scopes that are not texts', { ...good, scopes: [1] }],
    ['no loggedOut flag', { ...good, loggedOut: undefined }],
  ])('refuses %s', (_name, value) => {
    expect(() => parseSessionView(value)).toThrow('malformed session answer from the host');
  });

  it('reads null as no session and a good view as it is', () => {
    expect(parseSessionView(null)).toBeNull();
    expect(parseSessionView(good)).toEqual(good);
  });
});

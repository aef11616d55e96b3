import { beforeEach, describe, expect, it } from 'vitest';
import {
  addHistoryRecord,
  clearHistory,
  LOGIN_HISTORY_KEY,
  readHistory,
  removeHistoryCompany,
  writeHistory,
} from './loginHistory';
import { builtInPasswordStore } from './passwordStore';

beforeEach(() => sessionStorage.clear());

describe('login history', () => {
  it('keeps the last ten companies, newest first', () => {
    for (let i = 1; i <= 11; i += 1) addHistoryRecord(`company-${i}`, `user-${i}`);
    const companies = readHistory().records.map((r) => r.company);
    expect(companies).toEqual(Array.from({ length: 10 }, (_, i) => `company-${11 - i}`));
  });

  it('replaces a company’s record when it signs in with another user name, and trims', () => {
    addHistoryRecord('acme', 'alice');
    addHistoryRecord('globex', 'gus');
    addHistoryRecord('  acme ', ' bob ');
    expect(readHistory().records).toEqual([
      { company: 'acme', username: 'bob' },
      { company: 'globex', username: 'gus' },
    ]);
  });

  it('ignores records with a blank part', () => {
    addHistoryRecord('  ', 'alice');
    addHistoryRecord('acme', '');
    expect(readHistory().records).toEqual([]);
  });

  it.each([
    ['not JSON', '{oops'],
    ['a list', '[1,2]'],
    ['null', 'null'],
    ['wrong member types', '{"records":"x","savedPasswords":[1]}'],
  ])('reads %s as empty', (_name, value) => {
    localStorage.setItem(LOGIN_HISTORY_KEY, value);
    expect(readHistory()).toEqual({ records: [], savedPasswords: {} });
  });

  it('removing a company drops its record and its saved passwords only', () => {
    writeHistory({
      records: [
        { company: 'acme', username: 'alice' },
        { company: 'acme-2', username: 'x' },
      ],
      savedPasswords: { 'acme::alice': 'AAA', 'acme::bob': 'BBB', 'acme-2::x': 'CCC' },
    });
    removeHistoryCompany('acme');
    expect(readHistory()).toEqual({
      records: [{ company: 'acme-2', username: 'x' }],
      savedPasswords: { 'acme-2::x': 'CCC' },
    });
  });

  it('clearing removes the history and the password key', () => {
    addHistoryRecord('acme', 'alice');
    sessionStorage.setItem('orvane_enc_key', 'k');
    clearHistory();
    expect(localStorage.getItem(LOGIN_HISTORY_KEY)).toBeNull();
    expect(sessionStorage.getItem('orvane_enc_key')).toBeNull();
  });
});

describe('saved passwords', () => {
  it('round-trips a password with its blanks, encrypted at rest', async () => {
    await builtInPasswordStore.save('acme', 'alice', '  s3cret ');
    const entry = readHistory().savedPasswords['acme::alice']!;
    expect(entry).toBeTruthy();
    expect(atob(entry)).not.toContain('s3cret');
    expect(atob(entry).length).toBe(12 + 9 + 16);
    await expect(builtInPasswordStore.load('acme', 'alice')).resolves.toBe('  s3cret ');
  });

  it('draws a fresh vector for every save', async () => {
    await builtInPasswordStore.save('acme', 'alice', 'same');
    const first = readHistory().savedPasswords['acme::alice'];
    await builtInPasswordStore.save('acme', 'alice', 'same');
    expect(readHistory().savedPasswords['acme::alice']).not.toBe(first);
  });

  it.each([
    ['after a restart (the session key is gone)', () => sessionStorage.removeItem('orvane_enc_key')],
    [
      'when the entry was altered',
      () => {
        const history = readHistory();
        const bytes = atob(history.savedPasswords['acme::alice']!);
        history.savedPasswords['acme::alice'] = btoa(
          bytes.slice(0, -1) + String.fromCharCode(bytes.charCodeAt(bytes.length - 1) ^ 1),
        );
        writeHistory(history);
      },
    ],
    ['when the key is not a key', () => sessionStorage.setItem('orvane_enc_key', btoa('short'))],
    [
      'when the entry is not base64',
      () => writeHistory({ ...readHistory(), savedPasswords: { 'acme::alice': '!!' } }),
    ],
  ])('is not found %s', async (_name, damage) => {
    await builtInPasswordStore.save('acme', 'alice', 'pw');
    damage();
    await expect(builtInPasswordStore.load('acme', 'alice')).resolves.toBeNull();
  });

  it.each([
    ['', 'alice', 'pw'],
    ['acme', ' ', 'pw'],
    ['acme', 'alice', '   '],
  ])('saves nothing with a blank part (%j, %j, %j)', async (company, user, password) => {
    await builtInPasswordStore.save(company, user, password);
    expect(readHistory().savedPasswords).toEqual({});
  });

  it('forgets one entry', async () => {
    await builtInPasswordStore.save('acme', 'alice', 'pw');
    await builtInPasswordStore.clear('acme', 'alice');
    await expect(builtInPasswordStore.load('acme', 'alice')).resolves.toBeNull();
  });
});

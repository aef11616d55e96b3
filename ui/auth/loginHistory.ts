// Companies and user names signed in on this device, and the encrypted saved passwords beside them.
import { readKey, removeKey, STORAGE_KEYS, writeKey } from '../app/storage';

export const LOGIN_HISTORY_KEY = STORAGE_KEYS.loginHistory;
export const MAX_HISTORY = 10;

export interface HistoryRecord {
  company: string;
  username: string;
}

export interface LoginHistory {
  records: HistoryRecord[];
  savedPasswords: Record<string, string>;
}

export function emptyHistory(): LoginHistory {
  return { records: [], savedPasswords: {} };
}

export function readHistory(): LoginHistory {
  const text = readKey('local', LOGIN_HISTORY_KEY);
  if (!text) return emptyHistory();
  try {
    const value = JSON.parse(text) as Partial<LoginHistory> | null;
    if (!value || typeof value !== 'object') return emptyHistory();
    const records = Array.isArray(value.records)
      ? value.records.filter(
          (r): r is HistoryRecord => !!r && typeof r.company === 'string' && typeof r.username === 'string',
        )
      : [];
    const saved =
      value.savedPasswords && typeof value.savedPasswords === 'object' && !Array.isArray(value.savedPasswords)
        ? Object.fromEntries(Object.entries(value.savedPasswords).filter(([, v]) => typeof v === 'string'))
        : {};
    return { records, savedPasswords: saved as Record<string, string> };
  } catch {
    return emptyHistory();
  }
}

export function writeHistory(history: LoginHistory): void {
  writeKey('local', LOGIN_HISTORY_KEY, JSON.stringify(history));
}

export const passwordKeyOf = (company: string, username: string) => `${company}::${username}`;

/** Newest first, one record per company, at most ten. */
export function withRecord(history: LoginHistory, company: string, username: string): LoginHistory {
  const c = company.trim();
  const u = username.trim();
  if (!c || !u) return history;
  const records = [{ company: c, username: u }, ...history.records.filter((r) => r.company !== c)].slice(
    0,
    MAX_HISTORY,
  );
  return { ...history, records };
}

export function withoutCompany(history: LoginHistory, company: string): LoginHistory {
  const prefix = `${company}::`;
  return {
    records: history.records.filter((r) => r.company !== company),
    savedPasswords: Object.fromEntries(
      Object.entries(history.savedPasswords).filter(([key]) => !key.startsWith(prefix)),
    ),
  };
}

export function addHistoryRecord(company: string, username: string): void {
  writeHistory(withRecord(readHistory(), company, username));
}

export function removeHistoryCompany(company: string): void {
  writeHistory(withoutCompany(readHistory(), company));
}

export function usernameFor(company: string): string {
  return readHistory().records.find((r) => r.company === company)?.username ?? '';
}

export const ENC_KEY_KEY = STORAGE_KEYS.passwordKey;

export function clearHistory(): void {
  removeKey('local', LOGIN_HISTORY_KEY);
  removeKey('session', ENC_KEY_KEY);
}

// A value per signed-in user under one storage key: { "<user key>": value }. Other users' entries are
// kept as they are; an unreadable entry reads as nothing.
import { readKey, writeKey, type StorageKey } from './storage';

function all(key: StorageKey): Record<string, unknown> {
  try {
    const parsed: unknown = JSON.parse(readKey('local', key) ?? '{}');
    return parsed && typeof parsed === 'object' && !Array.isArray(parsed)
      ? (parsed as Record<string, unknown>)
      : {};
  } catch {
    return {};
  }
}

export function readForUser(key: StorageKey, userKey: string): unknown {
  if (!userKey) return undefined;
  const entries = all(key);
  return Object.prototype.hasOwnProperty.call(entries, userKey) ? entries[userKey] : undefined;
}

export function writeForUser(key: StorageKey, userKey: string, value: unknown): void {
  if (!userKey) return;
  const entries = all(key);
  entries[userKey] = value;
  writeKey('local', key, JSON.stringify(entries));
}

// Web storage that may be missing or refuse writes (private modes, quota, a sandboxed view).
export type StorageKind = 'local' | 'session';

function raw(kind: StorageKind): Storage | null {
  try {
    return kind === 'local' ? window.localStorage : window.sessionStorage;
  } catch {
    return null;
  }
}

/** The storage when a test write and removal succeed, else null. */
export function workingStorage(kind: StorageKind): Storage | null {
  const storage = raw(kind);
  if (!storage) return null;
  try {
    storage.setItem('__test__', '1');
    storage.removeItem('__test__');
    return storage;
  } catch {
    return null;
  }
}

export function readKey(kind: StorageKind, key: string): string | null {
  try {
    return workingStorage(kind)?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeKey(kind: StorageKind, key: string, value: string): void {
  try {
    workingStorage(kind)?.setItem(key, value);
  } catch {
    /* a full or refusing storage loses only this value */
  }
}

export function removeKey(kind: StorageKind, key: string): void {
  try {
    workingStorage(kind)?.removeItem(key);
  } catch {
    /* nothing to do */
  }
}

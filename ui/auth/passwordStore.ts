// Passwords kept on this device, encrypted with AES-GCM under a key that lives only in session storage:
// after a restart the key is gone and the saved passwords no longer decrypt.
import { ENC_KEY_KEY, passwordKeyOf, readHistory, writeHistory } from './loginHistory';
import { readKey, writeKey } from '../app/storage';

export interface PasswordStore {
  load(company: string, username: string): Promise<string | null>;
  save(company: string, username: string, password: string): Promise<void>;
  clear(company: string, username: string): Promise<void> | void;
}

function toBase64(bytes: Uint8Array): string {
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary);
}

function fromBase64(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function importKey(raw: string): Promise<CryptoKey> {
  return crypto.subtle.importKey('raw', fromBase64(raw), { name: 'AES-GCM' }, true, ['encrypt', 'decrypt']);
}

async function keyForSaving(): Promise<CryptoKey> {
  const stored = readKey('session', ENC_KEY_KEY);
  if (stored) {
    try {
      return await importKey(stored);
    } catch {
      /* replaced below */
    }
  }
  const key = await crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, true, ['encrypt', 'decrypt']);
  const raw = new Uint8Array(await crypto.subtle.exportKey('raw', key));
  writeKey('session', ENC_KEY_KEY, toBase64(raw));
  return key;
}

export const builtInPasswordStore: PasswordStore = {
  async save(company, username, password) {
    if (!company.trim() || !username.trim() || !password.trim()) return;
    try {
      const key = await keyForSaving();
      const iv = crypto.getRandomValues(new Uint8Array(12));
      const cipher = new Uint8Array(
        await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, key, new TextEncoder().encode(password)),
      );
      const joined = new Uint8Array(iv.length + cipher.length);
      joined.set(iv);
      joined.set(cipher, iv.length);
      const history = readHistory();
      history.savedPasswords[passwordKeyOf(company, username)] = toBase64(joined);
      writeHistory(history);
    } catch {
      /* not saved: the user types it next time */
    }
  },
  async load(company, username) {
    const rawKey = readKey('session', ENC_KEY_KEY);
    const entry = readHistory().savedPasswords[passwordKeyOf(company, username)];
    if (!rawKey || !entry) return null;
    try {
      const key = await importKey(rawKey);
      const bytes = fromBase64(entry);
      const plain = await crypto.subtle.decrypt(
        { name: 'AES-GCM', iv: bytes.slice(0, 12) },
        key,
        bytes.slice(12),
      );
      return new TextDecoder('utf-8', { fatal: true }).decode(plain);
    } catch {
      return null;
    }
  },
  clear(company, username) {
    const history = readHistory();
    delete history.savedPasswords[passwordKeyOf(company, username)];
    writeHistory(history);
  },
};

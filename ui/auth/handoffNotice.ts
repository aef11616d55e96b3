// A launcher hand-off signs in without a question: the launcher relies on that. When it arrives while
// nobody is signed in, the window could end up in an account the person at it does not expect (a
// ticket anyone can pass to the program), so the frame names who was signed in right after, with a
// one-click "not me" that signs out. Kept in the session storage until the user dismisses it.
import { readKey, removeKey, STORAGE_KEYS, writeKey } from '../app/storage';

export interface HandoffNotice {
  /** The user the hand-off signed in; the notice belongs to that sign-in only. */
  userKey: string;
  name: string;
  company: string;
}

const text = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');

/** The notice for a hand-off answer, in the server's words: its display name (else the user name) and company. */
export function handoffNoticeOf(answer: unknown, userKey: string): HandoffNotice | null {
  if (!answer || typeof answer !== 'object' || !userKey) return null;
  const a = answer as Record<string, unknown>;
  const name = text(a.display_name) || text(a.preferred_username) || text(a.email);
  if (!name) return null;
  return { userKey, name, company: text(a.enterprise_name) };
}

export function rememberHandoffNotice(notice: HandoffNotice): void {
  writeKey('session', STORAGE_KEYS.handoffNotice, JSON.stringify(notice));
}

export function readHandoffNotice(): HandoffNotice | null {
  const stored = readKey('session', STORAGE_KEYS.handoffNotice);
  if (!stored) return null;
  try {
    const v = JSON.parse(stored) as Partial<HandoffNotice> | null;
    if (!v || typeof v.userKey !== 'string' || typeof v.name !== 'string' || typeof v.company !== 'string')
      return null;
    return { userKey: v.userKey, name: v.name, company: v.company };
  } catch {
    return null;
  }
}

export function clearHandoffNotice(): void {
  removeKey('session', STORAGE_KEYS.handoffNotice);
}

/** The notice to show to `signedIn`, the user signed in now: only the one its hand-off signed in. */
export function handoffNoticeFor(
  notice: HandoffNotice | null,
  signedIn: string | null,
): HandoffNotice | null {
  return notice && signedIn && notice.userKey === signedIn ? notice : null;
}

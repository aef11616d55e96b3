// Every web-storage key the UI uses, in one table, and the only code that touches web storage for them.
// "session" is the web view's per-session storage, "local" its persistent storage.
export type StorageKind = 'local' | 'session';

export const STORAGE_KEYS = {
  /** The signed-in user's token record (session). */
  tokens: 'orvane_tokens',
  /** Display name of the signed-in user (session and local). */
  displayName: 'orvane_display_name',
  /** Avatar address (session and local). */
  avatarUrl: 'orvane_avatar_url',
  /** "login" after a password sign-in through the provider (session). */
  authSource: 'orvane_auth_source',
  /** The refresh token, kept across restarts (local). */
  refreshToken: 'refresh_token',
  /** User key of the current record, kept across restarts (local). */
  sessionUserKey: 'session_user_key',
  /** Organisation of the current record, kept across restarts (local). */
  selectedOrgId: 'selected_org_id',
  /** Company of the last password sign-in (local). */
  companyName: 'company_name',
  /** Companies and user names signed in on this device, with saved passwords (local). */
  loginHistory: 'orvane_login_history',
  /** AES-GCM key of the saved passwords; gone with the session (session). */
  passwordKey: 'orvane_enc_key',
  /** An SSO sign-in this window started and has not finished (session). */
  pendingSso: 'orvane_sso_pending',
  /** Who a launcher hand-off signed in while nobody was, until the user says it is them (session). */
  handoffNotice: 'orvane_handoff_notice',
  /** Set by the entry document's first script: a later document of the window is not its first (session). */
  documentSeen: 'orvane_document_seen',
  /** UI language, "zh-CN" or "en-US" (local). */
  language: 'orvane_monetization_lang',
  /** Theme preference, "light", "dark" or "auto" (local). */
  themePreference: 'orvane_theme_pref',
  /** The platform's payout settings (submitter, approver, connected account), per user (local). */
  payoutSettings: 'orvane_payout_settings',
  /** Desktop notification categories each user turned on or off, by user key (local). */
  desktopNotifications: 'orvane_desktop_notifications',
  /** Objects each user opened lately, for the command palette, by user key (local). */
  recentObjects: 'orvane_recent_objects',
} as const;

export type StorageKey = (typeof STORAGE_KEYS)[keyof typeof STORAGE_KEYS];

const PROBE_KEY = '__test__';

function raw(kind: StorageKind): Storage | null {
  try {
    return kind === 'local' ? window.localStorage : window.sessionStorage;
  } catch {
    return null;
  }
}

/** The storage when a test write and removal succeed (private modes, quota, a sandboxed view), else null. */
export function workingStorage(kind: StorageKind): Storage | null {
  const storage = raw(kind);
  if (!storage) return null;
  try {
    storage.setItem(PROBE_KEY, '1');
    storage.removeItem(PROBE_KEY);
    return storage;
  } catch {
    return null;
  }
}

export function readKey(kind: StorageKind, key: StorageKey): string | null {
  try {
    return workingStorage(kind)?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeKey(kind: StorageKind, key: StorageKey, value: string): void {
  try {
    workingStorage(kind)?.setItem(key, value);
  } catch {
    /* a full or refusing storage loses only this value */
  }
}

export function removeKey(kind: StorageKind, key: StorageKey): void {
  try {
    workingStorage(kind)?.removeItem(key);
  } catch {
    /* nothing to do */
  }
}

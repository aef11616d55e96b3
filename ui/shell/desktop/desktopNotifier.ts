// Carries out the desktop-notification decisions for one signed-in window: asks the host whether the
// window is focused, keeps the state, sends through the host's "notification.send" and sends the
// summary of a burst once the rate window has room.
import type { AppNotification } from '../notifications/notificationModel';
import {
  decideDesktopNotification,
  desktopMessage,
  desktopSummary,
  INITIAL_DESKTOP_STATE,
  readDesktopPrefs,
  summaryDueAt,
  takeSummary,
  type DesktopLanguage,
  type DesktopMessage,
  type DesktopPrefs,
} from './desktopNotifyModel';
import { STORAGE_KEYS } from '../../app/storage';
import { readForUser, writeForUser } from '../../app/perUserStorage';

export interface DesktopNotifierDeps {
  send: (message: DesktopMessage) => Promise<unknown>;
  isFocused: () => Promise<boolean>;
  prefs: () => DesktopPrefs;
  language: () => DesktopLanguage;
  now?: () => number;
}

export interface DesktopNotifier {
  offer: (n: AppNotification) => Promise<void>;
  dispose: () => void;
}

export function createDesktopNotifier(deps: DesktopNotifierDeps): DesktopNotifier {
  const now = deps.now ?? Date.now;
  let state = INITIAL_DESKTOP_STATE;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let disposed = false;

  const scheduleSummary = () => {
    const due = summaryDueAt(state);
    if (due === null || timer !== undefined) return;
    timer = setTimeout(
      () => {
        timer = undefined;
        if (disposed) return;
        const summary = takeSummary(state, now());
        if (!summary) return scheduleSummary();
        state = summary.state;
        deps.send(desktopSummary(summary.count, deps.language())).catch(() => undefined);
      },
      Math.max(0, due - now()),
    );
  };

  return {
    async offer(n) {
      let focused: boolean;
      try {
        focused = await deps.isFocused();
      } catch {
        focused = true; // without an answer, the toast is the safe way to tell
      }
      if (disposed) return;
      const result = decideDesktopNotification(state, n, { focused, prefs: deps.prefs(), now: now() });
      state = result.state;
      const { decision } = result;
      if (decision.kind === 'show') {
        await deps
          .send(desktopMessage(n, decision.category, decision.target, deps.language()))
          .catch(() => undefined);
      } else if (decision.kind === 'hold') {
        scheduleSummary();
      }
    },
    dispose() {
      disposed = true;
      clearTimeout(timer);
    },
  };
}

export function loadDesktopPrefs(userKey: string): DesktopPrefs {
  return readDesktopPrefs(readForUser(STORAGE_KEYS.desktopNotifications, userKey));
}

export function saveDesktopPrefs(userKey: string, prefs: DesktopPrefs): void {
  writeForUser(STORAGE_KEYS.desktopNotifications, userKey, prefs);
}

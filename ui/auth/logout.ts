// Signing out here and in the shared session.
import { invokeSessionCommand } from './hostBridge';
import {
  advanceAuthGeneration,
  authGeneration,
  clearLocalAuth,
  forgetPersistedRenewal,
  isMockMode,
  resolveApiBase,
  type ApiOptions,
} from './tokenStore';
import { clearHandoffNotice } from './handoffNotice';

export interface LogoutOptions extends ApiOptions {
  redirectTo?: string | null;
  onAfterClear?: () => unknown;
}

/** Loads a page in the web view; a seam for tests. */
export const navigation = {
  load(target: string): void {
    window.location.assign(target);
  },
};

/** Signs out here and in the shared session; rejects, changing nothing, when the host refuses the clear. */
export async function logout(options: LogoutOptions = {}): Promise<void> {
  const g = advanceAuthGeneration();
  await invokeSessionCommand('clear_session_credential');
  if (authGeneration() !== g) return;
  clearLocalAuth();
  clearHandoffNotice();
  const g2 = authGeneration();
  forgetPersistedRenewal();
  if (options.onAfterClear) await options.onAfterClear();
  if (authGeneration() !== g2) return;
  if (!isMockMode(options)) {
    try {
      await fetch(`${resolveApiBase(options)}/auth/logout`, { method: 'POST', credentials: 'include' });
    } catch {
      /* the local sign-out stands either way */
    }
  }
  const target = options.redirectTo === undefined ? '/login' : options.redirectTo;
  if (target && authGeneration() === g2) navigation.load(target);
}

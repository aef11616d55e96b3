// Glue: the home page's figures for the user signed in now, through the console's own API client, asked
// for beside the console's code (see prefetchConsole).
import { payeeRoleOf, roleViewOf } from '../app/access/access';
import { DEFAULT_API_BASE } from '../app/api/config';
import { currentUserKey, getAccessToken, getScopes, getValidTokens } from '../auth/tokenStore';
import { createMonetizationApi } from '../console/api/monetizationApi';
import { prefetchHome } from '../console/dashboard/homePrefetch';

/** A record this close to its end is renewed first, by the page itself: nothing is asked for with it. */
const LEAST_LIFE_MS = 60000;

export function prefetchHomeData(now = Date.now()): void {
  const record = getValidTokens(now);
  if (!record || record.expiresAt - now < LEAST_LIFE_MS) return;
  const user = currentUserKey();
  const scopes = getScopes();
  prefetchHome(
    createMonetizationApi({ apiBase: DEFAULT_API_BASE, getAccessToken }),
    roleViewOf(scopes, payeeRoleOf(scopes)),
    () => currentUserKey() === user,
    now,
  );
}

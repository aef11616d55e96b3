// Objects the user opened lately, per user, for the command palette.
import { STORAGE_KEYS } from '../../app/storage';
import { currentUserKey } from '../../auth/tokenStore';
import { readForUser, writeForUser } from '../../app/perUserStorage';
import { readRecent, withRecent, type RecentObject } from './paletteModel';

export function recentObjects(userKey = currentUserKey()): RecentObject[] {
  return readRecent(readForUser(STORAGE_KEYS.recentObjects, userKey));
}

/** Called by a page when the user opens one of its objects (an app, an ad unit, a campaign, a withdrawal). */
export function rememberOpened(opened: RecentObject, userKey = currentUserKey()): void {
  if (!opened.id || !opened.path.startsWith('/')) return;
  writeForUser(STORAGE_KEYS.recentObjects, userKey, withRecent(recentObjects(userKey), opened));
}

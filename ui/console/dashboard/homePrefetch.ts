// The home page's figures, asked for while the console's code and the product access check are still on
// their way (a start at the home page with a sign-in already there), so that the page draws them at once
// instead of drawing its loading preview first and asking only then.
import type { RoleView } from '../../app/access/access';
import type { DashboardInput } from './dashboardModel';
import { loadDashboard, type DashboardApi } from './dashboardLoad';

/** Figures older than this are asked for again. */
export const PREFETCH_MAX_AGE_MS = 15000;

interface Prefetch {
  view: RoleView;
  at: number;
  /** False once another user holds the session: their page must not get these figures. */
  sameUser: () => boolean;
  promise: Promise<DashboardInput>;
  value?: DashboardInput;
  failed?: boolean;
}

let ahead: Prefetch | null = null;

/** Starts the home page's default load (the last 30 days) for `view`; a later call replaces it. */
export function prefetchHome(
  api: DashboardApi,
  view: RoleView,
  sameUser: () => boolean,
  now = Date.now(),
): void {
  const entry: Prefetch = { view, at: now, sameUser, promise: loadDashboard(api, view) };
  entry.promise.then(
    (value) => {
      entry.value = value;
    },
    () => {
      entry.failed = true;
    },
  );
  ahead = entry;
}

export type PrefetchedHome = { value: DashboardInput } | { promise: Promise<DashboardInput> };

/**
 * Hands the prefetched figures to the home page, once: the figures themselves when they are in, else the
 * load on its way. Nothing when there is none for this view and user, it is too old, or it failed (the
 * page then loads as usual and shows its own error).
 */
export function takePrefetchedHome(view: RoleView, now = Date.now()): PrefetchedHome | null {
  const entry = ahead;
  ahead = null;
  if (
    !entry ||
    entry.view !== view ||
    entry.failed ||
    now - entry.at > PREFETCH_MAX_AGE_MS ||
    !entry.sameUser()
  )
    return null;
  return entry.value ? { value: entry.value } : { promise: entry.promise };
}

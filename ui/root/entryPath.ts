// The window opens the entry document by its file name; the console's routes know that document as the
// home page's path. Renamed before the router first reads it, the start draws the home page at once:
// under its file name the catch-all route drew the console without a page, redirected in an effect and
// drew it all again (some 100-250 ms of a signed-in start).
export const ENTRY_DOCUMENT = '/index.html';

/** The path the routes should see for `pathname`. */
export function routePathOf(pathname: string): string {
  return pathname === ENTRY_DOCUMENT ? '/' : pathname;
}

/** Replaces the entry document's file name in the address by the home page's path (query and hash kept). */
export function settleEntryPath(
  location: Location = window.location,
  history: History = window.history,
): void {
  const path = routePathOf(location.pathname);
  if (path !== location.pathname)
    history.replaceState(history.state, '', path + location.search + location.hash);
}

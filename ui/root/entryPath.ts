// The window opens the entry document by its file name; the console's routes know that document as the
// home page's path. Renamed before the router first reads it, the start draws the home page at once:
// under its file name the catch-all route drew the console without a page, redirected in an effect and
// drew it all again (some 100-250 ms of a signed-in start).
const ENTRY_DOCUMENT = '/index.html';

/** Replaces the entry document's file name in the address by the home page's path (query and hash kept). */
export function settleEntryPath(
  location: Location = window.location,
  history: History = window.history,
): void {
  if (location.pathname === ENTRY_DOCUMENT) {
    history.replaceState(history.state, '', '/' + location.search + location.hash);
  }
}

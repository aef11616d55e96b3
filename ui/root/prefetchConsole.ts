// With a session known at start-up, the console's code is fetched while the product access check is
// still out, instead of one chunk after another once the gate opens.
import { CONSOLE_PAGES } from '../console/pages';
import { loadConsoleFrame, loadConsoleGate, loadConsolePage, loadLoginScreen } from './lazyParts';
import { forgetPreloadsForTests, preload } from './preloadable';

/** The page a start at `pathname` shows: its registry row, the home page for an unknown path. */
function startRow(pathname: string) {
  return CONSOLE_PAGES.find((r) => r.path === pathname) ?? CONSOLE_PAGES[0];
}

let started = false;
let consoleLoads: Promise<unknown> = Promise.resolve();
let consoleLoaded = false;

/** Starts loading the console frame and the page of `pathname` (the home page for an unknown path); once. */
export function prefetchConsole(pathname: string): void {
  if (started) return;
  started = true;
  const row = startRow(pathname);
  const loads: Promise<unknown>[] = [
    preload(loadConsoleGate),
    preload(loadConsoleFrame),
    preload(loadConsolePage),
  ];
  if (row?.load) loads.push(preload(row.load));
  // A chunk that fails here fails again where it is rendered, with the page's own error.
  consoleLoads = Promise.allSettled(loads).then(() => {
    consoleLoaded = true;
  });
}

/**
 * The console's first code for `pathname` (started here if no prefetch has started it): `loaded` once
 * every chunk has arrived or failed, and `settled`, which resolves then.
 */
export function consoleCode(pathname: string): { loaded: boolean; settled: Promise<unknown> } {
  prefetchConsole(pathname);
  return { loaded: consoleLoaded, settled: consoleLoads };
}

/**
 * The home page's figures for the user signed in now, when `pathname` shows the home page, so that it
 * draws them at once (a chunk of its own: the sign-in's start does not carry the API client).
 */
export function prefetchHomeFigures(pathname: string): void {
  if (startRow(pathname)?.path !== '/') return;
  homeDataCode()
    .then(({ prefetchHomeData }) => prefetchHomeData())
    .catch(() => undefined);
}

/**
 * Fetches the code that asks for the home page's figures ahead of the console's (a start where the host
 * holds a shared session): the requests then go out the moment the session is adopted, instead of
 * waiting for that small chunk behind the console's large ones.
 */
export function preloadHomeFigures(pathname: string): void {
  if (startRow(pathname)?.path === '/') homeDataCode().catch(() => undefined);
}

const homeDataCode = () => import('./homeDataPrefetch');

let signInStarted = false;

/**
 * Without a session at start-up, the gate and the sign-in screen are fetched beside the language files,
 * instead of one after the other once each is rendered. A session the host shares a moment later only
 * adds the console's own prefetch.
 */
export function prefetchSignIn(): void {
  if (signInStarted) return;
  signInStarted = true;
  for (const load of [preload(loadConsoleGate), preload(loadLoginScreen)]) load.catch(() => undefined);
}

/** For tests. */
export function resetConsolePrefetchForTests(): void {
  forgetPreloadsForTests();
  started = false;
  consoleLoads = Promise.resolve();
  consoleLoaded = false;
  signInStarted = false;
}

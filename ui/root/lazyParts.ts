// The code-split parts of the start-up path and their loaders, shared by the routes that render them and
// the prefetches that fetch them early (root/prefetchConsole.ts).
import { preloadable } from './preloadable';

export const loadConsoleGate = () => import('./ConsoleGate');
export const loadConsoleFrame = () => import('./ConsoleFrame');
export const loadConsolePage = () => import('./ConsolePage');
export const loadLoginScreen = () => import('./LoginScreen');
export const loadSsoResultRoute = () => import('./SsoResultRoute');

export const ConsoleGate = preloadable(loadConsoleGate);
export const ConsoleFrame = preloadable(loadConsoleFrame);
export const ConsolePage = preloadable(loadConsolePage);
export const LoginScreen = preloadable(loadLoginScreen);
export const SsoResultRoute = preloadable(loadSsoResultRoute);

import { lazy, Suspense } from 'react';
import { BrowserRouter, Navigate, Route, Routes } from 'react-router';
import { AuthProvider, FullScreenSpinner } from '../auth/AuthProvider';
import { CONSOLE_PAGES } from '../console/pages';
import { HostLaunchListener } from './HostLaunchListener';
import { ConsoleGate, ConsolePage, SsoResultRoute } from './lazyParts';

// Development only: the condition is constant in a production build, so the preview and its
// imports are left out of the shipped bundle.
const BlocksPreview = import.meta.env.DEV ? lazy(() => import('../app/dev/BlocksPreview')) : null;

/** Child paths of "/" that show a console page, from the page registry. */
export const CONSOLE_PATHS: readonly string[] = CONSOLE_PAGES.filter((page) => page.path !== '/').map(
  (page) => page.path.slice(1),
);

export function AppRoutes() {
  return (
    <BrowserRouter>
      <AuthProvider>
        <HostLaunchListener />
        <Suspense fallback={<FullScreenSpinner />}>
          <Routes>
            <Route path="/sso/result" element={<SsoResultRoute />} />
            {BlocksPreview ? <Route path="/dev/blocks" element={<BlocksPreview />} /> : null}
            <Route path="/" element={<ConsoleGate />}>
              <Route index element={<ConsolePage />} />
              {CONSOLE_PATHS.map((path) => (
                <Route key={path} path={path} element={<ConsolePage />} />
              ))}
              <Route path="*" element={<Navigate to="/" replace />} />
            </Route>
          </Routes>
        </Suspense>
      </AuthProvider>
    </BrowserRouter>
  );
}

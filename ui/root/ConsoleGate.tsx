// Every console path: the frame for a signed-in user, the sign-in screen otherwise.
import { Suspense, useEffect, useState, type ReactNode } from 'react';
import { Outlet, useLocation } from 'react-router';
import { FullScreenSpinner, RequireAuth } from '../auth/AuthProvider';
import { DomTranslator } from '../app/i18n/DomTranslator';
import { ConsoleFrame, LoginScreen } from './lazyParts';
import { consoleCode } from './prefetchConsole';

/**
 * Holds the console until its first code is in. Rendered before, the frame and the page would suspend
 * one after the other, and React holds each Suspense reveal for about 300 ms after its fallback showed.
 */
function WhenConsoleCodeIsIn({ children }: { children: ReactNode }) {
  const { pathname } = useLocation();
  const [code] = useState(() => consoleCode(pathname));
  const [loaded, setLoaded] = useState(code.loaded);
  useEffect(() => {
    if (loaded) return undefined;
    let live = true;
    void code.settled.then(() => {
      if (live) setLoaded(true);
    });
    return () => {
      live = false;
    };
  }, [code, loaded]);
  return loaded ? children : <FullScreenSpinner />;
}

export default function ConsoleGate() {
  return (
    <Suspense fallback={<FullScreenSpinner />}>
      <RequireAuth fallback={<LoginScreen />}>
        <WhenConsoleCodeIsIn>
          <DomTranslator portals>
            <ConsoleFrame>
              <Outlet />
            </ConsoleFrame>
          </DomTranslator>
        </WhenConsoleCodeIsIn>
      </RequireAuth>
    </Suspense>
  );
}

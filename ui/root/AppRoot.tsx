import type { i18n as I18n } from 'i18next';
import { lazy, Suspense, useEffect, useState, type ReactNode } from 'react';
import { I18nextProvider } from 'react-i18next';
import { waitingScreen } from '../app/firstFrame';
import { ThemeProvider } from '../shell/theme/ThemeProvider';

const ToastHost = lazy(() => import('./ToastHost'));

function LoadingScreen() {
  return (
    <div
      className="flex min-h-screen items-center justify-center text-sm text-default-500"
      {...waitingScreen}
    >
      Loading...
    </div>
  );
}

/** Providers at the root; the routes wait until the current language's resources are in. */
export function AppRoot({
  i18n,
  ready,
  children,
}: {
  i18n: I18n;
  ready: Promise<unknown>;
  children: ReactNode;
}) {
  const [loaded, setLoaded] = useState(i18n.isInitialized);
  useEffect(() => {
    let live = true;
    // A failed resource load still lets the UI start: keys fall back to their defaults.
    const done = () => {
      if (live) setLoaded(true);
    };
    ready.then(done, done);
    return () => {
      live = false;
    };
  }, [ready]);

  return (
    <I18nextProvider i18n={i18n}>
      <ThemeProvider>
        <Suspense fallback={null}>
          <ToastHost />
        </Suspense>
        {loaded ? children : <LoadingScreen />}
      </ThemeProvider>
    </I18nextProvider>
  );
}

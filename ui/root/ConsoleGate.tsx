// Every console path: the frame for a signed-in user, the sign-in screen otherwise.
import { lazy, Suspense } from 'react';
import { Outlet } from 'react-router';
import { FullScreenSpinner, RequireAuth } from '../auth/AuthProvider';
import { DomTranslator } from '../app/i18n/DomTranslator';

const ConsoleFrame = lazy(() => import('./ConsoleFrame'));
const LoginScreen = lazy(() => import('./LoginScreen'));

export default function ConsoleGate() {
  return (
    <Suspense fallback={<FullScreenSpinner />}>
      <RequireAuth fallback={<LoginScreen />}>
        <DomTranslator portals>
          <ConsoleFrame>
            <Outlet />
          </ConsoleFrame>
        </DomTranslator>
      </RequireAuth>
    </Suspense>
  );
}

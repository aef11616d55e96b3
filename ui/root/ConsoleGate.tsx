// Every console path: the frame for a signed-in user, the sign-in screen otherwise.
import { Suspense } from 'react';
import { Outlet } from 'react-router';
import { FullScreenSpinner, RequireAuth } from '../auth/AuthProvider';
import { DomTranslator } from '../app/i18n/DomTranslator';
import { ConsoleFrame, LoginScreen } from './lazyParts';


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

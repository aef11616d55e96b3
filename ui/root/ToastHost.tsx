import { HeroUIProvider, ToastProvider } from '@heroui/react';
import { TOAST_TIMEOUT_MS } from './toastLook';

/**
 * Top right, three seconds per toast. Loaded after the first screen: no toast shows at start-up. It has
 * a kit provider of its own, as it sits beside the console (whose frame holds the other) and the sign-in.
 */
export default function ToastHost() {
  return (
    <HeroUIProvider>
      <ToastProvider placement="top-right" toastProps={{ timeout: TOAST_TIMEOUT_MS }} />
    </HeroUIProvider>
  );
}

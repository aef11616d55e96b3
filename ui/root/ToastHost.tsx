import { ToastProvider } from '@heroui/react';
import { TOAST_TIMEOUT_MS } from './toastLook';

/** Top right, three seconds per toast. Loaded after the first screen: no toast shows at start-up. */
export default function ToastHost() {
  return <ToastProvider placement="top-right" toastProps={{ timeout: TOAST_TIMEOUT_MS }} />;
}

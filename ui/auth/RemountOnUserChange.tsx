// Rebuilds everything below it whenever the signed-in user changes (sign-in, sign-out, another user).
import { Fragment, useSyncExternalStore, type ReactNode } from 'react';
import { onUserChanged } from './tokenStore';

let userEpoch = 0;
const subscribers = new Set<() => void>();

onUserChanged(() => {
  userEpoch += 1;
  for (const notify of [...subscribers]) notify();
});

function subscribe(notify: () => void) {
  subscribers.add(notify);
  return () => subscribers.delete(notify);
}

export function RemountOnUserChange({ children }: { children?: ReactNode }) {
  const epoch = useSyncExternalStore(subscribe, () => userEpoch);
  return <Fragment key={epoch}>{children}</Fragment>;
}

// While mounted: catch up with the shared session once, then follow the host's session events.
import { useEffect } from 'react';
import { listenHostSessionEvents, syncFromHost } from './renewal';
import type { ApiOptions } from './tokenStore';

let early: Promise<unknown> | null = null;

/**
 * Starts the first catch-up before anything is drawn (a start where the host holds a shared session),
 * so that the access check and the home page's figures need not wait for the first render. The first
 * `useHostSessionSync` to mount takes it over instead of reading the session again.
 */
export function startHostSessionSync(): void {
  early ??= syncFromHost().catch(() => false);
}

/** `onSynced` runs once the first catch-up has settled, whatever its outcome, while still mounted. */
export function useHostSessionSync(options: ApiOptions, onSynced: () => void): void {
  useEffect(() => {
    let live = true;
    const tookEarly = early !== null;
    const first = early ?? syncFromHost(options).catch(() => false);
    early = null;
    void first.then(() => {
      if (live) onSynced();
    });
    let remove: (() => void) | null = null;
    void listenHostSessionEvents(options).then((r) => {
      if (!live) {
        r();
        return;
      }
      remove = r;
      // A change between the early read and the subscription sent its event to nobody: read once more.
      if (tookEarly) void first.then(() => (live ? syncFromHost(options) : undefined));
    });
    return () => {
      live = false;
      remove?.();
    };
  }, [options, onSynced]);
}

/** For tests. */
export function forgetEarlySyncForTests(): void {
  early = null;
}

// While mounted: catch up with the shared session once, then follow the host's session events.
import { useEffect } from 'react';
import { listenHostSessionEvents, syncFromHost } from './renewal';
import type { ApiOptions } from './tokenStore';

/** `onSynced` runs once the first catch-up has settled, whatever its outcome, while still mounted. */
export function useHostSessionSync(options: ApiOptions, onSynced: () => void): void {
  useEffect(() => {
    let live = true;
    void syncFromHost(options)
      .catch(() => false)
      .then(() => {
        if (live) onSynced();
      });
    let remove: (() => void) | null = null;
    void listenHostSessionEvents(options).then((r) => {
      if (live) remove = r;
      else r();
    });
    return () => {
      live = false;
      remove?.();
    };
  }, [options, onSynced]);
}

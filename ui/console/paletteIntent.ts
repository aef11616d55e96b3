// A page opened by the command palette at "?action=<id>" starts that action once, as its own button
// would, and takes the query away so that a reload or going back does not start it again.
import { useEffect } from 'react';
import { useSearchParams } from 'react-router';

export function usePaletteIntent(actionId: string, start: () => void): void {
  const [params, setParams] = useSearchParams();
  const wanted = params.get('action') === actionId;
  useEffect(() => {
    if (!wanted) return;
    setParams(
      (current) => {
        const next = new URLSearchParams(current);
        next.delete('action');
        return next;
      },
      { replace: true },
    );
    start();
    // `start` is the page's own; only the query decides when it runs.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [wanted, setParams]);
}

// A page opened by the command palette at "?action=<id>" starts that action once, as its own button
// would, and takes the query away so that a reload or going back does not start it again. Outside a
// router (a page drawn on its own) there is no query and nothing to start.
import { useEffect } from 'react';
import { useInRouterContext, useSearchParams } from 'react-router';

export interface PaletteIntentProps {
  action: string;
  onStart: () => void;
}

export function PaletteIntent(props: PaletteIntentProps) {
  return useInRouterContext() ? <IntentInRouter {...props} /> : null;
}

function IntentInRouter({ action, onStart }: PaletteIntentProps) {
  const [params, setParams] = useSearchParams();
  const wanted = params.get('action') === action;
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
    onStart();
    // `onStart` is the page's own; only the query decides when it runs.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [wanted, setParams]);
  return null;
}

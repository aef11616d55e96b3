import { Button, Spinner } from '@heroui/react';
import { RefreshCw } from 'lucide-react';
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { EmptyCard } from './EmptyCard';
import { RefusalBox } from './RefusalBox';
import { pickText, useUiLanguage } from './uiLanguage';

export const LOAD_FAILED_FALLBACK = 'Failed to load monetization data';

export interface DataPanelProps<T> {
  title: string;
  summary?: ReactNode;
  prelude?: ReactNode;
  loadingPreview?: ReactNode;
  frame?: boolean;
  load: () => Promise<T>;
  render: (data: NonNullable<T>, reload: () => void) => ReactNode;
  /**
   * Reloads the panel whenever it changes (compared with Object.is), for filters kept outside the
   * panel: pass the filter values (or a text made of them) and read them in `load`.
   */
  reloadKey?: unknown;
  /**
   * Data already in when the panel mounts (fetched ahead of it): drawn at once, with no loading preview;
   * the panel then loads only when asked to (its refresh, a new key).
   */
  initialData?: NonNullable<T>;
}

interface PanelState<T> {
  loading: boolean;
  error: unknown;
  data: T | null | undefined;
  /** True once this query's data has arrived: later rounds reload under the view, not the preview. */
  shown: boolean;
}

export function failureMessage(error: unknown, fallback: string): string {
  return error instanceof Error ? error.message : fallback;
}

const NO_ERROR = undefined;

export function DataPanel<T>({
  title,
  summary,
  prelude,
  loadingPreview,
  frame = true,
  load,
  render,
  reloadKey,
  initialData,
}: DataPanelProps<T>) {
  const language = useUiLanguage();
  const [state, setState] = useState<PanelState<T>>(() =>
    initialData === undefined
      ? { loading: true, error: NO_ERROR, data: undefined, shown: false }
      : { loading: false, error: NO_ERROR, data: initialData, shown: true },
  );
  // The first round's data came with the panel.
  const [firstRoundLoaded] = useState(initialData !== undefined);
  const [round, setRound] = useState(0);
  const [loadedKey, setLoadedKey] = useState(reloadKey);
  const latestLoad = useRef(load);

  // A new key is a new query: it starts over with the preview, so the old data never shows under the
  // new filter. (A reload of the same query keeps the view mounted, below.)
  if (!Object.is(loadedKey, reloadKey)) {
    setLoadedKey(reloadKey);
    setState({ loading: true, error: NO_ERROR, data: undefined, shown: false });
    setRound((value) => value + 1);
  }

  useLayoutEffect(() => {
    latestLoad.current = load;
  });

  useEffect(() => {
    if (round === 0 && firstRoundLoaded) return undefined;
    // Only the newest round may settle the panel; an older answer arriving late is dropped.
    let current = true;
    Promise.resolve()
      .then(() => latestLoad.current())
      .then(
        (data) => current && setState({ loading: false, error: NO_ERROR, data, shown: true }),
        (error: unknown) =>
          current &&
          setState((previous) => ({
            ...previous,
            loading: false,
            error: error ?? new Error(LOAD_FAILED_FALLBACK),
          })),
      );
    return () => {
      current = false;
    };
  }, [round, firstRoundLoaded]);

  const reload = useCallback(() => {
    setState((previous) => ({ ...previous, loading: true, error: NO_ERROR }));
    setRound((value) => value + 1);
  }, []);

  const hasView = state.shown && state.data !== null && state.data !== undefined;
  const failure =
    state.error === NO_ERROR ? null : <RefusalBox error={state.error} fallback={LOAD_FAILED_FALLBACK} />;
  let body: ReactNode;
  if (hasView) {
    // The view stays mounted through reloads and failed reloads, so whatever the user typed survives.
    body = (
      <>
        {failure}
        <div data-panel-view="" aria-busy={state.loading || undefined} className="contents">
          {render(state.data as NonNullable<T>, reload)}
        </div>
      </>
    );
  } else if (state.loading) {
    body = loadingPreview ?? (
      <div className="flex h-28 items-center justify-center">
        <Spinner size="sm" aria-label={pickText(['加载中', 'Loading'], language)} />
      </div>
    );
  } else if (failure) {
    body = failure;
  } else {
    body = <EmptyCard label={pickText(['暂无数据', 'No data'], language)} />;
  }

  const className = frame
    ? 'flex flex-col gap-3 rounded-xl border border-divider bg-content1 p-4'
    : 'flex flex-col gap-3';
  return (
    <div data-page-visual="data-panel" className={className}>
      <div className="flex items-start justify-between gap-3">
        <div className="min-w-0">
          <h2 className="text-sm font-semibold text-foreground">{title}</h2>
          {summary ? <div className="mt-0.5 text-xs text-default-500">{summary}</div> : null}
        </div>
        <div className="flex items-center gap-1">
          {hasView && state.loading ? (
            // The quiet mark of a reload under a mounted view.
            <Spinner
              size="sm"
              variant="dots"
              aria-label={pickText(['正在刷新', 'Refreshing'], language)}
              data-panel-reloading=""
            />
          ) : null}
          <Button
            isIconOnly
            size="sm"
            variant="light"
            aria-label={`${pickText(['刷新', 'Refresh '], language)}${title}`}
            onPress={reload}
          >
            <RefreshCw size={14} aria-hidden />
          </Button>
        </div>
      </div>
      {prelude}
      {body}
    </div>
  );
}

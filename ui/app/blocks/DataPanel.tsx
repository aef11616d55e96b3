import { Button, Spinner } from '@heroui/react';
import { RefreshCw } from 'lucide-react';
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { EmptyCard } from './EmptyCard';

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
}

interface PanelState<T> {
  loading: boolean;
  error: string | null;
  data: T | null | undefined;
}

export function failureMessage(error: unknown, fallback: string): string {
  return error instanceof Error ? error.message : fallback;
}

export function DataPanel<T>({
  title,
  summary,
  prelude,
  loadingPreview,
  frame = true,
  load,
  render,
  reloadKey,
}: DataPanelProps<T>) {
  const [state, setState] = useState<PanelState<T>>({ loading: true, error: null, data: undefined });
  const [round, setRound] = useState(0);
  const [loadedKey, setLoadedKey] = useState(reloadKey);
  const latestLoad = useRef(load);

  // A new key starts a new round while rendering, so the old data never shows under the new filter.
  if (!Object.is(loadedKey, reloadKey)) {
    setLoadedKey(reloadKey);
    setState((previous) => ({ ...previous, loading: true, error: null }));
    setRound((value) => value + 1);
  }

  useLayoutEffect(() => {
    latestLoad.current = load;
  });

  useEffect(() => {
    // Only the newest round may settle the panel; an older answer arriving late is dropped.
    let current = true;
    Promise.resolve()
      .then(() => latestLoad.current())
      .then(
        (data) => current && setState({ loading: false, error: null, data }),
        (error: unknown) =>
          current &&
          setState((previous) => ({
            ...previous,
            loading: false,
            error: failureMessage(error, LOAD_FAILED_FALLBACK),
          })),
      );
    return () => {
      current = false;
    };
  }, [round]);

  const reload = useCallback(() => {
    setState((previous) => ({ ...previous, loading: true, error: null }));
    setRound((value) => value + 1);
  }, []);

  let body: ReactNode;
  if (state.loading) {
    body = loadingPreview ?? (
      <div className="flex h-28 items-center justify-center">
        <Spinner size="sm" aria-label="加载中" />
      </div>
    );
  } else if (state.error !== null) {
    body = (
      <div
        role="alert"
        className="rounded-lg border border-danger-200 bg-danger-50 px-3 py-2 text-sm text-danger-700"
      >
        {state.error}
      </div>
    );
  } else if (state.data === null || state.data === undefined) {
    body = <EmptyCard label="暂无数据" />;
  } else {
    body = render(state.data as NonNullable<T>, reload);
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
        <Button isIconOnly size="sm" variant="light" aria-label={`刷新${title}`} onPress={reload}>
          <RefreshCw size={14} aria-hidden />
        </Button>
      </div>
      {prelude}
      {body}
    </div>
  );
}

// The rows of a long table that are in the document: those in view of its scrolling element plus a
// margin (see rowWindow). The rows start at the top of the element's content (a sticky header above them
// only makes the window a row longer) and are all of one height, measured from the rows drawn.
import { useCallback, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { rowWindow, sameWindow, type RowWindow } from './virtualRows';

export interface VirtualRowsOptions {
  rowCount: number;
  /** Used until a drawn row has been measured. */
  estimatedRowHeight: number;
  /** Used until the scrolling element has been laid out (and where nothing is, as in jsdom). */
  estimatedViewportHeight: number;
  overscan?: number;
}

interface Metrics {
  scrollTop: number;
  viewportHeight: number;
  rowHeight: number;
}

export interface VirtualRows<S extends HTMLElement, B extends HTMLElement> {
  window: RowWindow;
  /** The scrolling element, and its scroll handler. */
  scrollRef: RefObject<S | null>;
  onScroll: () => void;
  /** The element whose children are the rows (with `aria-rowindex`, which the spacers have not). */
  bodyRef: RefObject<B | null>;
}

const OVERSCAN = 8;

export function useVirtualRows<S extends HTMLElement, B extends HTMLElement>({
  rowCount,
  estimatedRowHeight,
  estimatedViewportHeight,
  overscan = OVERSCAN,
}: VirtualRowsOptions): VirtualRows<S, B> {
  const scrollRef = useRef<S>(null);
  const bodyRef = useRef<B>(null);
  const [metrics, setMetrics] = useState<Metrics>({
    scrollTop: 0,
    viewportHeight: estimatedViewportHeight,
    rowHeight: estimatedRowHeight,
  });
  const windowOf = useCallback((m: Metrics) => rowWindow({ rowCount, overscan, ...m }), [rowCount, overscan]);

  // Reads the element; a new state only when the rows to draw change, so most scroll events render nothing.
  const update = useCallback(
    (rowHeight?: number) => {
      const scroller = scrollRef.current;
      if (!scroller) return;
      setMetrics((current) => {
        const next: Metrics = {
          scrollTop: scroller.scrollTop,
          viewportHeight: scroller.clientHeight > 0 ? scroller.clientHeight : current.viewportHeight,
          rowHeight: rowHeight ?? current.rowHeight,
        };
        return next.rowHeight === current.rowHeight && sameWindow(windowOf(next), windowOf(current))
          ? current
          : next;
      });
    },
    [windowOf],
  );

  // After each draw: the rows' real height (the average over those drawn, as collapsed borders share
  // pixels between rows); a change moves the window and the spacers with it.
  useLayoutEffect(() => {
    const rows = bodyRef.current?.querySelectorAll<HTMLElement>(':scope > [aria-rowindex]');
    const first = rows?.[0];
    const last = rows?.[rows.length - 1];
    if (!rows || !first || !last) return;
    const height = (last.getBoundingClientRect().bottom - first.getBoundingClientRect().top) / rows.length;
    if (height > 0 && Math.abs(height - metrics.rowHeight) > 0.25) update(height);
  });

  useLayoutEffect(() => {
    const scroller = scrollRef.current;
    update();
    if (!scroller || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => update());
    observer.observe(scroller);
    return () => observer.disconnect();
  }, [update]);

  const onScroll = useCallback(() => update(), [update]);
  return { window: windowOf(metrics), scrollRef, onScroll, bodyRef };
}

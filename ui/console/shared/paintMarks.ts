// Performance marks for the page benchmarks: when data arrived, when its figures were committed to the
// document, and when the frame holding them was painted.
import { useEffect } from 'react';

/**
 * Marks `<name>-drawn` once `value` is in the document and `<name>-painted` after the next frame: a
 * task queued from an animation-frame callback runs only after that frame has been painted.
 */
export function usePaintMarks(name: string, value: unknown): void {
  useEffect(() => {
    performance.mark(`${name}-drawn`);
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => performance.mark(`${name}-painted`), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      if (timer !== undefined) clearTimeout(timer);
    };
  }, [name, value]);
}

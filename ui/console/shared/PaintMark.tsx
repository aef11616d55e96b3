import { useEffect } from 'react';

/**
 * Marks the moment a page's data is in the document (the effect runs after the commit that drew
 * it), for the page benchmarks; pair it with a mark taken when the answers arrived.
 */
export function PaintMark({ name }: { name: string }) {
  useEffect(() => {
    performance.mark(name);
  }, [name]);
  return null;
}

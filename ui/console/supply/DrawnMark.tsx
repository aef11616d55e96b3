import { useEffect } from 'react';

/**
 * Marks, for the page benchmark, the moment a page's loaded data is in the document: effects run
 * after React has committed the rows drawn above this element.
 */
export function DrawnMark({ name }: { name: string }) {
  useEffect(() => {
    performance.mark(`orvane:${name}-drawn`);
  }, [name]);
  return null;
}

/** Marks the arrival of a page's answers; returns them unchanged. */
export function markData<T>(name: string, data: T): T {
  performance.mark(`orvane:${name}-data`);
  return data;
}

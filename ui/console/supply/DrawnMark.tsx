import { PaintMark } from '../shared/PaintMark';

/** Marks, for the page benchmark, the moment a page's loaded data is in the document. */
export function DrawnMark({ name }: { name: string }) {
  return <PaintMark name={`orvane:${name}-drawn`} />;
}

/** Marks the arrival of a page's answers; returns them unchanged. */
export function markData<T>(name: string, data: T): T {
  performance.mark(`orvane:${name}-data`);
  return data;
}

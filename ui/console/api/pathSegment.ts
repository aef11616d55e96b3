// The one way an id becomes part of an API path. Percent-encoding keeps "/", "?" and "#" inside the
// segment, but a URL resolves "." and ".." (also spelt "%2e") as steps in the path, so such an id
// would call another endpoint: it is refused, as an empty one is (the call would reach the list).

export class PathSegmentError extends Error {
  constructor(value: string) {
    super(`not a usable id: ${JSON.stringify(value)}`);
    this.name = 'PathSegmentError';
  }
}

export function pathSegment(value: string): string {
  if (value === '' || value === '.' || value === '..') throw new PathSegmentError(value);
  return encodeURIComponent(value);
}

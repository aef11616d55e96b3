import { describe, expect, it } from 'vitest';
import { pathSegment, PathSegmentError } from './pathSegment';

const BASE = 'http://api.test/api/v1/monetization/open/webhooks/';

describe('pathSegment', () => {
  it.each([
    ['whk_1', 'whk_1'],
    ['a b', 'a%20b'],
    ['../api-keys', '..%2Fapi-keys'],
    ['a/b', 'a%2Fb'],
    ['x?y=1#z', 'x%3Fy%3D1%23z'],
    ['%2e%2e', '%252e%252e'],
    ['...', '...'],
    ['.hidden', '.hidden'],
    ['\\..', '%5C..'],
    ['名字', '%E5%90%8D%E5%AD%97'],
  ])('%s becomes %s and stays one segment under its parent', (id, encoded) => {
    expect(pathSegment(id)).toBe(encoded);
    const url = new URL(`${BASE}${pathSegment(id)}/deliveries`);
    expect(url.pathname).toBe(`/api/v1/monetization/open/webhooks/${encoded}/deliveries`);
    expect(url.search + url.hash).toBe('');
  });

  it.each(['.', '..', ''])('refuses %j, which a URL would resolve to another endpoint', (id) => {
    expect(() => pathSegment(id)).toThrow(PathSegmentError);
  });
});

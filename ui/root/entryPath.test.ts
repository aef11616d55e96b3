import { describe, expect, it } from 'vitest';
import { settleEntryPath } from './entryPath';

function fakeWindow(href: string) {
  const url = new URL(href);
  const calls: [unknown, string][] = [];
  const location = { pathname: url.pathname, search: url.search, hash: url.hash } as Location;
  const history = {
    state: { key: 'k' },
    replaceState: (state: unknown, _: string, to: string) => calls.push([state, to]),
  };
  return { location, history: history as unknown as History, calls };
}

describe('the entry document path', () => {
  it.each([
    ['orvane://localhost/index.html', [[{ key: 'k' }, '/']]],
    ['orvane://localhost/index.html?ticket=abc#top', [[{ key: 'k' }, '/?ticket=abc#top']]],
    ['orvane://localhost/', []],
    ['orvane://localhost/report?tab=daily', []],
    ['orvane://localhost/index.html/extra', []],
  ])('%s', (href, expected) => {
    const w = fakeWindow(href);
    settleEntryPath(w.location, w.history);
    expect(w.calls).toEqual(expected);
  });
});

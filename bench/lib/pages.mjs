// Steps the page benchmarks share: the median of a run, client-side navigation as the rail does it, and
// loads of a page timed by its own performance marks.
// The e2e helpers read their paths from the environment when they load (the scripts set it first), so
// they are loaded here on first use rather than with this module.

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// One history push, as the rail does it; unlike the e2e tests' go() it does not wait for the route to hold.
export async function pushRoute(driver, route) {
  await driver.executeScript(
    'window.history.pushState({}, "", arguments[0]); window.dispatchEvent(new PopStateEvent("popstate"));', route);
}

// Goes to the home page and waits for its panel, so that the next page mounts afresh.
export async function fromHome(driver) {
  const { waitFor } = await import('../../e2e/lib/harness.js');
  await pushRoute(driver, '/');
  await waitFor(() => driver.executeScript('return !!document.querySelector(\'[data-page-visual="data-panel"]\')'),
    { what: 'the home page' });
}

// One load of the page at `route` from the home page: ms from its answers arriving (the "orvane:MARK-data"
// mark) to its figures being in the document ("orvane:MARK-drawn").
export async function dataToDrawn(driver, route, mark, timeout = 60000) {
  const { waitFor } = await import('../../e2e/lib/harness.js');
  await fromHome(driver);
  await driver.executeScript('performance.clearMarks()');
  await pushRoute(driver, route);
  return waitFor(async () => driver.executeScript(`
    const data = performance.getEntriesByName('orvane:' + arguments[0] + '-data').at(-1);
    const drawn = performance.getEntriesByName('orvane:' + arguments[0] + '-drawn').at(-1);
    return data && drawn && drawn.startTime >= data.startTime ? drawn.startTime - data.startTime : null;`, mark),
  { timeout, what: `${route} drawn` });
}

// `runs` loads of the page at `route`, each timed by dataToDrawn.
export async function loadTimes(driver, route, mark, runs) {
  const times = [];
  for (let i = 0; i < runs; i += 1) times.push(await dataToDrawn(driver, route, mark));
  return times;
}

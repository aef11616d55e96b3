// Supply pages: time from a page's answers arriving to its data being in the document, in the real
// program against the stand-in server, median of N visits per page (the page marks both moments).
// Also prints the size of each page's own lazy chunk. Runs the stand-in server on port 4200:
//
//   flock /tmp/orvane-e2e.lock node bench/host/supply_pages.mjs build/default [visits]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { e2eHelpers } from '../lib/e2e.mjs';
import { loadTimes, median } from '../lib/pages.mjs';

const build = path.resolve(process.argv[2] ?? 'build/default');
const visits = Number(process.argv[3] ?? 10);
const { Stage, ACCOUNTS, signIn, startRealProgram, startSandbox } = await e2eHelpers(build);

const PAGES = [
  ['/networks', 'networks', 'NetworksPage'],
  ['/accounts', 'accounts', 'AccountsPage'],
  ['/settings', 'settings', 'SettingsPage'],
  ['/media-apps', 'media-apps', 'MediaAppsPage'],
  ['/ad-spaces', 'ad-spaces', 'AdSpacesPage'],
  ['/ad-units', 'ad-units', 'AdUnitsPage'],
  ['/mediation', 'mediation', 'MediationPage'],
];

function chunkSizes(dir) {
  const files = fs.existsSync(dir) ? fs.readdirSync(dir) : [];
  return PAGES.map(([route, , module]) => {
    const file = files.find((f) => f.startsWith(`${module}-`) && f.endsWith('.js'));
    if (!file) return [route, 'no chunk found'];
    const bytes = fs.readFileSync(path.join(dir, file));
    return [route, `${file}: ${bytes.length} B, ${zlib.gzipSync(bytes).length} B gzip`];
  });
}

const stage = new Stage();
try {
  await stage.startDisplay();
  await startSandbox(stage);
  const page = await startRealProgram(stage);
  await signIn(page.driver, ACCOUNTS.platform);
  for (const [route, name] of PAGES) {
    const times = await loadTimes(page.driver, route, name, visits);
    console.log(`${route}: answers → drawn median ${median(times).toFixed(1)} ms over ${visits} (min ${Math.min(...times).toFixed(1)}, max ${Math.max(...times).toFixed(1)})`);
  }
} finally {
  await stage.close();
}
for (const [route, size] of chunkSizes(path.join(build, 'ui/dist/assets'))) console.log(`${route} chunk: ${size}`);

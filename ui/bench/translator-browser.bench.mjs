// The same translator measurement in headless Chromium (a real DOM). Needs the chromium package,
// which is not a project dependency: install it by hand to run this.
// Usage: node bench/translator-browser.bench.mjs [runs]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'vite';
import { uiRoot } from './load-ts.mjs';
import { report } from './page.mjs';

const runs = Number(process.argv[2] ?? 30);
const work = mkdtempSync(join(tmpdir(), 'orvane-translator-bench-'));
try {
  await build({
    configFile: false,
    root: uiRoot,
    logLevel: 'error',
    build: {
      outDir: work,
      emptyOutDir: false,
      minify: true,
      lib: {
        entry: join(uiRoot, 'bench/browser-entry.ts'),
        formats: ['iife'],
        name: 'bench',
        fileName: () => 'bench.js',
      },
    },
  });
  writeFileSync(
    join(work, 'index.html'),
    '<!doctype html><meta charset="utf-8"><pre id="result"></pre><script src="bench.js"></script>',
  );
  const profile = mkdtempSync(join(tmpdir(), 'orvane-chromium-'));
  try {
    const html = execFileSync(
      'chromium',
      [
        '--headless',
        '--no-sandbox',
        '--disable-gpu',
        '--disable-background-networking',
        '--disable-component-update',
        '--no-first-run',
        '--disable-sync',
        `--user-data-dir=${profile}`,
        '--dump-dom',
        `file://${join(work, 'index.html')}?runs=${runs}`,
      ],
      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], timeout: 300_000 },
    );
    const json = /<pre id="result">([^<]*)<\/pre>/.exec(html)?.[1];
    if (!json) throw new Error('no result in the page');
    const result = JSON.parse(json.replace(/&quot;/g, '"').replace(/&amp;/g, '&'));
    if (result.error) throw new Error(result.error);
    console.log(report('headless Chromium', result));
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}

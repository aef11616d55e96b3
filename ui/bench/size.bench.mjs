// Brotli size (quality 11, as the host embeds it) of the built UI and of what the first screen
// loads. Builds into a temporary directory with a manifest to follow the entry's static imports.
// Usage: node bench/size.bench.mjs
import { readFileSync, readdirSync, rmSync, statSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { build } from 'vite';
import { uiRoot } from './load-ts.mjs';

const out = mkdtempSync(join(tmpdir(), 'orvane-ui-size-'));

function files(dir) {
  return readdirSync(dir).flatMap((name) => {
    const full = join(dir, name);
    return statSync(full).isDirectory() ? files(full) : [full];
  });
}

const brotli = (path) =>
  brotliCompressSync(readFileSync(path), { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

try {
  await build({
    configFile: join(uiRoot, 'vite.config.ts'),
    logLevel: 'error',
    build: { outDir: out, manifest: 'manifest.json' },
  });
  const manifest = JSON.parse(readFileSync(join(out, 'manifest.json'), 'utf8'));
  const shipped = files(out).filter((f) => relative(out, f) !== 'manifest.json');
  let raw = 0;
  let compressed = 0;
  for (const file of shipped) {
    raw += statSync(file).size;
    compressed += brotli(file);
  }

  const entryKey = Object.keys(manifest).find((key) => manifest[key].isEntry);
  const seen = new Set();
  const walk = (key) => {
    if (seen.has(key)) return;
    seen.add(key);
    for (const next of manifest[key].imports ?? []) walk(next);
  };
  walk(entryKey);
  const scriptsOf = (keys) => [...keys].map((key) => manifest[key].file);
  const cssOf = (keys) => [...keys].flatMap((key) => manifest[key].css ?? []);
  const sum = (list) => list.reduce((total, file) => total + brotli(join(out, file)), 0);

  const firstScripts = scriptsOf(seen);
  const homeKey = Object.keys(manifest).find((key) => key.endsWith('FoundationHome.tsx'));
  const homeScripts = homeKey
    ? [manifest[homeKey].file, ...(manifest[homeKey].imports ?? []).map((k) => manifest[k].file)]
    : [];

  console.log(
    `UI bundle: ${shipped.length} files, ${kb(raw)} raw, ${kb(compressed)} brotli (all embedded files)`,
  );
  console.log(
    `  first screen scripts (entry + static imports): ${firstScripts.join(', ')} = ${kb(sum(firstScripts))} brotli`,
  );
  console.log(`  first screen style sheet: ${kb(sum(cssOf(seen)))} brotli`);
  if (homeScripts.length)
    console.log(
      `  home route chunk (lazy): ${kb(sum([...new Set(homeScripts)].filter((f) => !firstScripts.includes(f))))} brotli`,
    );
  const largest = shipped
    .map((file) => [relative(out, file), brotli(file)])
    .sort((a, b) => b[1] - a[1])
    .slice(0, 5);
  for (const [file, size] of largest) console.log(`  ${file}: ${kb(size)} brotli`);
} finally {
  rmSync(out, { recursive: true, force: true });
}

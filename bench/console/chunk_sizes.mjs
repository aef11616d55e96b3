// Brotli sizes (quality 11, as the host embeds them) of the first screen's scripts and of each console
// page's lazy chunk, that is the page module plus the chunks only it pulls in beyond the first screen.
//   node bench/console/chunk_sizes.mjs [--ref COMMIT] [--list]   (--list: the first screen's scripts one by one)
// With --ref, the same figures for the UI as it stood at COMMIT (exported to a temporary directory and
// built with this tree's node_modules), to see what a change did to the first screen.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import { brotliCompressSync, constants } from 'node:zlib';

const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..', '..');
const args = process.argv.slice(2);
const ref = args.includes('--ref') ? args[args.indexOf('--ref') + 1] : null;

const require = createRequire(path.join(repo, 'ui', 'package.json'));
const { build } = await import(pathToFileURL(require.resolve('vite')).href);

const brotli = (file) =>
  brotliCompressSync(fs.readFileSync(file), { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

function uiTree() {
  if (!ref) return { root: path.join(repo, 'ui'), cleanup: () => {} };
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-ui-at-ref-'));
  const archive = execFileSync('git', ['-C', repo, 'archive', ref, 'ui'], { maxBuffer: 1 << 28 });
  execFileSync('tar', ['-x', '-C', dir], { input: archive });
  fs.symlinkSync(path.join(repo, 'ui', 'node_modules'), path.join(dir, 'ui', 'node_modules'));
  return { root: path.join(dir, 'ui'), cleanup: () => fs.rmSync(dir, { recursive: true, force: true }) };
}

const { root, cleanup } = uiTree();
const out = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-ui-chunks-'));
try {
  await build({
    configFile: path.join(root, 'vite.config.ts'),
    logLevel: 'error',
    build: { outDir: out, manifest: 'manifest.json', emptyOutDir: true },
  });
  const manifest = JSON.parse(fs.readFileSync(path.join(out, 'manifest.json'), 'utf8'));
  const closure = (keys) => {
    const seen = new Set();
    const walk = (key) => {
      if (seen.has(key)) return;
      seen.add(key);
      for (const next of manifest[key].imports ?? []) walk(next);
    };
    keys.forEach(walk);
    return seen;
  };
  const size = (keys) => [...keys].reduce((total, key) => total + brotli(path.join(out, manifest[key].file)), 0);

  const entry = Object.keys(manifest).filter((key) => manifest[key].isEntry);
  const first = closure(entry);
  const css = [...first].flatMap((key) => manifest[key].css ?? []);
  const cssSize = css.reduce((total, file) => total + brotli(path.join(out, file)), 0);
  console.log(`UI at ${ref ?? 'the working tree'}`);
  console.log(`first screen: ${first.size} scripts, ${kib(size(first))} brotli; style sheet ${kib(cssSize)} brotli`);

  if (args.includes('--list')) for (const k of first) console.log(`    ${k} -> ${manifest[k].file} ${kib(size([k]))}`);
  const pages = Object.keys(manifest).filter((key) => /^.*console\/.*Page\.tsx$/.test(key) && manifest[key].isDynamicEntry);
  for (const key of pages.sort()) {
    const own = [...closure([key])].filter((k) => !first.has(k));
    console.log(`  ${key}: ${kib(size([key]))} brotli itself; ${kib(size(own))} with what only the pages pull in:`);
    for (const k of own.filter((k) => k !== key)) console.log(`      ${manifest[k].file} ${kib(size([k]))}`);
  }
} finally {
  fs.rmSync(out, { recursive: true, force: true });
  cleanup();
}

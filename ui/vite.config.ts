import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative, resolve, sep } from 'node:path';
import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import { defineConfig, type Plugin } from 'vite';
import { signInFirstFrame } from './root/firstFramePlugin';
import { firstFrameTheme } from './shell/theme/firstFrameTheme';

const here = import.meta.dirname;
const assetsDir = resolve(here, 'assets');

// Files the page fetches by fixed URL at run time (language resources, provider logos). In development
// they are served from assets/ (the dev root); in the build they are copied verbatim, unhashed.
const STATIC_DIRS = ['locales', 'logos'];

function listFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const full = join(dir, name);
    return statSync(full).isDirectory() ? listFiles(full) : [full];
  });
}

function copyStaticAssets(): Plugin {
  return {
    name: 'orvane-static-assets',
    apply: 'build',
    generateBundle() {
      for (const dir of STATIC_DIRS) {
        for (const file of listFiles(join(assetsDir, dir))) {
          this.emitFile({
            type: 'asset',
            fileName: relative(assetsDir, file).split(sep).join('/'),
            source: readFileSync(file),
          });
        }
      }
    },
  };
}

export default defineConfig({
  root: assetsDir,
  publicDir: false,
  base: '/',
  plugins: [
    react(),
    tailwindcss(),
    copyStaticAssets(),
    firstFrameTheme('monetization'),
    signInFirstFrame(here, assetsDir),
  ],
  // The entry document lives in assets/ (the root) while the code sits beside it; "/ui/" names ui/.
  resolve: { alias: [{ find: /^\/ui\//, replacement: `${here}/` }] },
  server: { port: 5114, strictPort: true, fs: { allow: [here] } },
  preview: { port: 5114, strictPort: true },
  build: {
    outDir: resolve(here, 'dist'),
    emptyOutDir: true,
    sourcemap: false,
    // The host embeds every file of the output; keep it to what the page loads.
    reportCompressedSize: false,
    chunkSizeWarningLimit: 900,
    // No preload links in the entry document: they would be fetched before its style sheet, and the entry
    // script's own imports are found as soon as it is read. Code loaded later keeps its preloads.
    modulePreload: { resolveDependencies: (_file, deps, { hostType }) => (hostType === 'html' ? [] : deps) },
    rolldownOptions: {
      // The kit defines every component's class variants with tv(...) in shared chunks; the calls are
      // pure, and saying so lets the unused components drop out of the first screen's script.
      treeshake: { manualPureFunctions: ['tv'] },
    },
  },
});

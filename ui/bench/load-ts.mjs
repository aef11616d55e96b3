// Loads the UI's TypeScript modules into Node through Vite's SSR loader, so benchmarks run the
// same source the bundle is built from.
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';

export const uiRoot = fileURLToPath(new URL('..', import.meta.url));

export async function withModules(paths, run) {
  const server = await createServer({
    configFile: false,
    root: uiRoot,
    logLevel: 'error',
    server: { middlewareMode: true, hmr: false, ws: false },
    appType: 'custom',
    optimizeDeps: { noDiscovery: true, include: [] },
  });
  try {
    const modules = [];
    for (const path of paths) modules.push(await server.ssrLoadModule(path));
    return await run(...modules);
  } finally {
    await server.close();
  }
}

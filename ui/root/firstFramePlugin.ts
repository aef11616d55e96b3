// Build step: renders the sign-in screen into the entry document as its first frame (see app/firstFrame).
// The screen's modules are loaded through a throw-away Vite server in SSR mode, so the markup comes from
// the very components the page renders.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Resource, ResourceLanguage } from 'i18next';
import { createServer, type Plugin } from 'vite';
import { FIRST_FRAME_TEMPLATE_ID, firstFrameScript } from '../app/firstFrame';

export const FIRST_FRAME_LANGUAGE = 'zh-CN';

/** The template and its script, put right after the root element of an entry document. */
export function withFirstFrame(html: string, markup: string, style: string, language: string): string {
  const anchor = /<div id="root"><\/div>/.exec(html);
  if (!anchor) throw new Error('the entry document has no empty <div id="root"> for the first frame');
  const at = anchor.index + anchor[0].length;
  const frame =
    `\n<template id="${FIRST_FRAME_TEMPLATE_ID}"><style>${style}</style>${markup}</template>\n` +
    `<script>\n${firstFrameScript(language)}\n</script>\n`;
  return `${html.slice(0, at)}${frame}${html.slice(at)}`;
}

/**
 * Orders the built entry document for its first paint: the style sheet before anything else is fetched,
 * and the entry script last in the body and async, so that the parser, and with it the first paint, need
 * not wait for the scripts (WebKit paints no sooner than the deferred scripts have run).
 */
export function scriptsAfterFirstPaint(html: string): string {
  const sheet = /[ \t]*<link rel="stylesheet"[^>]*>\n?/.exec(html);
  const entry = /[ \t]*<script type="module"([^>]*)><\/script>\n?/.exec(html);
  if (!sheet || !entry) throw new Error('the entry document has no style sheet or no entry script to order');
  let out = html.replace(sheet[0], '').replace(entry[0], '');
  out = out.replace(
    /([ \t]*)<script type="module"|([ \t]*)<link rel="modulepreload"/,
    (first) => `${sheet[0].trim()}\n${first}`,
  );
  if (!out.includes(sheet[0].trim())) out = out.replace('</head>', `${sheet[0].trim()}\n</head>`);
  return out.replace('</body>', `<script type="module" async${entry[1]}></script>\n</body>`);
}

/** The language files of `language` as i18next resources. */
export function localeResources(assetsDir: string, language: string): Resource {
  const dir = join(assetsDir, 'locales', language);
  const namespaces: ResourceLanguage = {};
  for (const file of readdirSync(dir).filter((name) => name.endsWith('.json'))) {
    namespaces[file.slice(0, -'.json'.length)] = JSON.parse(
      readFileSync(join(dir, file), 'utf8'),
    ) as ResourceLanguage;
  }
  return { [language]: namespaces };
}

/** The Vite plugin: in the build only (the development server serves the page without it). */
export function signInFirstFrame(uiDir: string, assetsDir: string): Plugin {
  return {
    name: 'orvane-sign-in-first-frame',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      async handler(html) {
        const server = await createServer({
          configFile: false,
          root: uiDir,
          logLevel: 'error',
          appType: 'custom',
          server: { middlewareMode: true, hmr: false, ws: false },
          optimizeDeps: { noDiscovery: true, include: [] },
        });
        try {
          const module = (await server.ssrLoadModule(join(uiDir, 'root/signInFirstFrame.tsx'))) as {
            signInFirstFrame: typeof import('./signInFirstFrame').signInFirstFrame;
          };
          const { markup, style } = module.signInFirstFrame(
            FIRST_FRAME_LANGUAGE,
            localeResources(assetsDir, FIRST_FRAME_LANGUAGE),
          );
          return scriptsAfterFirstPaint(withFirstFrame(html, markup, style, FIRST_FRAME_LANGUAGE));
        } finally {
          await server.close();
        }
      },
    },
  };
}

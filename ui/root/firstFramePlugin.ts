// Build step: renders the sign-in screen into the entry document as its first frame (see app/firstFrame).
// The screen's modules are loaded through a throw-away Vite server in SSR mode, so the markup comes from
// the very components the page renders.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Resource, ResourceLanguage } from 'i18next';
import { createServer, type IndexHtmlTransformContext, type Plugin } from 'vite';
import {
  DEFERRED_STYLE_ID,
  entryLoaderScript,
  FIRST_FRAME_ID,
  FIRST_FRAME_TEMPLATE_ID,
  firstFrameScript,
} from '../app/firstFrame';
import { criticalCss } from './criticalCss';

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
 * and the entry script started last in the body by a loader (`entryLoaderScript`), so that neither the
 * parser nor the first paint waits for the scripts (WebKit paints no sooner than the deferred scripts have
 * run, and a module compiled before the first paint holds it up).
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
  const src = /\ssrc="([^"]+)"/.exec(entry[1] ?? '');
  if (!src) throw new Error('the entry script has no src');
  return out.replace('</body>', `<script>\n${entryLoaderScript(src[1]!)}\n</script>\n</body>`);
}

// The root element's attributes the frame is painted under (set by the theme's head script): light and dark.
const FRAME_ROOTS = ['light', 'dark'].map((theme) => ({ 'data-orvane-theme': 'monetization', class: theme }));

/**
 * Lets the first paint go without the whole style sheet: the rules the first frame uses go inline into the
 * head, and the sheet itself becomes a print sheet that `applyDeferredStyle` turns on before React draws.
 * `sheetText` reads a built file by its URL path.
 */
export function deferStyleSheet(html: string, markup: string, sheetText: (path: string) => string): string {
  const link = /<link rel="stylesheet"([^>]*) href="([^"]+)">/.exec(html);
  if (!link) throw new Error('the entry document has no style sheet to defer');
  // The frame as its script shows it.
  const body = `<div id="root"></div><div id="${FIRST_FRAME_ID}" inert aria-hidden="true">${markup}</div>`;
  const inline = criticalCss(sheetText(link[2]!), body, FRAME_ROOTS);
  if (/<\/style/i.test(inline)) throw new Error("the first frame's rules cannot be put inline");
  return html.replace(
    link[0],
    `<style>${inline}</style>\n` +
      `<link rel="stylesheet"${link[1]} href="${link[2]}" media="print" id="${DEFERRED_STYLE_ID}">`,
  );
}

/** A built file of `bundle` as text, by its URL path. */
function bundleText(bundle: IndexHtmlTransformContext['bundle'], path: string): string {
  const file = bundle?.[path.replace(/^\//, '')];
  if (!file || file.type !== 'asset') throw new Error(`${path} is not a file of the build`);
  return typeof file.source === 'string' ? file.source : new TextDecoder().decode(file.source);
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
      async handler(html, context) {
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
          const framed = scriptsAfterFirstPaint(withFirstFrame(html, markup, style, FIRST_FRAME_LANGUAGE));
          return deferStyleSheet(framed, markup, (path) => bundleText(context.bundle, path));
        } finally {
          await server.close();
        }
      },
    },
  };
}

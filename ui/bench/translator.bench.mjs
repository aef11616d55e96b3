// Translator on a page-sized jsdom DOM. Usage: node bench/translator.bench.mjs [runs]
import { JSDOM } from 'jsdom';
import { withModules } from './load-ts.mjs';
import { measure, report } from './page.mjs';

const runs = Number(process.argv[2] ?? 30);
const dom = new JSDOM('<!doctype html><html><body></body></html>');
globalThis.window = dom.window;
globalThis.document = dom.window.document;

await withModules(
  ['/app/i18n/subtreeTranslator.ts', '/app/i18n/translateText.ts', '/app/i18n/translate.ts'],
  async (subtree, core, dict) => {
    console.log(
      report(
        'jsdom',
        measure(dom.window.document, { subtree, core, entries: dict.UI_TEXT_ZH_ENTRIES }, runs),
      ),
    );
  },
);

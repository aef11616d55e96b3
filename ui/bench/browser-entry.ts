// Runs the translator measurement inside a real browser page and leaves the figures in #result.
import * as subtree from '../app/i18n/subtreeTranslator';
import { UI_TEXT_ZH_ENTRIES } from '../app/i18n/translate';
import * as core from '../app/i18n/translateText';
// @ts-expect-error plain JS helper shared with the Node benchmark
import { measure } from './page.mjs';

const runs = Number(new URLSearchParams(location.search).get('runs') ?? 30);
const out = document.getElementById('result')!;
try {
  out.textContent = JSON.stringify(measure(document, { subtree, core, entries: UI_TEXT_ZH_ENTRIES }, runs));
} catch (error) {
  out.textContent = JSON.stringify({ error: String(error) });
}

// The theme and the product palette written into the entry document itself, so that the first frame of
// every screen (the access gate's status, the loading states, the sign-in screen) already has them: the
// module script that boots React runs only after the browser may have painted.
import type { Plugin } from 'vite';
import { PRODUCT_THEME_STYLE_ID, productStyleSheet } from './productTheme';
import type { ProductKey } from './palette';
import { DARK_SCHEME_QUERY, THEME_STORAGE_KEY } from './themePreference';

/**
 * A classic script (it runs while the head is parsed) that marks the root element with the product and
 * the resolved theme, read the same way as `readThemePreference` and `resolveTheme` do.
 */
export function firstFrameThemeScript(product: ProductKey): string {
  return [
    '(function () {',
    '  var root = document.documentElement;',
    `  root.setAttribute('data-orvane-theme', ${JSON.stringify(product)});`,
    "  var pref = 'auto';",
    `  try { pref = localStorage.getItem(${JSON.stringify(THEME_STORAGE_KEY)}) || 'auto'; } catch (e) {}`,
    '  var systemDark = false;',
    `  try { systemDark = window.matchMedia(${JSON.stringify(DARK_SCHEME_QUERY)}).matches; } catch (e) {}`,
    "  var dark = pref === 'dark' || (pref !== 'light' && systemDark);",
    "  var theme = dark ? 'dark' : 'light';",
    "  root.classList.remove('light', 'dark');",
    '  root.classList.add(theme);',
    '  root.style.colorScheme = theme;',
    '})();',
  ].join('\n');
}

/** The head of the entry document: the product's style sheet (the element `applyProductTheme` refills), then the script. */
export function firstFrameThemeHead(product: ProductKey): string {
  return (
    `<style id="${PRODUCT_THEME_STYLE_ID}">\n${productStyleSheet(product)}\n</style>\n` +
    `<script>\n${firstFrameThemeScript(product)}\n</script>\n`
  );
}

/**
 * Puts `firstFrameThemeHead` into an entry document right after its character-set declaration (which must
 * stay within the document's first bytes), else at the top of its head.
 */
export function withFirstFrameTheme(html: string, product: ProductKey): string {
  const anchor = /<meta\s+charset=[^>]*>/i.exec(html) ?? /<head[^>]*>/i.exec(html);
  if (!anchor) throw new Error('the entry document has no <head> for the first-frame theme');
  const at = anchor.index + anchor[0].length;
  return `${html.slice(0, at)}\n${firstFrameThemeHead(product)}${html.slice(at)}`;
}

/** The Vite plugin applying `withFirstFrameTheme` in development and in the build. */
export function firstFrameTheme(product: ProductKey): Plugin {
  return {
    name: 'orvane-first-frame-theme',
    transformIndexHtml: { order: 'pre', handler: (html) => withFirstFrameTheme(html, product) },
  };
}

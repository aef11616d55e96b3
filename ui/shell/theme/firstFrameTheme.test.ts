import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { firstFrameThemeScript, withFirstFrameTheme } from './firstFrameTheme';
import { PRODUCT_THEME_STYLE_ID, applyProductTheme, productStyleSheet } from './productTheme';
import { THEME_STORAGE_KEY } from './themePreference';

const entryDocument = readFileSync(join(import.meta.dirname, '../../assets/index.html'), 'utf8');

function runScript(stored: string | null, systemDark: boolean | 'throws') {
  if (stored === null) localStorage.removeItem(THEME_STORAGE_KEY);
  else localStorage.setItem(THEME_STORAGE_KEY, stored);
  vi.stubGlobal(
    'matchMedia',
    vi.fn(() => {
      if (systemDark === 'throws') throw new Error('no media queries here');
      return { matches: systemDark };
    }),
  );
  new Function(firstFrameThemeScript('monetization'))();
  const root = document.documentElement;
  return {
    classes: ['light', 'dark'].filter((c) => root.classList.contains(c)),
    scheme: root.style.colorScheme,
    product: root.getAttribute('data-orvane-theme'),
  };
}

beforeEach(() => {
  const root = document.documentElement;
  root.className = '';
  root.removeAttribute('style');
  root.removeAttribute('data-orvane-theme');
});
afterEach(() => {
  vi.unstubAllGlobals();
  localStorage.clear();
});

describe('first-frame theme script', () => {
  it.each([
    ['dark', false, 'dark'],
    ['light', true, 'light'],
    ['auto', true, 'dark'],
    ['auto', false, 'light'],
    [null, true, 'dark'],
    ['Dark', false, 'light'],
    ['garbage', true, 'dark'],
    ['dark', 'throws', 'dark'],
    [null, 'throws', 'light'],
  ] as const)('stored %j with system dark %j marks the root %s', (stored, systemDark, expected) => {
    document.documentElement.classList.add(expected === 'dark' ? 'light' : 'dark');
    expect(runScript(stored, systemDark)).toEqual({
      classes: [expected],
      scheme: expected,
      product: 'monetization',
    });
  });

  it('still resolves the system scheme when local storage refuses to be read', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('storage disabled');
    });
    try {
      expect(runScript(null, true).classes).toEqual(['dark']);
    } finally {
      vi.restoreAllMocks();
    }
  });
});

describe('entry document with the first-frame theme', () => {
  const html = withFirstFrameTheme(entryDocument, 'monetization');

  it('holds the product style sheet and the script before the body, after the character set', () => {
    const parsed = new DOMParser().parseFromString(html, 'text/html');
    const style = parsed.head.querySelector(`style#${PRODUCT_THEME_STYLE_ID}`);
    expect(style?.textContent?.trim()).toBe(productStyleSheet('monetization'));
    expect(parsed.head.querySelector('script:not([src])')?.textContent).toContain('data-orvane-theme');
    expect(parsed.body.querySelector('style, script:not([src])')).toBeNull();
    expect(html.indexOf('charset')).toBeLessThan(html.indexOf('<style'));
    expect(html.indexOf('charset')).toBeLessThan(1024);
  });

  it('leaves one style element after the boot applies the product theme again', () => {
    const parsed = new DOMParser().parseFromString(html, 'text/html');
    applyProductTheme('monetization', parsed);
    applyProductTheme('monetization', parsed);
    expect(parsed.querySelectorAll(`#${PRODUCT_THEME_STYLE_ID}`)).toHaveLength(1);
  });

  it.each([
    ['<html><head><title>x</title></head><body></body></html>', '<head>'],
    ['<html><head lang="en"><meta charset="utf-8"></head></html>', '<meta charset="utf-8">'],
  ])('goes right after the anchor of %s', (doc, anchor) => {
    expect(withFirstFrameTheme(doc, 'monetization').indexOf('<style')).toBe(
      doc.indexOf(anchor) + anchor.length + 1,
    );
  });

  it('refuses a document without a head', () => {
    expect(() => withFirstFrameTheme('<div id="root"></div>', 'monetization')).toThrow(/no <head>/);
  });
});

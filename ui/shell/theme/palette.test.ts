import { describe, expect, it } from 'vitest';
import { hslTriplet, mixColor, productColorTokens } from './palette';
import { PRODUCT_THEME_STYLE_ID, applyProductTheme, productStyleSheet } from './productTheme';

describe('mixColor', () => {
  it.each([
    ['#75602F', '#FFFFFF', 0, '#75602f'],
    ['#75602F', '#FFFFFF', 1, '#ffffff'],
    ['#000000', '#FFFFFF', 0.5, '#808080'],
    ['#9A7831', '#FFFFFF', 0.48, '#cab994'],
    ['#9A7831', '#14181D', 0.8, '#2f2b21'],
  ])('%s towards %s by %f is %s', (a, b, w, expected) => {
    expect(mixColor(a, b, w)).toBe(expected);
  });
});

describe('hslTriplet', () => {
  it.each([
    ['#FFFFFF', '0.00 0.00% 100.00%'],
    ['#FF0000', '0.00 100.00% 50.00%'],
    ['#75602F', '42.00 42.68% 32.16%'],
    ['#14181D', '213.33 18.37% 9.61%'],
  ])('%s is %s', (hex, hsl) => {
    expect(hslTriplet(hex)).toBe(hsl);
  });
});

describe('productColorTokens', () => {
  const light = productColorTokens('monetization', false);
  const dark = productColorTokens('monetization', true);

  it('light primary-600 is the action colour and dark primary-500 the bright colour', () => {
    expect(light['primary-600']).toBe('#75602f');
    expect(light.primary).toBe('#75602F');
    expect(dark['primary-500']).toBe('#d8c18b');
    expect(dark.primary).toBe('#D8C18B');
    expect(dark.focus).toBe('#D8C18B');
  });

  it.each([
    ['light', false, 'primary-50', mixColor('#75602F', '#FFFFFF', 0.94)],
    ['light', false, 'danger-700', mixColor('#B13E46', '#14181D', 0.14)],
    ['light', false, 'success-500', mixColor('#287353', '#FFFFFF', 0.12)],
    ['dark', true, 'warning-50', mixColor('#E0BD78', '#14181D', 0.9)],
    ['dark', true, 'secondary-900', mixColor('#B5C4D5', '#FFFFFF', 0.64)],
    ['dark', true, 'success-foreground', '#14181D'],
    ['light', false, 'danger-foreground', '#FFFFFF'],
    ['light', false, 'default', '#EEF1F3'],
    ['dark', true, 'default', '#252D35'],
    ['dark', true, 'default-foreground', '#E7EBEF'],
    ['light', false, 'default-900', '#14181D'],
  ])('%s %s', (_theme, isDark, token, expected) => {
    expect(productColorTokens('monetization', isDark)[token]).toBe(expected);
  });

  it('writes every colour as # and six hex digits, with 10 shades per semantic colour', () => {
    for (const tokens of [light, dark]) {
      for (const value of Object.values(tokens)) expect(value).toMatch(/^#[0-9a-fA-F]{6}$/);
      for (const name of ['primary', 'secondary', 'success', 'warning', 'danger', 'default']) {
        expect(Object.keys(tokens).filter((k) => new RegExp(`^${name}-\\d+$`).test(k))).toHaveLength(10);
      }
    }
  });
});

describe('applyProductTheme', () => {
  it('marks the root and keeps exactly one style element across calls', () => {
    applyProductTheme('monetization');
    applyProductTheme('monetization');
    expect(document.documentElement.getAttribute('data-orvane-theme')).toBe('monetization');
    expect(document.querySelectorAll(`style#${PRODUCT_THEME_STYLE_ID}`)).toHaveLength(1);
    expect(document.getElementById(PRODUCT_THEME_STYLE_ID)!.textContent).toBe(
      productStyleSheet('monetization'),
    );
  });

  it('writes both theme rules with hex and kit HSL variables and the product variables', () => {
    const css = productStyleSheet('monetization');
    const lightRule = css.slice(css.indexOf('html[data-orvane-theme="monetization"]:not(.dark) {'));
    const darkRule = css.slice(css.indexOf('html[data-orvane-theme="monetization"].dark {'));
    expect(lightRule).toContain('color-scheme: light;');
    expect(lightRule).toContain('--color-primary: #75602F;');
    expect(lightRule).toContain(`--heroui-primary: ${hslTriplet('#75602F')};`);
    expect(lightRule).toContain('--product-identity: #9A7831;');
    expect(lightRule).toContain('--product-tint: #F5F1E6;');
    expect(darkRule).toContain('color-scheme: dark;');
    expect(darkRule).toContain('--color-primary: #D8C18B;');
    expect(darkRule).toContain('--product-identity: #cab994;');
    expect(darkRule).toContain('--product-tint: #2f2b21;');
    expect(darkRule).toContain('--product-canvas: #14181D;');
    expect(css).toContain('prefers-reduced-motion: reduce');
  });
});

import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { PRODUCT_FONT_LIST, productStyleSheet } from './productTheme';

const styles = readFileSync(new URL('../../assets/styles.css', import.meta.url), 'utf8');
const themeValue = (name: string) => new RegExp(`${name}:\\s*([^;]+);`).exec(styles)?.[1];
const compact = (list: string) =>
  list
    .split(',')
    .map((family) => family.trim())
    .join(',');

describe('the product font list', () => {
  it('is the body font and the kit sans font alike, so the page resolves one list', () => {
    expect(productStyleSheet('monetization')).toContain(`font-family: ${PRODUCT_FONT_LIST};`);
    expect(compact(themeValue('--font-sans') ?? '')).toBe(PRODUCT_FONT_LIST);
  });
});

import {
  hslTriplet,
  PRODUCT_PALETTES,
  productColorTokens,
  productSurfaceVariables,
  type ProductKey,
} from './palette';

export const PRODUCT_THEME_STYLE_ID = 'orvane-product-theme';
const KIT_PREFIX = '--heroui';
export const PRODUCT_FONT_LIST =
  "'SF Pro Text',-apple-system,BlinkMacSystemFont,'PingFang SC','Microsoft YaHei',sans-serif";

function colorRule(selector: string, product: ProductKey, dark: boolean): string {
  const lines = [`color-scheme: ${dark ? 'dark' : 'light'};`];
  for (const [token, hex] of Object.entries(productColorTokens(product, dark))) {
    lines.push(`--color-${token}: ${hex};`, `${KIT_PREFIX}-${token}: ${hslTriplet(hex)};`);
  }
  for (const [name, value] of Object.entries(productSurfaceVariables(product, dark)))
    lines.push(`${name}: ${value};`);
  return `${selector} {\n  ${lines.join('\n  ')}\n}`;
}

export function productStyleSheet(product: ProductKey): string {
  const root = `html[data-orvane-theme="${product}"]`;
  return [
    colorRule(`${root}:not(.dark)`, product, false),
    colorRule(`${root}.dark`, product, true),
    `${root} body { background: var(--product-canvas); color: var(--product-ink); font-family: ${PRODUCT_FONT_LIST}; }`,
    `${root} :focus-visible { outline: 2px solid var(--product-action); outline-offset: 3px; }`,
    `${root} .login-bg { background-color: #14181D; background-image: radial-gradient(circle at 20% 20%, var(--product-identity), transparent 70%), radial-gradient(circle at 80% 80%, var(--product-action), transparent 70%); }`,
    // The sign-in screen is dark in both themes: its focus ring takes the bright accent to stand out.
    `${root} .login-bg :focus-visible { outline-color: ${PRODUCT_PALETTES[product].bright}; }`,
    `${root} .login-orb { opacity: 0.14; animation: none; }`,
    `${root} [data-testid="login-submit"], ${root} .btn-gradient { background: var(--product-action); color: #FFFFFF; }`,
    `${root} .logo-glow { box-shadow: 0 6px 24px -8px var(--product-identity); }`,
    `${root} [data-slot="table"] { font-variant-numeric: tabular-nums; }`,
    `${root} [data-slot="card"] { border: 1px solid var(--product-border); }`,
    `@media (prefers-reduced-motion: reduce) { ${root} *, ${root} *::before, ${root} *::after { animation-duration: 0.01ms !important; transition-duration: 0.01ms !important; } }`,
  ].join('\n');
}

/** Writes the product's colour tokens for both themes into one style element; safe to call again. */
export function applyProductTheme(product: ProductKey, doc: Document = document): void {
  doc.documentElement.setAttribute('data-orvane-theme', product);
  let style = doc.getElementById(PRODUCT_THEME_STYLE_ID);
  if (!style) {
    style = doc.createElement('style');
    style.id = PRODUCT_THEME_STYLE_ID;
    doc.head.append(style);
  }
  style.textContent = productStyleSheet(product);
}

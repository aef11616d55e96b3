export interface ProductPalette {
  name: string;
  identity: string;
  action: string;
  bright: string;
  tint: string;
}

export const PRODUCT_PALETTES = {
  monetization: {
    name: 'Monetization',
    identity: '#9A7831',
    action: '#75602F',
    bright: '#D8C18B',
    tint: '#F5F1E6',
  },
} as const satisfies Record<string, ProductPalette>;

export type ProductKey = keyof typeof PRODUCT_PALETTES;

const WHITE = '#FFFFFF';
const INK_DARK = '#14181D';

function channels(hex: string): [number, number, number] {
  const value = hex.replace('#', '');
  return [0, 2, 4].map((i) => parseInt(value.slice(i, i + 2), 16)) as [number, number, number];
}

/** Each channel round(a·(1−w) + b·w), written as lower-case hex. */
export function mixColor(a: string, b: string, weight: number): string {
  const from = channels(a);
  const to = channels(b);
  return `#${from
    .map((c, i) => Math.round(c * (1 - weight) + to[i]! * weight))
    .map((c) => c.toString(16).padStart(2, '0'))
    .join('')}`;
}

/** "H S% L%" with two decimals each, the form the component kit's colour variables take. */
export function hslTriplet(hex: string): string {
  const [r, g, b] = channels(hex).map((c) => c / 255) as [number, number, number];
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const l = (max + min) / 2;
  let h = 0;
  let s = 0;
  if (max !== min) {
    const d = max - min;
    s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
    if (max === r) h = (g - b) / d + (g < b ? 6 : 0);
    else if (max === g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h *= 60;
  }
  return `${h.toFixed(2)} ${(s * 100).toFixed(2)}% ${(l * 100).toFixed(2)}%`;
}

const STEPS = [50, 100, 200, 300, 400, 500, 600, 700, 800, 900] as const;
const LIGHT_WEIGHTS = [0.94, 0.87, 0.73, 0.55, 0.29, 0.12, 0, 0.14, 0.29, 0.45];
const DARK_WEIGHTS = [0.9, 0.82, 0.68, 0.49, 0.25, 0, 0.12, 0.28, 0.45, 0.64];

const DEFAULT_LIGHT = [
  '#F8F9FA',
  '#EEF1F3',
  '#DDE3E8',
  '#BAC5CE',
  '#7B8996',
  '#5E6C79',
  '#44515E',
  '#303C47',
  '#242C35',
  '#14181D',
];
const DEFAULT_DARK = [
  '#1C2127',
  '#252D35',
  '#35404A',
  '#465461',
  '#748391',
  '#A3AFBA',
  '#CAD2DA',
  '#E7EBEF',
  '#F0F3F5',
  '#FFFFFF',
];

const SEMANTIC = ['primary', 'secondary', 'success', 'warning', 'danger'] as const;

function shades(color: string, dark: boolean): string[] {
  return STEPS.map((_, i) => {
    // Light: steps up to 500 lighten towards white and 600 is the colour itself; dark mirrors it around 500.
    const towardsWhite = dark ? i > 5 : i < 6;
    return mixColor(color, towardsWhite ? WHITE : INK_DARK, (dark ? DARK_WEIGHTS : LIGHT_WEIGHTS)[i]!);
  });
}

export type ColorTokens = Record<string, string>;

export function productColorTokens(product: ProductKey, dark: boolean): ColorTokens {
  const palette = PRODUCT_PALETTES[product];
  const base = dark
    ? {
        background: '#14181D',
        foreground: '#E7EBEF',
        content1: '#1C2127',
        content2: '#222930',
        content3: '#2C343D',
        content4: '#3A4550',
        divider: '#3A4550',
        focus: palette.bright,
        primary: palette.bright,
        secondary: '#B5C4D5',
        success: '#89C9AE',
        warning: '#E0BD78',
        danger: '#F0A5A5',
      }
    : {
        background: '#F3F4F5',
        foreground: '#242C35',
        content1: '#FFFFFF',
        content2: '#F8F9FA',
        content3: '#ECEFF1',
        content4: '#DBE0E4',
        divider: '#DBE0E4',
        focus: palette.action,
        primary: palette.action,
        secondary: '#536C85',
        success: '#287353',
        warning: '#895E19',
        danger: '#B13E46',
      };
  const tokens: ColorTokens = { ...base };
  for (const name of SEMANTIC) {
    tokens[`${name}-foreground`] = dark ? INK_DARK : WHITE;
    shades(base[name], dark).forEach((shade, i) => {
      tokens[`${name}-${STEPS[i]}`] = shade;
    });
  }
  (dark ? DEFAULT_DARK : DEFAULT_LIGHT).forEach((shade, i) => {
    tokens[`default-${STEPS[i]}`] = shade;
  });
  tokens.default = tokens['default-100']!;
  tokens['default-foreground'] = base.foreground;
  return tokens;
}

/** The product's own variables beside the colour tokens. */
export function productSurfaceVariables(product: ProductKey, dark: boolean): Record<string, string> {
  const palette = PRODUCT_PALETTES[product];
  const tokens = productColorTokens(product, dark);
  return {
    '--product-identity': dark ? mixColor(palette.identity, WHITE, 0.48) : palette.identity,
    '--product-tint': dark ? mixColor(palette.identity, INK_DARK, 0.8) : palette.tint,
    '--product-action': tokens.primary!,
    '--product-ink': tokens.foreground!,
    '--product-canvas': tokens.background!,
    '--product-surface': tokens.content1!,
    '--product-border': tokens.divider!,
  };
}

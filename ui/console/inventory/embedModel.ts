// The embed wizard and the headless SDK's origin allow-list. Every value that lands in a snippet is
// escaped for the place it lands (an HTML attribute or a JS string), so no typed text can end the
// string it sits in, whatever the theme sanitiser let through.

export type EmbedMode = 'ad-embed' | 'headless' | 'platform-app';

export interface EmbedModeRow {
  mode: EmbedMode;
  label: string;
  fits: string;
  note: string;
}

export const EMBED_MODES: readonly EmbedModeRow[] = [
  {
    mode: 'ad-embed',
    label: '广告位嵌入',
    fits: '任意站 · 零开发',
    note: 'script + 占位块,主题令牌统一容器观感,创意隔离',
  },
  { mode: 'headless', label: 'headless SDK', fits: 'headless 前端团队', note: 'UI 自渲染;需先配来源白名单' },
  {
    mode: 'platform-app',
    label: '平台 App',
    fits: 'Shopify / Shoplazza',
    note: '应用市场一键安装,主题编辑器拖广告位块',
  },
];

export const THEME_KEYS = ['bg', 'fg', 'accent', 'radius', 'font'] as const;
export type ThemeKey = (typeof THEME_KEYS)[number];
export type EmbedTheme = Partial<Record<ThemeKey, string>>;

const THEME_VALUE = /^[\p{L}\p{N} #,.%()'\u2019-]{1,120}$/u;
const CSS_URL = /url\s*\(/i;

/** Keeps the theme values that are plain colour, size or font words; drops the rest. */
export function sanitizeTheme(input: Readonly<Record<string, unknown>>): EmbedTheme {
  const theme: EmbedTheme = {};
  for (const key of THEME_KEYS) {
    const value = input[key];
    if (typeof value !== 'string') continue;
    const trimmed = value.trim();
    if (trimmed !== '' && THEME_VALUE.test(trimmed) && !CSS_URL.test(trimmed)) theme[key] = trimmed;
  }
  return theme;
}

export const SAMPLE_HOST_ROOT = 'https://ads.example.com';
export const SNIPPET_HEIGHT = 250;

export interface SnippetInput {
  hostRoot?: string;
  enterpriseId?: string;
  placementId?: string;
  appKey?: string;
  height?: number;
  theme?: EmbedTheme;
}

/** Text for an HTML attribute value in the given quotes: only "&" and that quote can end it early. */
export function htmlAttribute(value: string, quote: '"' | "'" = '"'): string {
  const escaped = value.replace(/&/g, '&amp;');
  return quote === '"' ? escaped.replace(/"/g, '&quot;') : escaped.replace(/'/g, '&#39;');
}

/** A single-quoted JS string literal holding exactly the value, safe inside an inline script too. */
export function jsString(value: string): string {
  const escaped = value.replace(/[\\'"\n\r\u2028\u2029<>`$]/g, (char) => {
    switch (char) {
      case '\\':
        return '\\\\';
      case "'":
        return "\\'";
      case '\n':
        return '\\n';
      case '\r':
        return '\\r';
      default:
        return `\\u${char.charCodeAt(0).toString(16).padStart(4, '0')}`;
    }
  });
  return `'${escaped}'`;
}

function orPlaceholder(value: string | undefined, placeholder: string): string {
  const trimmed = value?.trim() ?? '';
  return trimmed === '' ? placeholder : trimmed;
}

function snippetValues(input: SnippetInput) {
  const root = (input.hostRoot ?? '').trim() || SAMPLE_HOST_ROOT;
  return {
    root: root.replace(/\/+$/, ''),
    enterpriseId: orPlaceholder(input.enterpriseId, '<ENTERPRISE_ID>'),
    placementId: orPlaceholder(input.placementId, '<PLACEMENT_ID>'),
    appKey: orPlaceholder(input.appKey, '<APP_KEY>'),
    height: input.height ?? SNIPPET_HEIGHT,
    theme: sanitizeTheme(input.theme ?? {}),
  };
}

/**
 * Where a snippet points and whose ads it asks for: the API server this console is configured for
 * (without its `/api/v1`), and the organisation that owns the app, else the one selected in the console.
 * A site that pastes it must reach the real server for the real organisation, never a developer's
 * localhost or a placeholder.
 */
export function snippetSource(
  apiBase: string,
  appEnterpriseId: unknown,
  selectedOrgId: string | null | undefined,
): { hostRoot: string; enterpriseId: string | undefined } {
  const owner = typeof appEnterpriseId === 'string' ? appEnterpriseId.trim() : '';
  return {
    hostRoot: apiBase
      .trim()
      .replace(/\/+$/, '')
      .replace(/\/api\/v1$/, ''),
    enterpriseId: owner || selectedOrgId?.trim() || undefined,
  };
}

export function adEmbedSnippet(input: SnippetInput): string[] {
  const v = snippetValues(input);
  const attributes = [
    `data-orvane-ad-slot="${htmlAttribute(v.placementId)}"`,
    `data-orvane-enterprise="${htmlAttribute(v.enterpriseId)}"`,
    `data-orvane-height="${htmlAttribute(String(v.height))}"`,
  ];
  if (Object.keys(v.theme).length > 0) {
    attributes.push(`data-orvane-theme='${htmlAttribute(JSON.stringify(v.theme), "'")}'`);
  }
  return [
    `<script src="${htmlAttribute(`${v.root}/api/v1/monetization/embed.js`)}" async></script>`,
    `<div ${attributes.join(' ')}></div>`,
  ];
}

export function headlessSnippet(input: SnippetInput): string[] {
  const v = snippetValues(input);
  return [
    "import { createOrvaneClient } from '@orvane/embed-sdk';",
    'const orvane = createOrvaneClient({',
    `  apiBase: ${jsString(`${v.root}/api/v1`)},`,
    `  appKey: ${jsString(v.appKey)},`,
    '});',
    "await orvane.ads.mount(document.getElementById('ad'), {",
    `  enterpriseId: ${jsString(v.enterpriseId)}, placementId: ${jsString(v.placementId)} });`,
  ];
}

export interface WizardFields {
  placementId: string;
  background: string;
  radius: string;
}

/** The wizard's choice and fields, kept by the page so a reload of its panel keeps them. */
export interface WizardState extends WizardFields {
  mode: EmbedMode;
}

export const EMPTY_WIZARD: WizardState = { mode: 'ad-embed', placementId: '', background: '', radius: '' };

/** What the wizard's fields make: only bg and radius are offered. */
export function wizardTheme(fields: WizardFields): EmbedTheme {
  return sanitizeTheme({ bg: fields.background, radius: fields.radius });
}

export function previewStyle(theme: EmbedTheme): { background: string; borderRadius: string } {
  return { background: theme.bg ?? '#f1f5f9', borderRadius: theme.radius ?? '4px' };
}

export const SAMPLE_SHOP_ORIGIN = 'https://your-shop.myshopify.com';
export const ORIGIN_INVALID = `请输入合法来源,如 ${SAMPLE_SHOP_ORIGIN}`;

/** Scheme and lower-case host (with its port) of an http(s) address; null for anything else. */
export function originOf(text: string): string | null {
  let url: URL;
  try {
    url = new URL(text.trim());
  } catch {
    return null;
  }
  if ((url.protocol !== 'http:' && url.protocol !== 'https:') || url.host === '') return null;
  return `${url.protocol}//${url.host.toLowerCase()}`;
}

export type OriginAdd = { list: string[]; error: string };

/** Adds a typed origin: blank adds nothing, a repeat is not added again, a bad entry is refused. */
export function addOrigin(list: readonly string[], text: string): OriginAdd {
  if (text.trim() === '') return { list: [...list], error: '' };
  const origin = originOf(text);
  if (origin === null) return { list: [...list], error: ORIGIN_INVALID };
  return { list: list.includes(origin) ? [...list] : [...list, origin], error: '' };
}

export function sameOrigins(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((origin, index) => origin === b[index]);
}

import { describe, expect, it } from 'vitest';
import {
  EMBED_MODES,
  ORIGIN_INVALID,
  snippetSource,
  addOrigin,
  adEmbedSnippet,
  headlessSnippet,
  jsString,
  originOf,
  previewStyle,
  sameOrigins,
  sanitizeTheme,
  wizardTheme,
} from './embedModel';

const HOSTILE = [
  `"><script>alert(1)</script>`,
  `' onmouseover='alert(1)`,
  `'); fetch('//evil'); ('`,
  `\\'; alert(1); //`,
  `</script><script>alert(1)</script>`,
  `a\nb\u2028c`,
  `&quot;&#39;`,
  '${alert(1)}`',
];

describe('embed modes', () => {
  it('offers the three modes in order', () => {
    expect(EMBED_MODES.map((row) => [row.mode, row.label, row.fits])).toEqual([
      ['ad-embed', '广告位嵌入', '任意站 · 零开发'],
      ['headless', 'headless SDK', 'headless 前端团队'],
      ['platform-app', '平台 App', 'Shopify / Shoplazza'],
    ]);
  });
});

describe('theme sanitiser', () => {
  it.each<[Record<string, unknown>, Record<string, string>]>([
    [
      { bg: ' #0b1220 ', radius: '12px' },
      { bg: '#0b1220', radius: '12px' },
    ],
    [
      { fg: 'rgba(0, 0, 0, 0.5)', font: "'Noto Sans', sans-serif" },
      { fg: 'rgba(0, 0, 0, 0.5)', font: "'Noto Sans', sans-serif" },
    ],
    [{ font: '微软雅黑' }, { font: '微软雅黑' }],
    [{ accent: 'hsl(210, 50%, 40%)' }, { accent: 'hsl(210, 50%, 40%)' }],
    [{ bg: 'url(https://evil)' }, {}],
    [{ bg: 'URL (x)' }, {}],
    [{ bg: 'red; background: blue' }, {}],
    [{ bg: '<b>' }, {}],
    [{ bg: '"x"' }, {}],
    [{ bg: '   ' }, {}],
    [{ bg: 'a'.repeat(121) }, {}],
    [{ bg: 'a'.repeat(120) }, { bg: 'a'.repeat(120) }],
    [{ bg: 5, other: 'red' }, {}],
  ])('%j → %j', (input, theme) => expect(sanitizeTheme(input)).toEqual(theme));

  it('the wizard fills only bg and radius', () => {
    expect(wizardTheme({ placementId: 'p', background: '#fff', radius: 'url(x)' })).toEqual({ bg: '#fff' });
    expect(previewStyle({})).toEqual({ background: '#f1f5f9', borderRadius: '4px' });
    expect(previewStyle({ bg: '#000', radius: '12px' })).toEqual({
      background: '#000',
      borderRadius: '12px',
    });
  });
});

const LOCAL_ROOT = 'http://localhost:4200';

describe('where a snippet points', () => {
  it.each<[string, string, unknown, string | null, { hostRoot: string; enterpriseId: string | undefined }]>([
    [
      'the configured server and the app owner',
      'https://api.orvane.example/api/v1',
      'ent_lumen',
      'ent_orvane',
      { hostRoot: 'https://api.orvane.example', enterpriseId: 'ent_lumen' },
    ],
    [
      'a server under a path prefix',
      'https://gw.example/ads/api/v1/',
      ' ent_lumen ',
      null,
      { hostRoot: 'https://gw.example/ads', enterpriseId: 'ent_lumen' },
    ],
    [
      'no owner on the app: the selected organisation',
      'http://localhost:4200/api/v1',
      undefined,
      'ent_pixel',
      { hostRoot: 'http://localhost:4200', enterpriseId: 'ent_pixel' },
    ],
    [
      'a blank owner: the selected organisation',
      'http://localhost:4200/api/v1',
      '  ',
      ' ent_pixel ',
      { hostRoot: 'http://localhost:4200', enterpriseId: 'ent_pixel' },
    ],
    [
      'neither: left to the placeholder',
      'http://localhost:4200/api/v1',
      42,
      null,
      { hostRoot: 'http://localhost:4200', enterpriseId: undefined },
    ],
  ])('%s', (_case, base, owner, selected, source) => {
    expect(snippetSource(base, owner, selected)).toEqual(source);
  });

  it('carries the configured server and organisation into both snippets, never a placeholder', () => {
    const source = snippetSource('https://api.orvane.example/api/v1', 'ent_lumen', null);
    const lines = [...adEmbedSnippet(source), ...headlessSnippet({ ...source, appKey: 'ak_1' })].join('\n');
    expect(lines).toContain('https://api.orvane.example/api/v1/monetization/embed.js');
    expect(lines).toContain("apiBase: 'https://api.orvane.example/api/v1'");
    expect(lines).toContain('data-orvane-enterprise="ent_lumen"');
    expect(lines).toContain("enterpriseId: 'ent_lumen'");
    expect(lines).not.toMatch(/ENTERPRISE_ID|localhost/);
  });

  it.each(HOSTILE)('a hostile organisation %j stays one attribute and one string', (value) => {
    const source = snippetSource('https://api.orvane.example/api/v1', value, null);
    const div = parseDiv(adEmbedSnippet(source)[1]);
    expect(div.getAttribute('data-orvane-enterprise')).toBe(value.trim());
    expect(div.getAttributeNames()).toHaveLength(3);
    const mount = new Function(
      `return {${(headlessSnippet(source)[6] ?? '').replace(/ }\);$/, '')}};`,
    )() as Record<string, string>;
    expect(mount.enterpriseId).toBe(value.trim());
  });
});

function parseDiv(line: string | undefined): HTMLElement {
  const doc = new DOMParser().parseFromString(`<body>${line ?? ''}</body>`, 'text/html');
  expect(doc.body.children).toHaveLength(1);
  expect(doc.querySelectorAll('script')).toHaveLength(0);
  return doc.body.firstElementChild as HTMLElement;
}

describe('ad-embed snippet', () => {
  it('uses placeholders and no theme attribute when nothing is given', () => {
    expect(adEmbedSnippet({ hostRoot: LOCAL_ROOT })).toEqual([
      '<script src="http://localhost:4200/api/v1/monetization/embed.js" async></script>',
      '<div data-orvane-ad-slot="<PLACEMENT_ID>" data-orvane-enterprise="<ENTERPRISE_ID>" data-orvane-height="250"></div>',
    ]);
  });

  it('strips trailing slashes, falls back to the sample host and carries the theme as JSON', () => {
    expect(
      adEmbedSnippet({ hostRoot: 'https://ads.test//', placementId: ' p1 ', theme: { bg: '#000' } }),
    ).toEqual([
      '<script src="https://ads.test/api/v1/monetization/embed.js" async></script>',
      `<div data-orvane-ad-slot="p1" data-orvane-enterprise="<ENTERPRISE_ID>" data-orvane-height="250" data-orvane-theme='{"bg":"#000"}'></div>`,
    ]);
    expect(adEmbedSnippet({})[0]).toContain('https://ads.example.com/api/v1/monetization/embed.js');
  });

  it('drops a url( theme value, leaving no theme attribute', () => {
    expect(adEmbedSnippet({ theme: { bg: 'Url(evil)' } })[1]).not.toContain('data-orvane-theme');
  });

  it.each(HOSTILE)('keeps the hostile value %j inside its attribute', (value) => {
    const div = parseDiv(adEmbedSnippet({ placementId: value, enterpriseId: value })[1]);
    expect(div.tagName).toBe('DIV');
    expect(div.getAttribute('data-orvane-ad-slot')).toBe(value.trim());
    expect(div.getAttribute('data-orvane-enterprise')).toBe(value.trim());
    expect(div.getAttributeNames()).toEqual([
      'data-orvane-ad-slot',
      'data-orvane-enterprise',
      'data-orvane-height',
    ]);
  });

  it('keeps a theme apostrophe inside the single-quoted theme attribute', () => {
    const theme = { font: "'Brand', it’s" };
    const div = parseDiv(adEmbedSnippet({ theme })[1]);
    expect(JSON.parse(div.getAttribute('data-orvane-theme') ?? '')).toEqual(theme);
  });
});

describe('headless snippet', () => {
  it('has seven lines with the SDK import, the client and the mount', () => {
    const lines = headlessSnippet({ hostRoot: LOCAL_ROOT, appKey: 'ak_1' });
    expect(lines).toEqual([
      "import { createOrvaneClient } from '@orvane/embed-sdk';",
      'const orvane = createOrvaneClient({',
      "  apiBase: 'http://localhost:4200/api/v1',",
      "  appKey: 'ak_1',",
      '});',
      "await orvane.ads.mount(document.getElementById('ad'), {",
      "  enterpriseId: '\\u003cENTERPRISE_ID\\u003e', placementId: '\\u003cPLACEMENT_ID\\u003e' });",
    ]);
  });

  it.each(HOSTILE)('a JS string of %j holds exactly that value', (value) => {
    const literal = jsString(value);
    expect(new Function(`return ${literal};`)()).toBe(value);
    expect(literal).not.toMatch(/<\/script/i);
  });

  it.each(HOSTILE)('the hostile app key %j cannot add code to the snippet', (value) => {
    const lines = headlessSnippet({ appKey: value, placementId: value, enterpriseId: value });
    expect(lines).toHaveLength(7);
    // Evaluating the client options must give back the values and run nothing else.
    const options = new Function(`return {${lines[2]}${lines[3]}};`)();
    expect(options).toEqual({ apiBase: 'https://ads.example.com/api/v1', appKey: value.trim() });
    const mount = new Function(`return {${(lines[6] ?? '').replace(/ }\);$/, '')}};`)();
    expect(mount).toEqual({ enterpriseId: value.trim(), placementId: value.trim() });
  });
});

describe('origin allow-list', () => {
  it.each([
    ['https://Shop.Example.COM/collections/all?x=1#top', 'https://shop.example.com'],
    ['http://localhost:5114/', 'http://localhost:5114'],
    ['https://a.example:443/', 'https://a.example'],
    [' https://a.example ', 'https://a.example'],
    ['https://user:pw@a.example/x', 'https://a.example'],
    ['ftp://a.example', null],
    ['javascript:alert(1)', null],
    ['a.example', null],
    ['https://', null],
  ])('%j → %j', (text, origin) => expect(originOf(text)).toBe(origin));

  it.each<[string, string[], string, string[], string]>([
    [
      'adds a new origin',
      ['https://a.example'],
      'https://B.example/p',
      ['https://a.example', 'https://b.example'],
      '',
    ],
    ['does not add a repeat', ['https://a.example'], 'HTTPS://A.EXAMPLE/other', ['https://a.example'], ''],
    ['adds nothing for a blank field', ['https://a.example'], '   ', ['https://a.example'], ''],
    ['refuses ftp', [], 'ftp://a.example', [], ORIGIN_INVALID],
  ])('%s', (_case, list, text, next, error) => {
    expect(addOrigin(list, text)).toEqual({ list: next, error });
  });

  it('says when the edited list differs from the saved one', () => {
    expect(sameOrigins(['a', 'b'], ['a', 'b'])).toBe(true);
    expect(sameOrigins(['a', 'b'], ['b', 'a'])).toBe(false);
    expect(sameOrigins([], ['a'])).toBe(false);
  });

  it('names a sample https shop origin in the refusal', () => {
    expect(ORIGIN_INVALID).toMatch(/^请输入合法来源,如 https:\/\//);
  });
});

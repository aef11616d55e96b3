// The entry document's first frame, end to end in a DOM: the sign-in markup rendered as the build renders
// it, put into the real entry document, and its script run under each start condition.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import {
  applyDeferredStyle,
  DEFERRED_STYLE_ID,
  entryLoaderScript,
  FIRST_FRAME_ID,
  FIRST_FRAME_TEMPLATE_ID,
  FIRST_FRAME_WAIT,
  firstFrameScript,
} from '../app/firstFrame';
import { STORAGE_KEYS } from '../app/storage';
import {
  deferStyleSheet,
  FIRST_FRAME_LANGUAGE,
  localeResources,
  scriptsAfterFirstPaint,
  withFirstFrame,
} from './firstFramePlugin';
import { signInFirstFrame } from './signInFirstFrame';

const assets = join(import.meta.dirname, '../assets');
const entryDocument = readFileSync(join(assets, 'index.html'), 'utf8');

let built = '';
let frameMarkup = '';
beforeAll(() => {
  const { markup, style } = signInFirstFrame(
    FIRST_FRAME_LANGUAGE,
    localeResources(assets, FIRST_FRAME_LANGUAGE),
  );
  built = withFirstFrame(entryDocument, markup, style, FIRST_FRAME_LANGUAGE);
  frameMarkup = markup;
});

type Start = {
  facts?: Record<string, unknown> | null;
  path?: string;
  session?: Record<string, string>;
  local?: Record<string, string>;
};

/** Loads the built document's body and runs its first-frame script as the parser would. */
function start({
  facts = { sharedSession: false },
  path = '/index.html',
  session = {},
  local = {},
}: Start = {}) {
  window.history.replaceState(null, '', path);
  for (const [key, value] of Object.entries(session)) sessionStorage.setItem(key, value);
  for (const [key, value] of Object.entries(local)) localStorage.setItem(key, value);
  (window as unknown as Record<string, unknown>).__ORVANE_HOST__ =
    facts === null ? undefined : { startFacts: facts };
  const sheet = document.createElement('link');
  Object.assign(sheet, { id: DEFERRED_STYLE_ID, rel: 'stylesheet', media: 'print' });
  document.head.append(sheet);
  const body = new DOMParser().parseFromString(built, 'text/html').body;
  document.body.innerHTML = body.innerHTML;
  const script = [...document.body.querySelectorAll('script:not([type])')].at(-1)!.textContent!;
  new Function(script)();
  return document.getElementById(FIRST_FRAME_ID);
}

const deferredSheet = () => document.getElementById(DEFERRED_STYLE_ID) as HTMLLinkElement;

afterEach(() => {
  deferredSheet()?.remove();
  document.body.innerHTML = '';
  sessionStorage.clear();
  localStorage.clear();
  delete (window as unknown as Record<string, unknown>).__ORVANE_HOST__;
});

describe('the first frame', () => {
  it('is the sign-in form, a picture nobody can type into or find by its names', () => {
    const frame = start();
    expect(frame).not.toBeNull();
    expect(frame!.hasAttribute('inert')).toBe(true);
    expect(frame!.getAttribute('aria-hidden')).toBe('true');
    expect(frame!.querySelectorAll('input')).toHaveLength(3);
    expect(frame!.textContent).toContain('登录');
    expect(frame!.querySelector('[name],[id],[data-testid],[for]')).toBeNull();
    expect(document.querySelector('[data-testid="login-submit"]')).toBeNull();
    // Styled by itself: the sign-in view's own rules travel with it.
    expect(frame!.querySelector('style')?.textContent).toContain('.orvane-auth-input');
    expect(sessionStorage.getItem(STORAGE_KEYS.documentSeen)).toBe('1');
    // Painted without waiting for the whole sheet.
    expect(deferredSheet().media).toBe('print');
  });

  it.each<[string, Start]>([
    ['outside the desktop host', { facts: null }],
    ['with a sign-in in the shared file', { facts: { sharedSession: true } }],
    ['when the host did not say', { facts: {} }],
    ['on a later document of the window', { session: { [STORAGE_KEYS.documentSeen]: '1' } }],
    ['with a token record', { session: { [STORAGE_KEYS.tokens]: '{}' } }],
    ['with a remembered company', { local: { [STORAGE_KEYS.loginHistory]: '[]' } }],
    ['in another language', { local: { [STORAGE_KEYS.language]: 'en-US' } }],
    ['on another path', { path: '/sso/result' }],
  ])('is not shown %s, and the whole style sheet holds up the first paint instead', (_, conditions) => {
    expect(start(conditions)).toBeNull();
    expect(deferredSheet().media).toBe('all');
  });

  it('stays over waiting screens and goes as soon as the root holds anything else', async () => {
    const frame = start({ local: { [STORAGE_KEYS.language]: FIRST_FRAME_LANGUAGE } });
    expect(frame).not.toBeNull();
    const root = document.getElementById('root')!;
    const waiting = document.createElement('div');
    waiting.setAttribute(FIRST_FRAME_WAIT, '');
    root.append(waiting);
    await Promise.resolve();
    expect(document.getElementById(FIRST_FRAME_ID)).not.toBeNull();
    root.replaceChildren(document.createElement('main'));
    await Promise.resolve();
    expect(document.getElementById(FIRST_FRAME_ID)).toBeNull();
  });

  it('never leaves a half-made frame behind when storage refuses', () => {
    const script = firstFrameScript(FIRST_FRAME_LANGUAGE);
    const broken = new Function('sessionStorage', script);
    document.head.append(
      Object.assign(document.createElement('link'), { id: DEFERRED_STYLE_ID, media: 'print' }),
    );
    expect(() =>
      broken({
        getItem: () => {
          throw new Error('denied');
        },
      }),
    ).not.toThrow();
    expect(document.getElementById(FIRST_FRAME_ID)).toBeNull();
    expect(deferredSheet().media).toBe('all');
  });

  it('needs the empty root of the entry document', () => {
    expect(() => withFirstFrame('<html><body><main></main></body></html>', '', '', 'zh-CN')).toThrow(/root/);
    expect(built.indexOf(`<template id="${FIRST_FRAME_TEMPLATE_ID}">`)).toBeGreaterThan(
      built.indexOf('<div id="root"></div>'),
    );
  });

  it('is painted before the scripts are run: style sheet first, entry script started last by the loader', () => {
    const fromVite = [
      '<html><head><meta charset="UTF-8" />',
      '    <script type="module" crossorigin src="/assets/index-a.js"></script>',
      '    <link rel="stylesheet" crossorigin href="/assets/index-b.css">',
      '  </head>',
      '  <body><div id="root"></div><script>first()</script></body></html>',
    ].join('\n');
    const ordered = scriptsAfterFirstPaint(fromVite);
    const at = (text: string) => ordered.indexOf(text);
    expect(at('index-b.css')).toBeGreaterThan(-1);
    expect(at('index-b.css')).toBeLessThan(at('</head>'));
    expect(ordered).not.toMatch(/<script type="module"/);
    expect(at(entryLoaderScript('/assets/index-a.js'))).toBeGreaterThan(at('first()'));
    expect(ordered.match(/index-a\.js/g)).toHaveLength(1);
    expect(() => scriptsAfterFirstPaint('<html><body></body></html>')).toThrow(/style sheet/);
  });

  it.each([
    ['shows', true, 0],
    ['does not show', false, 1],
  ])('starts the entry module after the first paint when the frame %s', (_, frameShown, atOnce) => {
    document.body.innerHTML = frameShown ? `<div id="${FIRST_FRAME_ID}"></div>` : '';
    const frames: FrameRequestCallback[] = [];
    const timers: (() => void)[] = [];
    const entries = () => document.querySelectorAll('script[type="module"][src="/assets/index-a.js"]').length;
    new Function('requestAnimationFrame', 'setTimeout', entryLoaderScript('/assets/index-a.js'))(
      (callback: FrameRequestCallback) => frames.push(callback),
      (callback: () => void) => timers.push(callback),
    );
    expect(entries()).toBe(atOnce);
    frames.forEach((callback) => callback(0));
    expect(entries()).toBe(atOnce);
    timers.forEach((callback) => callback());
    expect(entries()).toBe(1);
  });
});

describe('the style sheet behind the first frame', () => {
  const SHEET =
    '@layer utilities { .login-bg { color: gold } .orvane-auth-input { color: red } .report-table { color: blue } }';
  const fromVite =
    '<head><link rel="stylesheet" crossorigin href="/assets/index-c.css">\n</head><body></body>';

  it("carries the frame's rules inline and loads the whole sheet without holding up the first paint", () => {
    const read: string[] = [];
    const html = deferStyleSheet(fromVite, frameMarkup, (path) => (read.push(path), SHEET));
    expect(read).toEqual(['/assets/index-c.css']);
    const inline = /<style>([\s\S]*)<\/style>/.exec(html)![1];
    expect(inline).toContain('.login-bg');
    expect(inline).toContain('.orvane-auth-input');
    expect(inline).not.toContain('.report-table');
    expect(html).toContain(
      `<link rel="stylesheet" crossorigin href="/assets/index-c.css" media="print" id="${DEFERRED_STYLE_ID}">`,
    );
    expect(html.indexOf('<style>')).toBeLessThan(html.indexOf('media="print"'));
    expect(() => deferStyleSheet('<head></head>', frameMarkup, () => SHEET)).toThrow(/style sheet/);
    // A rule's text cannot end the inline style element early (built at run time: the test's own transform
    // escapes the text in a literal).
    const closing = ['<', '/style>'].join('');
    const escaped = deferStyleSheet(fromVite, frameMarkup, () => `.login-bg { content: "${closing}" }`);
    expect(escaped.match(/<\/style>/g)).toHaveLength(1);
    expect(escaped).toContain('.login-bg');
  });

  function deferredLink(loaded: boolean): HTMLLinkElement {
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.media = 'print';
    link.id = DEFERRED_STYLE_ID;
    if (loaded) Object.defineProperty(link, 'sheet', { value: {} });
    document.head.append(link);
    return link;
  }

  afterEach(() => document.getElementById(DEFERRED_STYLE_ID)?.remove());

  it.each([
    ['loaded already', true, null],
    ['loading, then loaded', false, 'load'],
    ['loading, then failed (applied all the same, as a blocking sheet was)', false, 'error'],
  ])('is turned on before React draws when %s', async (_, loaded, event) => {
    const link = deferredLink(loaded);
    let applied = false;
    const done = applyDeferredStyle().then(() => (applied = true));
    await Promise.resolve();
    expect(applied).toBe(loaded);
    if (event) link.dispatchEvent(new Event(event));
    await done;
    expect(link.media).toBe('all');
  });

  it('lets React draw at once where the sheet is not deferred (the development server)', async () => {
    await expect(applyDeferredStyle()).resolves.toBeUndefined();
  });
});

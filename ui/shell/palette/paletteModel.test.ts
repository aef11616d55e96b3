import { describe, expect, it } from 'vitest';
import { PALETTE_PAGES } from '../../root/palettePages';
import {
  paletteEntries,
  rankPalette,
  readRecent,
  withRecent,
  type PaletteAccess,
  type RecentObject,
} from './paletteModel';

const PLATFORM_SCOPES = [
  'platform:monetization:manage',
  'platform:monetization:read',
  'platform:monetization:approve',
  'monetization:alert:read',
  'monetization:alert:configure',
];
const MERCHANT_SCOPES = [
  'monetization:revenue:read',
  'monetization:ad-unit:read',
  'monetization:withdrawal:read',
  'monetization:withdrawal:create',
  'monetization:alert:read',
];
const access = (view: string, scopes: string[]): PaletteAccess => ({
  view,
  hasAnyScope: (...wanted) => wanted.some((s) => scopes.includes(s)),
});

const recent: RecentObject[] = [
  { kind: 'withdrawal', id: 'wd-1', label: 'wd-1 · 1,200.00 USD', path: '/withdrawal' },
  { kind: 'campaign', id: 'cmp-7', label: 'Winter Sale', path: '/campaigns' },
  { kind: 'adUnit', id: 'au-1', label: 'Home banner', path: '//evil.test/x' },
];

const paths = (list: { path: string }[]) => list.map((e) => e.path);

describe('what the palette offers', () => {
  it('offers only what the view opens, recent objects and actions included', () => {
    const merchant = paletteEntries(PALETTE_PAGES, recent, access('merchant', MERCHANT_SCOPES), 'zh-CN');
    expect(paths(merchant)).toContain('/withdrawal?action=request-withdrawal');
    expect(paths(merchant)).toContain('/media-apps');
    // Platform-only pages, the campaign (an advertiser page) and the alert action without the scope to configure.
    for (const hidden of [
      '/networks',
      '/audit-trail',
      '/campaigns',
      '/alerts?action=new-alert-rule',
      '//evil.test/x',
    ])
      expect(paths(merchant)).not.toContain(hidden);

    const platform = paletteEntries(PALETTE_PAGES, recent, access('platform', PLATFORM_SCOPES), 'en-US');
    expect(paths(platform)).toContain('/alerts?action=new-alert-rule');
    expect(paths(platform)).toContain('/audit-trail');
    // The platform holds no request scope: it is offered no request the server would refuse.
    expect(paths(platform)).not.toContain('/withdrawal?action=request-withdrawal');
    expect(platform.find((e) => e.path === '/audit-trail')?.label).toBe('Audit Trail');
  });

  it('offers nothing, not even a remembered object, to a user whose scopes open no page', () => {
    const none = paletteEntries(PALETTE_PAGES, recent, access('merchant', []), 'zh-CN');
    expect(paths(none)).toEqual([]);
  });
});

describe('ranking', () => {
  const entries = paletteEntries(PALETTE_PAGES, recent, access('platform', PLATFORM_SCOPES), 'zh-CN');
  const first = (query: string) => rankPalette(entries, query)[0]?.path;

  it.each([
    ['新建预警', '/alerts?action=new-alert-rule'], // a Chinese label's start
    ['预警', '/alerts'], // the whole label before an action that contains it
    ['new alert', '/alerts?action=new-alert-rule'], // English words of the other language
    ['audit', '/audit-trail'],
    ['trail', '/audit-trail'], // a word start inside a label
    ['AUDIT  TRAIL', '/audit-trail'], // case and spacing
    ['1,200', '/withdrawal'], // a recent object by its label
    ['wd-1', '/withdrawal'], // and by its id
    ['ｒｅｐｏｒｔ', '/report'], // full-width letters fold to their plain forms
  ])('%s → %s', (query, path) => {
    expect(first(query)).toBe(path);
  });

  it('answers nothing for a query nothing matches, and everything for an empty one', () => {
    expect(rankPalette(entries, 'zzzz')).toEqual([]);
    expect(rankPalette(entries, '  ', 100)).toHaveLength(entries.length);
  });
});

describe('recent objects', () => {
  it('keep the newest first, once each, at most eight, and drop what is malformed', () => {
    let list: RecentObject[] = [];
    for (let i = 0; i < 10; i += 1)
      list = withRecent(list, { kind: 'app', id: `a-${i}`, label: `App ${i}`, path: '/media-apps' });
    list = withRecent(list, { kind: 'app', id: 'a-5', label: 'App 5', path: '/media-apps' });
    expect(list.map((r) => r.id)).toEqual(['a-5', 'a-9', 'a-8', 'a-7', 'a-6', 'a-4', 'a-3', 'a-2']);
    expect(
      readRecent([
        { kind: 'app', id: 'x', label: 'X', path: '/media-apps' },
        { kind: 'user', id: 'y' },
        null,
        7,
      ]),
    ).toEqual([{ kind: 'app', id: 'x', label: 'X', path: '/media-apps' }]);
    expect(readRecent('nope')).toEqual([]);
  });
});

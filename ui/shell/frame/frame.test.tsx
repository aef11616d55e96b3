import { act, fireEvent, render, screen } from '@testing-library/react';
import i18next from 'i18next';
import { Network, PanelsTopLeft, Settings, type LucideIcon } from 'lucide-react';
import { I18nextProvider, initReactI18next } from 'react-i18next';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { filterNavByScopes, NAV_GROUPS } from '../../app/access/navigation';
import { activeGroupOf, breadcrumbsOf, flyoutPosition, matchesNavPath, type FrameGroup } from './frameModel';
import { DomTranslator } from '../../app/i18n/DomTranslator';
import { ProductFrame, type AvatarMenuEntry, type FrameNavGroup } from './ProductFrame';

const NAV_ZH: FrameGroup[] = [
  {
    id: 'overview',
    label: '总览',
    items: [
      { path: '/', label: '首页' },
      { path: '/report', label: '报表' },
    ],
  },
  {
    id: 'supply',
    label: '供给变现',
    items: [
      { path: '/networks', label: '广告源库' },
      { path: '/accounts?tab=linked', label: '授权账户' },
    ],
  },
];

describe('matchesNavPath', () => {
  it.each([
    ['/report', '', '/report', true],
    ['/report', '?tab=all', '/report', true],
    ['/report', '?tab=daily', '/report', false],
    ['/report/x', '', '/report', false],
    ['/accounts', '?tab=linked', '/accounts?tab=linked', true],
    ['/accounts', '?tab=other', '/accounts?tab=linked', false],
  ])('%s%s against %s → %s', (path, search, item, expected) => {
    expect(matchesNavPath(path, search, item)).toBe(expected);
  });
});

describe('breadcrumbs and the active group', () => {
  it.each([
    ['/report', '', ['总览', '报表']],
    ['/', '', ['总览', '首页']],
    ['/report', '?tab=daily', ['总览']],
    ['/accounts', '?tab=linked', ['供给变现', '授权账户']],
  ])('%s%s', (path, search, labels) => {
    expect(breadcrumbsOf(NAV_ZH, path, search).map((c) => c.label)).toEqual(labels);
  });

  it('gives one crumb for a single-item home group, and 首页 without groups', () => {
    expect(breadcrumbsOf([{ id: 'g', label: 'G', items: [{ path: '/', label: 'Home' }] }], '/', '')).toEqual([
      { label: 'Home' },
    ]);
    expect(breadcrumbsOf([], '/x', '')).toEqual([{ label: '首页' }]);
  });

  // An advertiser's groups hold no home item: its home page said "投放", the first group's name.
  const ADVERTISER: FrameGroup[] = [
    { id: 'advertiser', label: '投放', items: [{ path: '/campaigns', label: '广告活动' }] },
  ];
  it.each([
    [ADVERTISER, '/', ['首页']],
    [ADVERTISER, '/campaigns', ['投放', '广告活动']],
  ] as const)('%#: at %s the crumbs read %j', (groups, path, labels) => {
    expect(breadcrumbsOf(groups, path, '', '首页').map((c) => c.label)).toEqual(labels);
  });

  it('finds the group by prefix when no item matches exactly', () => {
    expect(activeGroupOf(NAV_ZH, '/networks/n1', '')?.id).toBe('supply');
    expect(activeGroupOf(NAV_ZH, '/unknown', '')).toBeNull();
  });
});

describe('flyout position', () => {
  it.each([
    [{ top: 100, bottom: 156 }, 800, { left: 78, top: 100 }],
    [{ top: 2, bottom: 58 }, 800, { left: 78, top: 8 }],
    [{ top: 500, bottom: 556 }, 800, { left: 78, bottom: 244 }],
    [{ top: 780, bottom: 798 }, 800, { left: 78, bottom: 8 }],
  ])('%j in a window %i high', (button, height, anchor) => {
    expect(flyoutPosition(button, height)).toEqual(anchor);
  });
});

describe('rail groups per scope set', () => {
  it.each([
    ['advertiser', ['monetization:campaign:read'], ['advertiser']],
    ['agent', ['monetization:downline:read', 'monetization:revenue:read'], ['overview', 'distribution']],
    ['nothing', [], []],
  ])('%s', (_name, scopes, groups) => {
    const has = (...wanted: string[]) => wanted.some((s) => scopes.includes(s));
    expect(filterNavByScopes(NAV_GROUPS, has).map((g) => g.id)).toEqual(groups);
  });
});

// Three open groups: id, icon, and the items' paths and labels.
const group = (id: string, icon: LucideIcon, items: [path: string, labelKey: string][]): FrameNavGroup => ({
  id,
  labelKey: id.toUpperCase(),
  icon,
  requiredScopes: [],
  items: items.map(([path, labelKey]) => ({ path, labelKey, icon })),
});

const GROUPS: FrameNavGroup[] = [
  group('a', PanelsTopLeft, [
    ['/', 'Home'],
    ['/report', 'Report'],
  ]),
  group('b', Network, [
    ['/networks', 'Networks'],
    ['/accounts', 'Accounts'],
  ]),
  group('c', Settings, [['/settings', 'Settings']]),
];

function Where() {
  const location = useLocation();
  return <output data-testid="where">{location.pathname}</output>;
}

function renderFrame({
  lng = 'en-US',
  path = '/',
  user = null,
  orgId = null,
  avatarMenu = [],
}: {
  lng?: string;
  path?: string;
  user?: { name: string; username: string } | null;
  orgId?: string | null;
  avatarMenu?: AvatarMenuEntry[];
} = {}) {
  const i18n = i18next.createInstance();
  void i18n.use(initReactI18next).init({ lng, resources: {}, initAsync: false });
  return render(
    <I18nextProvider i18n={i18n}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route
            path="*"
            element={
              <DomTranslator>
                <ProductFrame
                  brand={{ appName: 'App', logo: null }}
                  navGroups={GROUPS}
                  filterGroups={(g) => [...g]}
                  avatarMenu={avatarMenu}
                  auth={{
                    onAuthChanged: () => () => undefined,
                    getUser: () => user,
                    getSelectedOrgId: () => orgId,
                    hasAnyScope: () => true,
                  }}
                  i18nNs="nav"
                >
                  <Where />
                </ProductFrame>
              </DomTranslator>
            }
          />
        </Routes>
      </MemoryRouter>
    </I18nextProvider>,
  );
}

describe('flyouts', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());
  const rail = (id: string) => document.querySelector(`[data-nav-group="${id}"]`)!;
  const open = () => document.querySelector('[data-flyout]')?.getAttribute('data-flyout') ?? null;
  const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

  it('opens only the flyout of the button the pointer rests on for 60 ms', () => {
    renderFrame();
    fireEvent.mouseEnter(rail('a'));
    advance(30);
    fireEvent.mouseLeave(rail('a'));
    fireEvent.mouseEnter(rail('b'));
    advance(59);
    expect(open()).toBeNull();
    advance(1);
    expect(open()).toBe('b');
  });

  it('closes 220 ms after the pointer leaves, unless it enters the flyout', () => {
    renderFrame();
    fireEvent.mouseEnter(rail('b'));
    advance(60);
    fireEvent.mouseLeave(rail('b'));
    advance(200);
    fireEvent.mouseEnter(document.querySelector('[data-flyout]')!);
    advance(500);
    expect(open()).toBe('b');
    fireEvent.mouseLeave(document.querySelector('[data-flyout]')!);
    advance(219);
    expect(open()).toBe('b');
    advance(1);
    expect(open()).toBeNull();
  });

  it('opens at once on a press and goes to the group’s first item; a one-item group has none', () => {
    renderFrame();
    fireEvent.click(rail('b'));
    expect(open()).toBe('b');
    expect(screen.getByTestId('where')).toHaveTextContent('/networks');
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(open()).toBeNull();
    fireEvent.mouseEnter(rail('c'));
    advance(100);
    expect(open()).toBeNull();
    fireEvent.click(rail('c'));
    expect(screen.getByTestId('where')).toHaveTextContent('/settings');
  });
});

describe('keyboard', () => {
  const rail = (id: string) => document.querySelector<HTMLElement>(`[data-nav-group="${id}"]`)!;
  const open = () => document.querySelector('[data-flyout]')?.getAttribute('data-flyout') ?? null;
  const focusedText = () => document.activeElement?.textContent?.trim();
  const key = (k: string) => fireEvent.keyDown(document.activeElement!, { key: k });

  it('steps into a flyout with the arrow, walks it, and returns to the rail on Escape or a choice', () => {
    renderFrame();
    rail('b').focus();
    key('ArrowRight');
    expect(open()).toBe('b');
    expect(rail('b')).toHaveAttribute('aria-expanded', 'true');
    expect(focusedText()).toBe('Networks');
    key('ArrowDown');
    expect(focusedText()).toBe('Accounts');
    key('ArrowDown');
    expect(focusedText()).toBe('Networks');
    key('End');
    expect(focusedText()).toBe('Accounts');
    key('Escape');
    expect(open()).toBeNull();
    expect(document.activeElement).toBe(rail('b'));
    // Choosing a row by keyboard (a click without a pointer) navigates and hands focus back.
    key('ArrowDown');
    key('ArrowDown');
    fireEvent.click(document.activeElement!, { detail: 0 });
    expect(screen.getByTestId('where')).toHaveTextContent('/accounts');
    expect(open()).toBeNull();
    expect(document.activeElement).toBe(rail('b'));
  });

  it('keeps the flyout after its rail button in the focus order and closes it when focus moves on', () => {
    renderFrame();
    rail('b').focus();
    key('ArrowRight');
    const rows = [...document.querySelectorAll('[data-flyout] [role="menuitem"]')];
    // Document order: rail button b, its rows, then rail button c.
    expect(rail('b').compareDocumentPosition(rows[0]!) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(rows[1]!.compareDocumentPosition(rail('c')) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    fireEvent.blur(rows[0]!, { relatedTarget: rows[1] });
    expect(open()).toBe('b');
    fireEvent.blur(rows[1]!, { relatedTarget: rail('c') });
    expect(open()).toBeNull();
  });

  it('opens no flyout by key for a one-item group', () => {
    renderFrame();
    rail('c').focus();
    key('ArrowRight');
    expect(open()).toBeNull();
    expect(rail('c')).not.toHaveAttribute('aria-expanded');
  });

  it('moves focus into the avatar menu, walks it, and returns it to the button', () => {
    const first = vi.fn();
    const second = vi.fn();
    renderFrame({
      avatarMenu: [
        { key: 'one', label: 'One', icon: Settings, onAction: first },
        { key: 'two', label: 'Two', icon: Settings, onAction: second },
      ],
    });
    const button = screen.getByRole('button', { name: '用户菜单' });
    fireEvent.click(button);
    expect(focusedText()).toBe('One');
    key('ArrowUp');
    expect(focusedText()).toBe('Two');
    key('Escape');
    expect(screen.queryByRole('menu', { name: '用户菜单' })).toBeNull();
    expect(document.activeElement).toBe(button);
    key('ArrowUp');
    expect(focusedText()).toBe('Two');
    fireEvent.click(document.activeElement!);
    expect(second).toHaveBeenCalledTimes(1);
    expect(first).not.toHaveBeenCalled();
    expect(screen.queryByRole('menu', { name: '用户菜单' })).toBeNull();
    expect(document.activeElement).toBe(button);
  });
});

describe('server data in the frame', () => {
  it('keeps the user name and organisation as sent in zh-CN, while interface texts are translated', () => {
    renderFrame({
      lng: 'zh-CN',
      path: '/report',
      user: { name: 'Home Depot', username: 'Home' },
      orgId: 'Home Settlements',
    });
    fireEvent.click(screen.getByRole('button', { name: '用户菜单' }));
    const identity = screen.getByTestId('menu-identity');
    expect(identity).toHaveTextContent('Home Depot');
    expect(identity).toHaveTextContent('Home Settlements');
    expect(screen.getByRole('button', { name: '用户菜单' })).toHaveAttribute('title', 'Home');
    // The crumb labels here are keys without resources, so they are English interface text.
    expect(screen.getByTestId('breadcrumbs')).toHaveTextContent('报表');
  });
});

describe('breadcrumbs in the top bar', () => {
  it.each([
    // [location, crumbs that are links (label → where they go), the current crumb]
    ['/report', [['A', '/']], 'Report'],
    ['/accounts', [['B', '/networks']], 'Accounts'],
    ['/settings', [['C', '/settings']], 'Settings'],
    ['/nowhere', [], 'A'],
  ])('at %s', (path, links, current) => {
    renderFrame({ path });
    const bar = screen.getByTestId('breadcrumbs');
    const buttons = Array.from(bar.querySelectorAll('button, a'));
    expect(buttons.map((b) => b.textContent)).toEqual(links.map(([label]) => label));
    const marked = bar.querySelectorAll('[aria-current="page"]');
    expect(marked).toHaveLength(1);
    expect(marked[0]).toHaveTextContent(current as string);
    expect(marked[0]!.closest('button, a')).toBeNull();
    for (const [label, target] of links) {
      fireEvent.click(buttons.find((b) => b.textContent === label)!);
      expect(screen.getByTestId('where')).toHaveTextContent(target as string);
    }
  });
});

// The product frame around every signed-in screen: icon rail with flyouts, top bar with breadcrumbs,
// avatar menu, and the scrolling content area.
import { ChevronRight, ImageIcon, type LucideIcon } from 'lucide-react';
import {
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type FocusEvent,
  type KeyboardEvent as ReactKeyboardEvent,
  type ReactNode,
} from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router';
import {
  activeGroupOf,
  breadcrumbsOf,
  FLYOUT_CLOSE_DELAY_MS,
  FLYOUT_OPEN_DELAY_MS,
  FLYOUT_WIDTH,
  flyoutPosition,
  matchesNavPath,
  type FlyoutAnchor,
  type FrameGroup,
} from './frameModel';
import { menuMove, opensFlyout } from './menuKeys';
import { HandoffNotice } from '../../auth/HandoffNotice';
import { AvatarDialog } from '../avatar/AvatarDialog';
import { displayNameOf, isAllowedPicture, type UserIdentity } from '../avatar/avatarModel';
import type { IdentityApi } from '../avatar/identityApi';
import { UserAvatar } from '../avatar/UserAvatar';

export interface FrameNavItem {
  path: string;
  labelKey: string;
  icon: LucideIcon;
  requiredScopes?: readonly string[];
}

export interface FrameNavGroup {
  id: string;
  labelKey: string;
  icon: LucideIcon;
  requiredScopes: readonly string[];
  items: readonly FrameNavItem[];
}

export interface AvatarMenuEntry {
  key: string;
  label: string;
  icon: LucideIcon;
  danger?: boolean;
  requiredScopes?: readonly string[];
  onAction: () => void;
}

export interface FrameUser {
  name: string;
  username: string;
}

export interface FrameAuth {
  onAuthChanged: (listener: () => void) => () => void;
  getUser: () => FrameUser | null;
  getSelectedOrgId: () => string | null;
  hasAnyScope: (...scopes: string[]) => boolean;
}

export interface ProductFrameProps {
  brand: { appName: string; logo: ReactNode };
  navGroups: readonly FrameNavGroup[];
  filterGroups: (
    groups: readonly FrameNavGroup[],
    hasAnyScope: (...s: string[]) => boolean,
  ) => FrameNavGroup[];
  avatarMenu: readonly AvatarMenuEntry[];
  auth: FrameAuth;
  i18nNs: string;
  /** The user's identity and avatar: the picture service (a build setting) and the API's origin. */
  identity?: { api: IdentityApi; avatarService: string; apiOrigin: string };
  /** Top bar, right: update badge, notification bell, theme switch (in this order). */
  topBarEnd?: ReactNode;
  children?: ReactNode;
}

const allowed = (required: readonly string[] | undefined, has: (...s: string[]) => boolean) =>
  !required || required.length === 0 || has(...required);

/**
 * 11-pixel group label inside its 56-pixel button; longer labels get a smaller size and may take two
 * lines, breaking between words only. Sized by the longest word, so no word is wider than the button.
 */
export function railLabelSize(text: string): number {
  const longest = Math.max(0, ...text.split(/\s+/).map((word) => word.length));
  if (text.length <= 7 && longest <= 7) return 11;
  return longest > 8 ? 9 : 10;
}

function RailLabel({ text }: { text: string }) {
  const size = railLabelSize(text);
  return (
    <span
      className="text-center"
      data-rail-label=""
      style={{
        fontSize: size,
        lineHeight: `${size + 1}px`,
        maxWidth: 56,
        maxHeight: 2 * (size + 1),
        overflow: 'hidden',
        wordBreak: 'keep-all',
      }}
    >
      {text}
    </span>
  );
}

interface OpenFlyout {
  groupId: string;
  anchor: FlyoutAnchor;
}

/** Moves focus among a menu's entries by the arrows, Home and End; true when the key was used. */
function moveMenuFocus(menu: HTMLElement | null, event: ReactKeyboardEvent): boolean {
  if (!menu) return false;
  const entries = [...menu.querySelectorAll<HTMLElement>('[role="menuitem"]')];
  const next = menuMove(event.key, entries.indexOf(document.activeElement as HTMLElement), entries.length);
  if (next === null) return false;
  event.preventDefault();
  entries[next]?.focus();
  return true;
}

/** Whether focus is going somewhere outside all of `inside` (null: out of the page). */
const focusLeaves = (event: FocusEvent, ...inside: (Element | null | undefined)[]) =>
  !inside.some((element) => element?.contains(event.relatedTarget as Node | null));

export function ProductFrame({
  brand,
  navGroups,
  filterGroups,
  avatarMenu,
  auth,
  i18nNs,
  identity,
  topBarEnd,
  children,
}: ProductFrameProps) {
  const { t } = useTranslation(i18nNs);
  const location = useLocation();
  const navigate = useNavigate();
  const [authVersion, setAuthVersion] = useState(0);
  useEffect(() => auth.onAuthChanged(() => setAuthVersion((n) => n + 1)), [auth]);

  const visible = useMemo(
    () => filterGroups(navGroups, auth.hasAnyScope),
    // The scope check reads the current token; re-filter on every sign-in change.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [navGroups, filterGroups, auth, authVersion],
  );
  const labelled: FrameGroup[] = useMemo(
    () =>
      visible.map((g) => ({
        id: g.id,
        label: t(g.labelKey),
        items: g.items.map((i) => ({ path: i.path, label: t(i.labelKey) })),
      })),
    [visible, t],
  );
  const active = activeGroupOf(labelled, location.pathname, location.search);
  const crumbs = breadcrumbsOf(
    labelled,
    location.pathname,
    location.search,
    t('items.dashboard', { defaultValue: '首页' }),
  );
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const user = useMemo(() => auth.getUser(), [auth, authVersion]);
  const [dialogOpen, setDialogOpen] = useState(false);
  const menu = [
    ...(identity
      ? [
          {
            key: '__change_avatar__',
            label: t('avatar.change', { defaultValue: '更换头像' }),
            icon: ImageIcon,
            onAction: () => setDialogOpen(true),
          } satisfies AvatarMenuEntry,
        ]
      : []),
    ...avatarMenu.filter((entry) => allowed(entry.requiredScopes, auth.hasAnyScope)),
  ];

  // The identity: loaded on mount and after every sign-in change; the initial shows meanwhile and
  // after a failure. An answer that a newer load overtook is dropped.
  const [loaded, setMe] = useState<{ key: number; identity: UserIdentity | null; picture: string | null }>({
    key: -1,
    identity: null,
    picture: null,
  });
  useEffect(() => {
    if (!identity) return undefined;
    let overtaken = false;
    identity.api.getMe().then(
      (answer) => {
        if (!overtaken) setMe({ key: authVersion, identity: answer, picture: answer.avatarUrl ?? null });
      },
      () => undefined,
    );
    return () => {
      overtaken = true;
    };
  }, [identity, authVersion]);
  // What an earlier sign-in state loaded is not shown: the initial stands in until the answer.
  const me = loaded.key === authVersion ? loaded : { identity: null, picture: null };
  const shownName = displayNameOf(me.identity, user?.username);
  const picture =
    identity && me.picture && isAllowedPicture(me.picture, identity.avatarService, identity.apiOrigin)
      ? me.picture
      : null;

  // Flyouts: open after the pointer rests 60 ms on a rail button, close 220 ms after it leaves.
  const [flyout, setFlyout] = useState<OpenFlyout | null>(null);
  const openTimer = useRef<number | undefined>(undefined);
  const closeTimer = useRef<number | undefined>(undefined);
  const clearTimers = useCallback(() => {
    window.clearTimeout(openTimer.current);
    window.clearTimeout(closeTimer.current);
  }, []);
  useEffect(() => {
    const close = () => {
      clearTimers();
      setFlyout(null);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    window.addEventListener('resize', close);
    window.addEventListener('keydown', onKey);
    return () => {
      clearTimers();
      window.removeEventListener('resize', close);
      window.removeEventListener('keydown', onKey);
    };
  }, [clearTimers]);

  const anchorOf = (element: HTMLElement) =>
    flyoutPosition(element.getBoundingClientRect(), window.innerHeight);
  const scheduleClose = () => {
    window.clearTimeout(openTimer.current);
    window.clearTimeout(closeTimer.current);
    closeTimer.current = window.setTimeout(() => setFlyout(null), FLYOUT_CLOSE_DELAY_MS);
  };
  const onRailEnter = (group: FrameNavGroup, element: HTMLElement) => {
    window.clearTimeout(closeTimer.current);
    window.clearTimeout(openTimer.current);
    if (group.items.length <= 1) {
      openTimer.current = window.setTimeout(() => setFlyout(null), FLYOUT_OPEN_DELAY_MS);
      return;
    }
    if (flyout?.groupId === group.id) {
      setFlyout({ groupId: group.id, anchor: anchorOf(element) });
      return;
    }
    openTimer.current = window.setTimeout(
      () => setFlyout({ groupId: group.id, anchor: anchorOf(element) }),
      FLYOUT_OPEN_DELAY_MS,
    );
  };
  // Keyboard: the flyout follows its rail button in the focus order; the arrows step into it.
  const railButtons = useRef(new Map<string, HTMLButtonElement>());
  const flyoutRef = useRef<HTMLDivElement>(null);
  const focusFlyoutOnOpen = useRef(false);
  useEffect(() => {
    if (!flyout || !focusFlyoutOnOpen.current) return;
    focusFlyoutOnOpen.current = false;
    const menu = flyoutRef.current;
    const current = menu?.querySelector<HTMLElement>('[role="menuitem"][aria-current="page"]');
    (current ?? menu?.querySelector<HTMLElement>('[role="menuitem"]'))?.focus();
  }, [flyout]);
  const closeFlyoutTo = (groupId: string) => {
    clearTimers();
    railButtons.current.get(groupId)?.focus();
    setFlyout(null);
  };
  const onRailKey = (group: FrameNavGroup, event: ReactKeyboardEvent<HTMLButtonElement>) => {
    if (!opensFlyout(event.key) || group.items.length <= 1) return;
    event.preventDefault();
    clearTimers();
    focusFlyoutOnOpen.current = true;
    setFlyout({ groupId: group.id, anchor: anchorOf(event.currentTarget) });
  };
  const onRailPress = (group: FrameNavGroup, element: HTMLElement) => {
    clearTimers();
    setFlyout(group.items.length > 1 ? { groupId: group.id, anchor: anchorOf(element) } : null);
    const first = group.items[0];
    if (first) navigate(first.path);
  };

  const [menuOpen, setMenuOpen] = useState(false);
  const menuRef = useRef<HTMLDivElement>(null);
  const avatarButton = useRef<HTMLButtonElement>(null);
  const avatarMenuRef = useRef<HTMLDivElement>(null);
  // Which entry takes focus when the menu opens: the first, or the last when opened with ArrowUp.
  const [menuFocus, setMenuFocus] = useState<'first' | 'last'>('first');
  useEffect(() => {
    if (!menuOpen) return;
    const entries = avatarMenuRef.current?.querySelectorAll<HTMLElement>('[role="menuitem"]');
    entries?.[menuFocus === 'first' ? 0 : entries.length - 1]?.focus();
  }, [menuOpen, menuFocus]);
  const closeMenu = (refocus: boolean) => {
    if (refocus) avatarButton.current?.focus();
    setMenuOpen(false);
  };
  useEffect(() => {
    if (!menuOpen) return undefined;
    const onDown = (event: MouseEvent) => {
      if (!menuRef.current?.contains(event.target as Node)) setMenuOpen(false);
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [menuOpen]);

  const flyoutGroup = flyout ? visible.find((g) => g.id === flyout.groupId) : undefined;

  const flyoutMenu =
    flyout && flyoutGroup ? (
      <div
        role="menu"
        aria-label={t(flyoutGroup.labelKey)}
        data-flyout={flyoutGroup.id}
        ref={flyoutRef}
        onKeyDown={(event) => {
          // Escape, or the arrow back towards the rail, closes it and returns focus to the rail button.
          if (event.key === 'Escape' || event.key === 'ArrowLeft') {
            event.preventDefault();
            closeFlyoutTo(flyoutGroup.id);
            return;
          }
          moveMenuFocus(flyoutRef.current, event);
        }}
        onBlur={(event) => {
          if (focusLeaves(event, flyoutRef.current, railButtons.current.get(flyoutGroup.id))) setFlyout(null);
        }}
        onMouseEnter={() => window.clearTimeout(closeTimer.current)}
        onMouseLeave={scheduleClose}
        className="fixed z-40 overflow-y-auto rounded-xl border border-divider bg-content1 p-1.5 shadow-xl backdrop-blur-md"
        style={{ ...flyout.anchor, width: FLYOUT_WIDTH, maxHeight: '70vh' }}
      >
        <p className="px-2 pb-1 pt-1 text-xs font-medium text-default-500">{t(flyoutGroup.labelKey)}</p>
        {flyoutGroup.items.map((item) => {
          const current = matchesNavPath(location.pathname, location.search, item.path);
          const Icon = item.icon;
          return (
            <button
              key={item.path}
              type="button"
              role="menuitem"
              aria-current={current ? 'page' : undefined}
              onClick={(event) => {
                navigate(item.path);
                // Chosen by keyboard: the flyout closes and focus returns to its rail button.
                if (event.detail === 0) closeFlyoutTo(flyoutGroup.id);
              }}
              className="group flex h-7 w-full items-center gap-2 rounded-md px-2 text-left text-[13px] text-default-600 hover:bg-default-100 hover:text-foreground"
              style={
                current ? { background: 'var(--color-default-100)', color: 'var(--product-ink)' } : undefined
              }
            >
              <Icon size={14} aria-hidden />
              <span className="flex-1 truncate">{t(item.labelKey)}</span>
              {!current ? (
                <ChevronRight size={12} aria-hidden className="opacity-0 group-hover:opacity-100" />
              ) : null}
            </button>
          );
        })}
      </div>
    ) : null;

  return (
    <div
      className="flex h-screen w-full overflow-hidden bg-background text-foreground"
      data-testid="console-frame"
    >
      <nav
        aria-label={t('rail', { defaultValue: '导航' })}
        className="relative flex w-[72px] shrink-0 flex-col items-center gap-2 bg-content2 py-3"
      >
        <span
          aria-hidden
          className="absolute right-0 top-0 h-full w-px"
          style={{
            background: 'linear-gradient(180deg, var(--product-identity), var(--product-action))',
            opacity: 0.4,
          }}
        />
        <button
          type="button"
          aria-label={t('home', { defaultValue: '回到主页' })}
          onClick={() => navigate('/')}
          className="mb-2 flex h-9 w-9 items-center justify-center overflow-hidden rounded-lg"
        >
          {brand.logo}
        </button>
        <div className="flex w-full flex-1 flex-col items-center gap-1 overflow-y-auto overflow-x-hidden">
          {visible.map((group) => {
            const isActive = active?.id === group.id;
            const Icon = group.icon;
            return (
              <div key={group.id} className="contents">
                <button
                  type="button"
                  data-nav-group={group.id}
                  aria-current={isActive ? 'page' : undefined}
                  aria-haspopup={group.items.length > 1 ? 'menu' : undefined}
                  aria-expanded={group.items.length > 1 ? flyout?.groupId === group.id : undefined}
                  ref={(element) => {
                    if (element) railButtons.current.set(group.id, element);
                    else railButtons.current.delete(group.id);
                  }}
                  onMouseEnter={(event) => onRailEnter(group, event.currentTarget)}
                  onMouseLeave={scheduleClose}
                  onKeyDown={(event) => onRailKey(group, event)}
                  onBlur={(event) => {
                    if (flyout?.groupId === group.id && focusLeaves(event, flyoutRef.current))
                      setFlyout(null);
                  }}
                  onClick={(event) => onRailPress(group, event.currentTarget)}
                  className={`flex h-14 w-14 flex-col items-center justify-center gap-1 rounded-xl transition-colors ${
                    isActive
                      ? 'text-primary-foreground'
                      : 'text-default-500 hover:bg-default-100 hover:text-foreground'
                  }`}
                  style={isActive ? { background: 'var(--product-action)' } : undefined}
                >
                  <Icon size={20} aria-hidden />
                  {/* The rail's own short name where the group's full name is too long for it. */}
                  <RailLabel text={t(`railLabels.${group.id}`, { defaultValue: t(group.labelKey) })} />
                </button>
                {flyout?.groupId === group.id && flyoutGroup ? flyoutMenu : null}
              </div>
            );
          })}
        </div>
        <div className="relative" ref={menuRef}>
          <button
            type="button"
            aria-label={t('userMenu', { defaultValue: '用户菜单' })}
            aria-haspopup="menu"
            aria-expanded={menuOpen}
            ref={avatarButton}
            onClick={() => {
              setMenuFocus('first');
              setMenuOpen((v) => !v);
            }}
            onKeyDown={(event) => {
              if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
              event.preventDefault();
              setMenuFocus(event.key === 'ArrowDown' ? 'first' : 'last');
              setMenuOpen(true);
            }}
            data-testid="avatar-button"
            className="flex h-9 w-9 items-center justify-center rounded-full ring-2 ring-offset-2 ring-offset-content2"
            style={{ ['--tw-ring-color' as string]: 'var(--product-action)' }}
            title={shownName}
            translate="no"
          >
            <UserAvatar name={shownName} picture={picture} size={36} />
          </button>
          {menuOpen ? (
            <div
              role="menu"
              aria-label={t('userMenu', { defaultValue: '用户菜单' })}
              ref={avatarMenuRef}
              onKeyDown={(event) => {
                if (event.key === 'Escape') {
                  event.preventDefault();
                  closeMenu(true);
                  return;
                }
                moveMenuFocus(avatarMenuRef.current, event);
              }}
              onBlur={(event) => {
                if (focusLeaves(event, menuRef.current)) closeMenu(false);
              }}
              className="absolute bottom-0 left-12 z-50 w-56 rounded-xl border border-divider bg-content1 p-1 shadow-xl"
            >
              {user ? (
                // The user's name and organisation are data: never rewritten by the translator.
                <div className="border-b border-divider px-3 py-2" translate="no" data-testid="menu-identity">
                  <p className="truncate text-sm font-medium text-foreground">{user.name}</p>
                  {auth.getSelectedOrgId() ? (
                    <p className="truncate text-xs text-default-500">{auth.getSelectedOrgId()}</p>
                  ) : null}
                </div>
              ) : null}
              {menu.map((entry) => {
                const Icon = entry.icon;
                return (
                  <button
                    key={entry.key}
                    type="button"
                    role="menuitem"
                    data-menu-key={entry.key}
                    onClick={() => {
                      // Focus goes back to the avatar button (a dialog the entry opens returns it there).
                      closeMenu(true);
                      entry.onAction();
                    }}
                    className={`flex w-full items-center gap-2 rounded-lg px-3 py-2 text-left text-sm hover:bg-default-100 ${
                      entry.danger ? 'text-danger' : 'text-default-600 hover:text-foreground'
                    }`}
                  >
                    <Icon size={16} aria-hidden />
                    {entry.label}
                  </button>
                );
              })}
            </div>
          ) : null}
        </div>
      </nav>
      <div className="flex min-w-0 flex-1 flex-col">
        <header className="flex h-14 shrink-0 items-center justify-between gap-4 border-b border-divider bg-content1 px-5">
          <div className="flex min-w-0 items-center gap-4">
            <span
              className="whitespace-nowrap pl-2 text-xs font-extrabold text-foreground"
              style={{ borderLeft: '3px solid var(--product-identity)' }}
            >
              {brand.appName}
            </span>
            <nav aria-label="breadcrumb" data-testid="breadcrumbs">
              <ol className="flex items-center gap-1 text-sm">
                {crumbs.map((crumb, index) => {
                  const last = index === crumbs.length - 1;
                  return (
                    <li key={`${crumb.label}-${index}`} className="flex items-center gap-1">
                      {index > 0 ? <ChevronRight size={12} className="text-default-400" aria-hidden /> : null}
                      {last ? (
                        <span aria-current="page" className="font-medium text-foreground">
                          {crumb.label}
                        </span>
                      ) : crumb.path ? (
                        <button
                          type="button"
                          className="text-default-500 hover:text-foreground"
                          onClick={() => navigate(crumb.path!)}
                        >
                          {crumb.label}
                        </button>
                      ) : (
                        <span className="text-default-500">{crumb.label}</span>
                      )}
                    </li>
                  );
                })}
              </ol>
            </nav>
          </div>
          <div className="flex items-center gap-3">{topBarEnd}</div>
        </header>
        <main className="min-h-0 flex-1 overflow-auto p-6" data-testid="frame-content">
          <HandoffNotice />
          {children}
        </main>
      </div>
      {identity ? (
        <AvatarDialog
          isOpen={dialogOpen}
          onClose={() => setDialogOpen(false)}
          api={identity.api}
          service={identity.avatarService}
          name={shownName}
          current={picture}
          onSaved={(url) => setMe({ key: authVersion, identity: me.identity, picture: url })}
        />
      ) : null}
    </div>
  );
}

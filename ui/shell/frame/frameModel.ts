// Pure parts of the product frame: the active group, breadcrumbs and where a flyout opens.

export interface FrameItem {
  path: string;
  label: string;
}

export interface FrameGroup {
  id: string;
  label: string;
  items: readonly FrameItem[];
}

export interface Crumb {
  label: string;
  path?: string;
}

/** Whether the location is the item's page: same path, and the item's one query pair (or no tab filter). */
export function matchesNavPath(pathname: string, search: string, itemPath: string): boolean {
  const [base, query] = itemPath.split('?', 2) as [string, string | undefined];
  if (pathname !== base) return false;
  const params = new URLSearchParams(search);
  if (query) {
    const eq = query.indexOf('=');
    if (eq > 0) return params.get(query.slice(0, eq)) === query.slice(eq + 1);
  }
  const tab = params.get('tab');
  return tab === null || tab === 'all';
}

export function activeGroupOf(
  groups: readonly FrameGroup[],
  pathname: string,
  search: string,
): FrameGroup | null {
  const exact = groups.find((g) => g.items.some((item) => matchesNavPath(pathname, search, item.path)));
  if (exact) return exact;
  return (
    groups.find((g) =>
      g.items.some((item) => {
        const base = item.path.split('?')[0] ?? '';
        return base !== '/' && (pathname === base || pathname.startsWith(`${base}/`));
      }),
    ) ?? null
  );
}

function crumbsAt(groups: readonly FrameGroup[], pathname: string, search: string): Crumb[] | undefined {
  for (const group of groups) {
    const item = group.items.find((i) => matchesNavPath(pathname, search, i.path));
    if (!item) continue;
    if (group.items.length === 1 && item.path === '/') return [{ label: item.label }];
    return [
      { label: group.label, path: group.items[0]?.path },
      { label: item.label, path: item.path },
    ];
  }
  return undefined;
}

/**
 * Where the page sits in the navigation. The home page reads as home even when none of the user's
 * groups holds it (an advertiser has no overview group: naming its first group said the home page
 * was "投放"); another path no item holds keeps the first group's name.
 */
export function breadcrumbsOf(
  groups: readonly FrameGroup[],
  pathname: string,
  search: string,
  homeLabel = '首页',
): Crumb[] {
  const found = crumbsAt(groups, pathname, search);
  if (found) return found;
  if (pathname === '/') return [{ label: homeLabel }];
  return [{ label: groups[0]?.label ?? homeLabel }];
}

export const FLYOUT_OPEN_DELAY_MS = 60;
export const FLYOUT_CLOSE_DELAY_MS = 220;
export const RAIL_WIDTH = 72;
export const FLYOUT_GAP = 6;
export const FLYOUT_WIDTH = 208;

export type FlyoutAnchor = { left: number; top: number } | { left: number; bottom: number };

/** Buttons in the lower half open upwards from their bottom edge, the others downwards from their top. */
export function flyoutPosition(button: { top: number; bottom: number }, windowHeight: number): FlyoutAnchor {
  const left = RAIL_WIDTH + FLYOUT_GAP;
  if (button.top > windowHeight / 2) return { left, bottom: Math.max(8, windowHeight - button.bottom) };
  return { left, top: Math.max(8, button.top) };
}

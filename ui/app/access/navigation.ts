// The navigation and the role routes, worked out from the console's page registry.
import type { LucideIcon } from 'lucide-react';
import {
  CONSOLE_GROUPS,
  CONSOLE_PAGES,
  type ConsoleGroupRow,
  type ConsolePageRow,
  type NavGroupId,
} from '../../console/pages';
import type { RoleView } from './access';

export interface NavItem {
  path: string;
  labelKey: string;
  icon: LucideIcon;
  requiredScopes?: readonly string[];
}

export interface NavGroup {
  id: NavGroupId;
  labelKey: string;
  icon: LucideIcon;
  requiredScopes: readonly string[];
  items: readonly NavItem[];
}

export interface RoleRoute {
  path: string;
  label: string;
  views: readonly RoleView[];
}

/** Each group with its pages as items, in registry order; a group without pages is left out. */
export function navGroupsOf(
  groups: readonly ConsoleGroupRow[],
  pages: readonly ConsolePageRow[],
): NavGroup[] {
  return groups
    .map((group) => ({
      id: group.id,
      labelKey: group.labelKey,
      icon: group.icon,
      requiredScopes: group.requiredScopes,
      items: pages
        .filter((page) => page.group === group.id)
        .map((page) => ({
          path: page.path,
          labelKey: page.labelKey,
          icon: page.icon,
          ...(page.requiredScopes ? { requiredScopes: page.requiredScopes } : {}),
        })),
    }))
    .filter((group) => group.items.length > 0);
}

export function roleRoutesOf(pages: readonly ConsolePageRow[]): RoleRoute[] {
  return pages.map(({ path, label, views }) => ({ path, label, views }));
}

export const NAV_GROUPS: readonly NavGroup[] = navGroupsOf(CONSOLE_GROUPS, CONSOLE_PAGES);

export const ROLE_ROUTES: readonly RoleRoute[] = roleRoutesOf(CONSOLE_PAGES);

function allowed(
  required: readonly string[] | undefined,
  hasAnyScope: (...scopes: string[]) => boolean,
): boolean {
  return !required || required.length === 0 || hasAnyScope(...required);
}

interface ScopedGroup {
  requiredScopes: readonly string[];
  items: readonly { requiredScopes?: readonly string[] }[];
}

export function filterNavByScopes<G extends ScopedGroup>(
  groups: readonly G[],
  hasAnyScope: (...scopes: string[]) => boolean,
): G[] {
  return groups
    .filter((group) => allowed(group.requiredScopes, hasAnyScope))
    .map((group) => ({
      ...group,
      items: group.items.filter((item) => allowed(item.requiredScopes, hasAnyScope)),
    }))
    .filter((group) => group.items.length > 0);
}

/** The route a role view sees at a path: its exact route when open to the view, else its home. */
export function resolveRoleRoute(view: RoleView, path: string): RoleRoute {
  const open = ROLE_ROUTES.filter((route) => route.views.includes(view));
  return open.find((route) => route.path === path) ?? open[0]!;
}

// The command palette's view of the page registry: each page with its labels in both languages, the
// scope rules of its group and its own, and the actions it declares.
import { CONSOLE_GROUPS, CONSOLE_PAGES } from '../console/pages';
import type { PalettePage } from '../shell/palette/paletteModel';
import navEn from '../assets/locales/en-US/nav.json';

const itemKey = (labelKey: string) => labelKey.replace(/^items\./, '');

function english(labelKey: string, fallback: string): string {
  const items = navEn.items as Record<string, string>;
  return items[itemKey(labelKey)] ?? fallback;
}

export const PALETTE_PAGES: readonly PalettePage[] = CONSOLE_PAGES.filter((page) => page.load).map(
  (page) => ({
    path: page.path,
    labelZh: page.label,
    labelEn: english(page.labelKey, page.label),
    views: page.views,
    scopeRules: [
      CONSOLE_GROUPS.find((group) => group.id === page.group)?.requiredScopes,
      page.requiredScopes,
    ],
    actions: page.actions,
  }),
);

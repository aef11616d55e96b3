// What the command palette offers and in which order: the pages the user's view opens, the actions
// those pages declare, and objects the user opened lately. Pure; the access rules are the navigation's.

export type PaletteKind = 'page' | 'action' | 'recent';

export interface PaletteEntry {
  /** Unique within one list. */
  key: string;
  kind: PaletteKind;
  /** In the active language. */
  label: string;
  /** Every label the entry answers to (both languages). */
  searchLabels: readonly string[];
  /** Where choosing it leads (a console path, maybe with a query). */
  path: string;
  /** Secondary text: the page an action or object belongs to. */
  context?: string;
}

export type PaletteLanguage = 'zh-CN' | 'en-US';

export interface PalettePageAction {
  id: string;
  label: string;
  labelEn: string;
  /** Besides the page's own access: the action shows when the user holds any of these. */
  requiredScopes?: readonly string[];
}

export interface PalettePage {
  path: string;
  labelZh: string;
  labelEn: string;
  views: readonly string[];
  /** The page's group and the page itself: each must be open to the user. */
  scopeRules: readonly (readonly string[] | undefined)[];
  actions?: readonly PalettePageAction[];
}

export type RecentKind = 'app' | 'adUnit' | 'campaign' | 'withdrawal';

export interface RecentObject {
  kind: RecentKind;
  id: string;
  label: string;
  /** The console path that shows it. */
  path: string;
}

export interface PaletteAccess {
  view: string;
  hasAnyScope: (...scopes: string[]) => boolean;
}

const allowed = (required: readonly string[] | undefined, access: PaletteAccess) =>
  !required || required.length === 0 || access.hasAnyScope(...required);

export function pageIsOpen(page: PalettePage, access: PaletteAccess): boolean {
  return page.views.includes(access.view) && page.scopeRules.every((rule) => allowed(rule, access));
}

const pathOnly = (path: string) => path.split(/[?#]/, 1)[0] ?? path;

const RECENT_KIND_LABEL: Readonly<Record<RecentKind, Record<PaletteLanguage, string>>> = {
  app: { 'zh-CN': '应用', 'en-US': 'App' },
  adUnit: { 'zh-CN': '广告位', 'en-US': 'Ad unit' },
  campaign: { 'zh-CN': '广告活动', 'en-US': 'Campaign' },
  withdrawal: { 'zh-CN': '提现', 'en-US': 'Withdrawal' },
};

/** Everything the user's view may open, nothing else: a recent object counts only if its page is open. */
export function paletteEntries(
  pages: readonly PalettePage[],
  recent: readonly RecentObject[],
  access: PaletteAccess,
  language: PaletteLanguage,
): PaletteEntry[] {
  const open = pages.filter((page) => pageIsOpen(page, access));
  const label = (page: PalettePage) => (language === 'zh-CN' ? page.labelZh : page.labelEn);
  const entries: PaletteEntry[] = [];
  for (const r of recent) {
    const page = open.find((p) => p.path === pathOnly(r.path));
    if (!page || !r.path.startsWith('/') || r.path.startsWith('//')) continue;
    const kind = RECENT_KIND_LABEL[r.kind];
    if (!kind) continue;
    entries.push({
      key: `recent:${r.kind}:${r.id}`,
      kind: 'recent',
      label: r.label,
      searchLabels: [r.label, r.id, kind['zh-CN'], kind['en-US']],
      path: r.path,
      context: `${kind[language]} · ${label(page)}`,
    });
  }
  for (const page of open) {
    for (const action of page.actions ?? []) {
      if (!allowed(action.requiredScopes, access)) continue;
      entries.push({
        key: `action:${page.path}:${action.id}`,
        kind: 'action',
        label: language === 'zh-CN' ? action.label : action.labelEn,
        searchLabels: [action.label, action.labelEn],
        path: `${page.path}?action=${encodeURIComponent(action.id)}`,
        context: label(page),
      });
    }
  }
  for (const page of open) {
    entries.push({
      key: `page:${page.path}`,
      kind: 'page',
      label: label(page),
      searchLabels: [page.labelZh, page.labelEn],
      path: page.path,
    });
  }
  return entries;
}

const fold = (text: string) => text.normalize('NFKC').toLowerCase().trim();

/** How well one label answers one term: whole label, label start, a word start, anywhere, or not. */
function termScore(label: string, term: string): number {
  if (label === term) return 100;
  if (label.startsWith(term)) return 80;
  const at = label.indexOf(term);
  if (at < 0) return 0;
  // A word starts after a space or punctuation, or at a change from Latin to Han characters.
  const before = label[at - 1] ?? ' ';
  return /[\s\-_/·(（]/.test(before) ? 60 : 40;
}

/** A label's score for the whole query: every term must match somewhere. */
function labelScore(label: string, terms: readonly string[]): number {
  let total = 0;
  for (const term of terms) {
    const s = termScore(label, term);
    if (s === 0) return 0;
    total += s;
  }
  return total;
}

const KIND_WEIGHT: Readonly<Record<PaletteKind, number>> = { action: 3, page: 2, recent: 1 };

/**
 * The entries that match `query` in either language, best first (ties keep the list's order). An empty
 * query lists recent objects, then actions, then pages, as given.
 */
export function rankPalette(entries: readonly PaletteEntry[], query: string, max = 12): PaletteEntry[] {
  const q = fold(query);
  if (!q) return entries.slice(0, max);
  const terms = q.split(/\s+/).filter(Boolean);
  // A Chinese query has no spaces: the whole of it is one term, matched as a substring.
  const scored = entries
    .map((entry, index) => {
      const best = Math.max(0, ...entry.searchLabels.map((l) => labelScore(fold(l), terms)));
      return { entry, index, score: best === 0 ? 0 : best * 10 + KIND_WEIGHT[entry.kind] };
    })
    .filter((s) => s.score > 0);
  scored.sort((a, b) => b.score - a.score || a.index - b.index);
  return scored.slice(0, max).map((s) => s.entry);
}

const RECENT_MAX = 8;

/** The newest first, one entry per object, at most eight. */
export function withRecent(list: readonly RecentObject[], opened: RecentObject): RecentObject[] {
  return [opened, ...list.filter((r) => !(r.kind === opened.kind && r.id === opened.id))].slice(
    0,
    RECENT_MAX,
  );
}

/** Stored recent objects read tolerantly: anything malformed is dropped. */
export function readRecent(raw: unknown): RecentObject[] {
  if (!Array.isArray(raw)) return [];
  return raw
    .filter(
      (r): r is RecentObject =>
        !!r &&
        typeof r === 'object' &&
        ['app', 'adUnit', 'campaign', 'withdrawal'].includes((r as RecentObject).kind) &&
        typeof (r as RecentObject).id === 'string' &&
        typeof (r as RecentObject).label === 'string' &&
        typeof (r as RecentObject).path === 'string',
    )
    .slice(0, RECENT_MAX);
}

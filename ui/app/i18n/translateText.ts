export type Dictionary = readonly (readonly [english: string, chinese: string])[];

const LATIN = /[A-Za-z]/;
const SCOPE_ID = /^[a-z][a-z0-9-]*:[a-z][a-z0-9-]*:[a-z][a-z0-9-]*$/;
const TOKEN = /[A-Za-z0-9]+/g;
const MAX_PASSES = 3;

export function hasLatin(text: string): boolean {
  return LATIN.test(text);
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/** A key matches only where it is not glued to a letter, digit, "_" or ".". */
export function keyPattern(key: string): RegExp {
  return new RegExp(`(?<![A-Za-z0-9_.])${escapeRegExp(key)}(?![A-Za-z0-9_.])`, 'g');
}

interface Entry {
  readonly key: string;
  readonly value: string;
  readonly pattern: RegExp;
  /** Alphanumeric runs of the key: all must stand in the text for the key to match. */
  readonly keyTokens: readonly string[];
  /** Alphanumeric runs of the value, which can enable later entries of the same pass. */
  readonly valueTokens: readonly string[];
}

/** Longest key first; equal lengths keep dictionary order (Array.prototype.sort is stable). */
export function sortEntries(dictionary: Dictionary): [string, string][] {
  return dictionary.map(([k, v]) => [k, v] as [string, string]).sort((a, b) => b[0].length - a[0].length);
}

function tokensOf(text: string): string[] {
  return text.match(TOKEN) ?? [];
}

function isTranslatable(text: string, language: string): boolean {
  return language === 'zh-CN' && hasLatin(text) && !SCOPE_ID.test(text.trim());
}

/**
 * The dictionary sorted once, with each entry filed under one alphanumeric run of its key. A key can
 * only match where every run of it stands as a whole run of the text (its ends are never glued to a
 * letter or digit), so a text is only tried against entries filed under runs it holds.
 */
export class Translator {
  private readonly entries: Entry[];
  private readonly byToken = new Map<string, number[]>();
  private readonly alwaysTry: number[] = [];
  private readonly cache = new Map<string, string>();

  constructor(dictionary: Dictionary) {
    this.entries = sortEntries(dictionary).map(([key, value]) => ({
      key,
      value,
      pattern: keyPattern(key),
      keyTokens: [...new Set(tokensOf(key))],
      valueTokens: tokensOf(value),
    }));
    const frequency = new Map<string, number>();
    for (const entry of this.entries) {
      for (const token of new Set(tokensOf(entry.key))) frequency.set(token, (frequency.get(token) ?? 0) + 1);
    }
    this.entries.forEach((entry, index) => {
      const tokens = tokensOf(entry.key);
      if (tokens.length === 0) {
        this.alwaysTry.push(index);
        return;
      }
      // File under the rarest run so that common words ("Review") pull in few candidates.
      let best = tokens[0]!;
      for (const token of tokens) if ((frequency.get(token) ?? 0) < (frequency.get(best) ?? 0)) best = token;
      const list = this.byToken.get(best);
      if (list) list.push(index);
      else this.byToken.set(best, [index]);
    });
  }

  translate(text: string, language: string): string {
    if (language !== 'zh-CN') return text;
    const cached = this.cache.get(text);
    if (cached !== undefined) return cached;
    const result = isTranslatable(text, language) ? this.run(text) : text;
    // Pages repeat the same texts; the bound keeps a long session's memory flat.
    if (this.cache.size > 20000) this.cache.clear();
    this.cache.set(text, result);
    return result;
  }

  private candidatesFor(tokens: Iterable<string>, into: Set<number>): void {
    for (const token of tokens) {
      const list = this.byToken.get(token);
      if (list) for (const index of list) into.add(index);
    }
  }

  private run(source: string): string {
    let text = source;
    for (let pass = 0; pass < MAX_PASSES; pass += 1) {
      const before = text;
      // Every run the text can hold during this pass: its own, plus those replacements bring in.
      const present = new Set(tokensOf(text));
      const found = new Set<number>(this.alwaysTry);
      this.candidatesFor(present, found);
      const queue = [...found].sort((a, b) => a - b);
      for (let i = 0; i < queue.length; i += 1) {
        const entry = this.entries[queue[i]!]!;
        if (!entry.keyTokens.every((token) => present.has(token))) continue;
        entry.pattern.lastIndex = 0;
        if (!entry.pattern.test(text)) continue;
        entry.pattern.lastIndex = 0;
        text = text.replace(entry.pattern, () => entry.value);
        if (entry.valueTokens.length === 0) continue;
        for (const token of entry.valueTokens) present.add(token);
        // The Chinese text may carry Latin runs ("Webhook 健康") that later, shorter keys match.
        const extra = new Set<number>();
        this.candidatesFor(entry.valueTokens, extra);
        const current = queue[i]!;
        const added = [...extra].filter((index) => index > current && !found.has(index));
        if (added.length > 0) {
          for (const index of added) found.add(index);
          const rest = queue
            .slice(i + 1)
            .concat(added)
            .sort((a, b) => a - b);
          queue.length = i + 1;
          queue.push(...rest);
        }
      }
      if (text === before || !hasLatin(text)) break;
    }
    return text;
  }
}

/** The plain algorithm: every entry, longest first, up to three passes. Kept as the reference. */
const plainSorted = new WeakMap<Dictionary, (readonly [RegExp, string])[]>();

export function translateTextPlain(text: string, language: string, dictionary: Dictionary): string {
  if (!isTranslatable(text, language)) return text;
  let sorted = plainSorted.get(dictionary);
  if (!sorted) {
    sorted = sortEntries(dictionary).map(([key, value]) => [keyPattern(key), value] as const);
    plainSorted.set(dictionary, sorted);
  }
  let current = text;
  for (let pass = 0; pass < MAX_PASSES; pass += 1) {
    const before = current;
    for (const [pattern, value] of sorted) current = current.replace(pattern, () => value);
    if (current === before || !hasLatin(current)) break;
  }
  return current;
}

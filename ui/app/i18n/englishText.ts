// The translator's way back: texts written in Chinese, shown in English while the language is en-US.
// Chinese has no spaces between words, so a key matches anywhere; a whole text is looked up first,
// then templates with numbers in them, then the longest known phrase at each place of the text.

/**
 * [chinese, english] pairs; "{n}" in a key stands for a number, "{x}" for any text without ideographs. The
 * English repeats them in order; "{n|view|views}" there writes the number with the word that fits it.
 */
export type ReverseDictionary = readonly (readonly [chinese: string, english: string])[];

const HAN = /[\u3400-\u9fff]/;
const PLACEHOLDER = /\{([nx])\}/g;
const ENGLISH_PLACEHOLDER = /\{([nx])(?:\|([^|}]*)\|([^}]*))?\}/g;

/** "1 view", "2 views", "0 views", "1.5 views": only a count of exactly one takes the singular. */
function counted(value: string, one: string | undefined, other: string | undefined): string {
  if (one === undefined || other === undefined) return value;
  return `${value} ${/^[-+]?1$/.test(value) ? one : other}`;
}

export function hasHan(text: string): boolean {
  return HAN.test(text);
}

// Full-width punctuation of a Chinese sentence and its English form.
const PUNCTUATION: Readonly<Record<string, string>> = {
  '，': ', ',
  '。': '. ',
  '：': ': ',
  '；': '; ',
  '、': ', ',
  '（': ' (',
  '）': ') ',
  '！': '! ',
  '？': '? ',
  '“': '"',
  '”': '"',
  '‘': "'",
  '’': "'",
  '《': '"',
  '》': '"',
  '…': '...',
  '　': ' ',
};

interface Template {
  readonly pattern: RegExp;
  readonly english: string;
  readonly length: number;
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

function templateOf(chinese: string, english: string): Template {
  const parts = chinese.split(PLACEHOLDER);
  // split with one capture group: text, kind, text, kind, ..., text
  let source = '';
  parts.forEach((part, index) => {
    if (index % 2 === 0) source += escapeRegExp(part).replace(/ /g, '\\s*');
    else
      source +=
        part === 'n'
          ? '\\s*([-+]?[\\d.,]+%?|[-+]?\\d[\\d.,]*\\s*[A-Za-z$¥€%]*)\\s*'
          : '\\s*([^\\u3400-\\u9fff]+?)\\s*';
  });
  return { pattern: new RegExp(`^${source}$`), english, length: chinese.length };
}

/** Tidies the blanks that phrase-by-phrase replacement leaves. */
function tidy(text: string): string {
  return text
    .replace(/[ \t]{2,}/g, ' ')
    .replace(/ ([,.:;)!?])/g, '$1')
    .replace(/\( /g, '(')
    .trim();
}

export class EnglishTranslator {
  private readonly whole = new Map<string, string>();
  private readonly templates: Template[] = [];
  /** Phrases by their first character, longest first. */
  private readonly phrases = new Map<string, [string, string][]>();
  private readonly cache = new Map<string, string>();

  constructor(dictionary: ReverseDictionary) {
    for (const [chinese, english] of dictionary) {
      const key = chinese.trim();
      if (!key || this.whole.has(key)) continue;
      this.whole.set(key, english);
      if (/\{[nx]\}/.test(key)) {
        this.templates.push(templateOf(key, english));
        continue;
      }
      if (!hasHan(key)) continue;
      const first = key[0]!;
      const list = this.phrases.get(first);
      if (list) list.push([key, english]);
      else this.phrases.set(first, [[key, english]]);
    }
    this.templates.sort((a, b) => b.length - a.length);
    for (const list of this.phrases.values()) list.sort((a, b) => b[0].length - a[0].length);
  }

  translate(text: string): string {
    if (!hasHan(text)) return text;
    const cached = this.cache.get(text);
    if (cached !== undefined) return cached;
    const lead = /^\s*/.exec(text)![0];
    const trail = /\s*$/.exec(text)![0];
    const core = text.trim();
    const result = lead + this.translateCore(core) + trail;
    if (this.cache.size > 20000) this.cache.clear();
    this.cache.set(text, result);
    return result;
  }

  private translateCore(core: string): string {
    const exact = this.whole.get(core);
    if (exact !== undefined) return exact;
    for (const template of this.templates) {
      const match = template.pattern.exec(core);
      if (!match) continue;
      let at = 1;
      return template.english.replace(ENGLISH_PLACEHOLDER, (_, _kind, one?: string, other?: string) =>
        counted((match[at++] ?? '').trim(), one, other),
      );
    }
    return tidy(this.byPhrase(core));
  }

  /** The longest known phrase at each place, left to right; anything unknown stays as it is. */
  private byPhrase(text: string): string {
    let out = '';
    let i = 0;
    while (i < text.length) {
      const ch = text[i]!;
      const candidates = HAN.test(ch) ? this.phrases.get(ch) : undefined;
      const found = candidates?.find(([key]) => text.startsWith(key, i));
      if (found) {
        const before = out.at(-1);
        out += (before && /[A-Za-z0-9)%]/.test(before) ? ' ' : '') + found[1];
        i += found[0].length;
        const after = text[i];
        if (after && /[A-Za-z0-9(]/.test(after)) out += ' ';
        continue;
      }
      const punctuation = PUNCTUATION[ch];
      out += punctuation ?? ch;
      i += 1;
    }
    return out;
  }
}

import { translateText } from './translate';

export const TRANSLATED_ATTRIBUTES = ['aria-label', 'title', 'placeholder', 'emptyContent'] as const;
// Observed besides the translated attributes: marking a subtree translate="no" later must be seen.
const OBSERVED_ATTRIBUTES = [...TRANSLATED_ATTRIBUTES, 'translate'];
const TEXT_NODE = 3;
const ELEMENT_NODE = 1;

// Never visible text; a portal host (the document body) may hold them.
const SKIPPED_ELEMENTS = new Set(['SCRIPT', 'STYLE', 'TEMPLATE', 'NOSCRIPT']);

const WORTH_TRANSLATING = /[A-Za-z\u3400-\u9fff]/;

// Source texts outlive any one wrapper: nested wrappers share them, and they go with their nodes.
const textSources = new WeakMap<Node, string>();
const attributeSources = new WeakMap<Element, Map<string, string>>();

type Translate = (text: string, language: string) => string;

const LANGUAGES = ['zh-CN', 'en-US'] as const;

/**
 * The text a node should show, or null to leave it. `remembered` is the source text seen before.
 * The source is taken again when the current text is neither the source nor one of its translations:
 * the application has written something new (a counter, a status that became Chinese).
 */
export function resolveText(
  current: string,
  remembered: string | undefined,
  language: string,
  translate: Translate,
): { source: string | undefined; show: string | null } {
  // A text with a Latin letter or an ideograph is never blank, so this also skips blank texts.
  if (!WORTH_TRANSLATING.test(current)) return { source: remembered, show: null };
  let source = remembered ?? current;
  if (current !== source && !LANGUAGES.some((l) => translate(source, l) === current)) source = current;
  const wanted = translate(source, language);
  return { source, show: wanted === current ? null : wanted };
}

export interface SubtreePassOptions {
  translate?: Translate;
}

/**
 * The standard `translate` attribute, inherited: "no" marks data (names of apps, companies, networks)
 * that must never be rewritten; "yes" (or "") turns translation back on below it.
 */
function translateFlag(element: Element, inherited: boolean): boolean {
  const value = element.getAttribute('translate');
  if (value === null) return inherited;
  const v = value.trim().toLowerCase();
  if (v === 'no') return false;
  if (v === 'yes' || v === '') return true;
  return inherited;
}

/** Whether the texts of an element are translatable, from its own and its ancestors' attributes. */
export function isTranslatable(element: Element): boolean {
  const chain: Element[] = [];
  for (let e: Element | null = element; e; e = e.parentElement) chain.push(e);
  let on = true;
  for (let i = chain.length - 1; i >= 0; i -= 1) on = translateFlag(chain[i]!, on);
  return on;
}

/** Translates one text node; true when it rewrote it. */
function visitText(node: Node, language: string, translate: Translate): boolean {
  const current = node.nodeValue ?? '';
  const { source, show } = resolveText(current, textSources.get(node), language, translate);
  if (source !== undefined) textSources.set(node, source);
  if (show === null) return false;
  node.nodeValue = show;
  return true;
}

/** Translates an element's translated attributes; answers how many it rewrote. */
function visitAttributes(element: Element, language: string, translate: Translate): number {
  if (!element.hasAttributes()) return 0;
  let changed = 0;
  for (const name of TRANSLATED_ATTRIBUTES) {
    const current = element.getAttribute(name);
    if (current === null) continue;
    let sources = attributeSources.get(element);
    const { source, show } = resolveText(current, sources?.get(name), language, translate);
    if (source !== undefined) {
      if (!sources) attributeSources.set(element, (sources = new Map()));
      sources.set(name, source);
    }
    if (show !== null) {
      element.setAttribute(name, show);
      changed += 1;
    }
  }
  return changed;
}

/** One translation pass over a subtree; returns how many texts it rewrote. */
export function translateSubtree(root: Element, language: string, options: SubtreePassOptions = {}): number {
  const translate = options.translate ?? translateText;
  let changed = 0;

  // A plain sibling walk with an explicit stack: much cheaper than tree walkers or selectors, and a
  // deep page cannot overflow the call stack.
  // Each entry carries whether its node (and its siblings) may be translated.
  const rootOn = isTranslatable(root);
  if (rootOn) changed += visitAttributes(root, language, translate);
  const stack: [Node | null, boolean][] = [[root.firstChild, rootOn]];
  while (stack.length > 0) {
    const [node, on] = stack.pop()!;
    if (!node) continue;
    stack.push([node.nextSibling, on]);
    if (node.nodeType === TEXT_NODE) {
      if (on && visitText(node, language, translate)) changed += 1;
    } else if (node.nodeType === ELEMENT_NODE) {
      const element = node as Element;
      if (SKIPPED_ELEMENTS.has(element.nodeName)) continue;
      const childOn = translateFlag(element, on);
      if (childOn) changed += visitAttributes(element, language, translate);
      stack.push([element.firstChild, childOn]);
    }
  }
  return changed;
}

/**
 * Translates what a batch of changes touched below `root`: the subtrees added, the texts changed, the
 * attributes set (a subtree whose `translate` attribute changed is passed over again as a whole).
 * A commit changes a few nodes of a page of thousands: only those are visited.
 */
export function translateChanges(
  root: Element,
  records: readonly MutationRecord[],
  language: string,
): number {
  const subtrees = new Set<Element>();
  const texts = new Set<Node>();
  const attributes = new Set<Element>();
  for (const record of records) {
    if (record.type === 'childList') {
      record.addedNodes.forEach((node) => {
        if (node.nodeType === ELEMENT_NODE) subtrees.add(node as Element);
        else if (node.nodeType === TEXT_NODE) texts.add(node);
      });
    } else if (record.type === 'characterData') {
      texts.add(record.target);
    } else if (record.attributeName === 'translate') {
      subtrees.add(record.target as Element);
    } else {
      attributes.add(record.target as Element);
    }
  }
  const inside = (node: Node) => node.isConnected && root.contains(node);
  let changed = 0;
  for (const element of subtrees) {
    if (inside(element) && !SKIPPED_ELEMENTS.has(element.nodeName))
      changed += translateSubtree(element, language);
  }
  for (const element of attributes) {
    if (inside(element) && isTranslatable(element))
      changed += visitAttributes(element, language, translateText);
  }
  for (const text of texts) {
    const parent = text.parentElement;
    if (!parent || !inside(text) || SKIPPED_ELEMENTS.has(parent.nodeName) || !isTranslatable(parent))
      continue;
    if (visitText(text, language, translateText)) changed += 1;
  }
  return changed;
}

/**
 * Keeps a subtree translated: one pass now, then, after every change the observer reports, a pass over
 * what changed. Our own writes cause one more report whose pass finds nothing to change.
 */
export class SubtreeTranslator {
  private observer: MutationObserver | null = null;
  private language: string;

  constructor(
    private readonly root: Element,
    language: string,
  ) {
    this.language = language;
  }

  start(): void {
    this.apply();
  }

  setLanguage(language: string): void {
    if (this.observer && language === this.language) return;
    this.language = language;
    this.apply();
  }

  private apply(): void {
    const language = this.language;
    this.observer?.disconnect();
    translateSubtree(this.root, language);
    this.observer = new MutationObserver((records) => {
      translateChanges(this.root, records, this.language);
    });
    this.observer.observe(this.root, {
      subtree: true,
      childList: true,
      characterData: true,
      attributes: true,
      attributeFilter: OBSERVED_ATTRIBUTES,
    });
  }

  stop(): void {
    this.observer?.disconnect();
    this.observer = null;
  }
}

/**
 * Keeps the component kit's portals translated: modals, drawers, popovers and tooltips are rendered
 * as children of the document body, outside every wrapper. Each body child except the ones `skip`
 * names (the application root, which has its own wrappers) gets a translator while it is attached.
 */
export class PortalTranslator {
  private observer: MutationObserver | null = null;
  private readonly translators = new Map<Element, SubtreeTranslator>();
  private language: string;

  constructor(
    private readonly host: Element,
    private readonly skip: (element: Element) => boolean,
    language: string,
  ) {
    this.language = language;
  }

  start(): void {
    for (const child of Array.from(this.host.children)) this.attach(child);
    this.observer = new MutationObserver((records) => {
      for (const record of records) {
        record.removedNodes.forEach((node) => this.detach(node));
        record.addedNodes.forEach((node) => {
          if (node.nodeType === ELEMENT_NODE && node.parentNode === this.host) this.attach(node as Element);
        });
      }
    });
    this.observer.observe(this.host, { childList: true });
  }

  setLanguage(language: string): void {
    this.language = language;
    for (const translator of this.translators.values()) translator.setLanguage(language);
  }

  stop(): void {
    this.observer?.disconnect();
    this.observer = null;
    for (const translator of this.translators.values()) translator.stop();
    this.translators.clear();
  }

  private attach(element: Element): void {
    if (this.translators.has(element) || SKIPPED_ELEMENTS.has(element.nodeName) || this.skip(element)) return;
    const translator = new SubtreeTranslator(element, this.language);
    this.translators.set(element, translator);
    translator.start();
  }

  private detach(node: Node): void {
    const translator = this.translators.get(node as Element);
    if (!translator) return;
    translator.stop();
    this.translators.delete(node as Element);
  }
}

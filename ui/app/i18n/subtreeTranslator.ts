import { translateText } from './translate';

export const TRANSLATED_ATTRIBUTES = ['aria-label', 'title', 'placeholder', 'emptyContent'] as const;
const TEXT_NODE = 3;
const ELEMENT_NODE = 1;

const WORTH_TRANSLATING = /[A-Za-z\u3400-\u9fff]/;

// Source texts outlive any one wrapper: nested wrappers share them, and they go with their nodes.
const textSources = new WeakMap<Node, string>();
const attributeSources = new WeakMap<Element, Map<string, string>>();

type Translate = (text: string, language: string) => string;

/**
 * The text a node should show, or null to leave it. `remembered` is the source text seen before.
 * The source is taken again when the current text is neither the source nor its translation: the
 * application has written something new (a counter, a status that became Chinese).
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
  let chinese: string | undefined;
  if (current !== source) {
    chinese = translate(source, 'zh-CN');
    if (current !== chinese) {
      source = current;
      chinese = undefined;
    }
  }
  const wanted = language === 'zh-CN' ? (chinese ?? translate(source, language)) : source;
  return { source, show: wanted === current ? null : wanted };
}

export interface SubtreePassOptions {
  translate?: Translate;
}

/** One translation pass over a subtree; returns how many texts it rewrote. */
export function translateSubtree(root: Element, language: string, options: SubtreePassOptions = {}): number {
  const translate = options.translate ?? translateText;
  let changed = 0;

  const visitText = (node: Node) => {
    const current = node.nodeValue ?? '';
    const { source, show } = resolveText(current, textSources.get(node), language, translate);
    if (source !== undefined) textSources.set(node, source);
    if (show !== null) {
      node.nodeValue = show;
      changed += 1;
    }
  };

  const visitAttributes = (element: Element) => {
    if (!element.hasAttributes()) return;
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
  };

  // A plain sibling walk with an explicit stack: much cheaper than tree walkers or selectors, and a
  // deep page cannot overflow the call stack.
  visitAttributes(root);
  const stack: (Node | null)[] = [root.firstChild];
  while (stack.length > 0) {
    const node = stack.pop();
    if (!node) continue;
    stack.push(node.nextSibling);
    if (node.nodeType === TEXT_NODE) visitText(node);
    else if (node.nodeType === ELEMENT_NODE) {
      visitAttributes(node as Element);
      stack.push(node.firstChild);
    }
  }
  return changed;
}

/**
 * Keeps a subtree translated: one pass now, then one after every change the observer reports.
 * Our own writes cause one more report whose pass finds nothing to change.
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
    this.observer = new MutationObserver(() => {
      translateSubtree(this.root, this.language);
    });
    this.observer.observe(this.root, {
      subtree: true,
      childList: true,
      characterData: true,
      attributes: true,
      attributeFilter: [...TRANSLATED_ATTRIBUTES],
    });
  }

  stop(): void {
    this.observer?.disconnect();
    this.observer = null;
  }
}

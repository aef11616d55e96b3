// Build step: the part of the style sheet that the entry document's first frame needs, so that the
// document can carry it inline and paint without waiting for the whole sheet (250 KB of rules, nearly all
// for screens that come later). Node only: it runs in the Vite build.
import { JSDOM } from 'jsdom';
import postcss, { type AtRule, type Rule } from 'postcss';

// States no element of a static first frame is in, and pseudo-elements: a rule with one of them is kept when
// the rest of its selector matches (the frame is still styled right when a state or a part shows up).
const STATE_OR_PART =
  /::?(?:before|after|placeholder|backdrop|marker|selection|file-selector-button|-webkit-[a-z-]+|-moz-[a-z-]+|hover|focus-visible|focus-within|focus|active|visited|disabled|enabled|checked|indeterminate|placeholder-shown|autofill|open|popover-open|invalid|user-invalid|valid|required|optional|read-only|read-write|target|default|in-range|out-of-range)(?![\w-])(?:\([^()]*\))?/g;

/** Whether `selector` matches an element of `doc`, a state or part aside; an unknown selector is kept. */
function selects(doc: Document, selector: string): boolean {
  const plain = selector.replace(STATE_OR_PART, '').trim();
  if (plain === '' || /[>+~]$/.test(plain)) return true;
  try {
    return doc.querySelector(plain) !== null;
  } catch {
    return true;
  }
}

function insideKeyframes(rule: Rule): boolean {
  const parent = rule.parent;
  return parent?.type === 'atrule' && /keyframes$/.test((parent as AtRule).name);
}

/**
 * The rules of `css` that style `markup` (a body's inner HTML), in their order and inside their @layer,
 * @media and @supports blocks; every at-rule that is not a block of rules (@property, @layer statements,
 * @keyframes, @font-face) stays. `htmlVariants` are the root element's attribute sets the markup is shown
 * under (the light and the dark theme): a rule is kept when it styles the markup under any of them.
 */
export function criticalCss(
  css: string,
  markup: string,
  htmlVariants: readonly Record<string, string>[] = [{}],
): string {
  const docs = htmlVariants.map((attributes) => {
    const doc = new JSDOM(`<!doctype html><html><head></head><body>${markup}</body></html>`).window.document;
    for (const [name, value] of Object.entries(attributes)) doc.documentElement.setAttribute(name, value);
    return doc;
  });
  const root = postcss.parse(css);
  root.walkRules((rule) => {
    if (insideKeyframes(rule)) return;
    const kept = rule.selectors.filter((selector) => docs.some((doc) => selects(doc, selector)));
    if (kept.length === 0) rule.remove();
    else rule.selectors = kept;
  });
  // Blocks left empty go too (deepest first, so a @layer holding only an emptied @media goes as well).
  const blocks: AtRule[] = [];
  root.walkAtRules((atRule) => {
    if (atRule.nodes && ['layer', 'media', 'supports', 'container'].includes(atRule.name))
      blocks.push(atRule);
  });
  for (const block of blocks.reverse()) if (block.nodes?.length === 0) block.remove();
  return root.toString();
}

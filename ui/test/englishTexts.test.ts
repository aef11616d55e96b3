// Every interface text written in Chinese has an English rendering: a page that adds one without an
// entry in its group's textEn.ts (or the product's uiTextEn.ts) would show Chinese on an English screen.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';
import { translateText } from '../app/i18n/translate';

const UI_ROOT = process.cwd();
const HAN = /[\u3400-\u9fff]/;
// The sign-in screens show fixed Chinese texts outside the translator; the blocks preview is
// development only; the tables are the translations themselves.
const LEFT_OUT = /(^auth\/|^app\/dev\/|\.test\.tsx?$|textZh\.ts$|textEn\.ts$|uiText(Zh|En)\.ts$)/;
// Not interface text: the initial of a user without a name.
const NOT_TEXT = new Set(['用']);

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return entry.name === 'node_modules' ? [] : sourceFiles(path);
    return /\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

/** The Chinese string literals, templates (each value as "7") and JSX texts of a module. */
export function chineseTexts(source: string, tsx: boolean): string[] {
  const file = ts.createSourceFile(
    'x',
    source,
    ts.ScriptTarget.Latest,
    true,
    tsx ? ts.ScriptKind.TSX : ts.ScriptKind.TS,
  );
  const found: string[] = [];
  const add = (text: string) => {
    const clean = text.replace(/\s+/g, ' ').trim();
    // "{{...}}" marks an i18n default: en-US reads that key from its resource file.
    if (HAN.test(clean) && !NOT_TEXT.has(clean) && !clean.includes('{{')) found.push(clean);
  };
  const isText = (node: ts.Node) =>
    ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node) || ts.isTemplateExpression(node);
  const hanFree = (node: ts.Node | undefined) =>
    node !== undefined &&
    (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node) || ts.isTemplateExpression(node)) &&
    !HAN.test(node.getText(file));
  // A text that carries its own English: ['加载更多', 'Load more'] or zh ? '…' : '…'.
  const paired = (node: ts.Node) => {
    const parent = node.parent;
    // Only a text can carry its own English: `id ? <IdCell label="提现编号" /> : '--'` is no pair.
    if (!parent || !isText(node)) return false;
    if (ts.isArrayLiteralExpression(parent))
      return parent.elements[0] === node && hanFree(parent.elements[1]);
    if (ts.isConditionalExpression(parent))
      return hanFree(
        parent.whenTrue === node ? parent.whenFalse : parent.whenFalse === node ? parent.whenTrue : undefined,
      );
    return false;
  };
  const visit = (node: ts.Node) => {
    if (paired(node)) return;
    if (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node) || ts.isJsxText(node))
      add(node.text);
    else if (ts.isTemplateExpression(node))
      add(node.head.text + node.templateSpans.map((span) => `7${span.literal.text}`).join(''));
    ts.forEachChild(node, visit);
  };
  visit(file);
  return found;
}

describe('English screens', () => {
  it('finds the Chinese texts of a module', () => {
    const source =
      "const a = '已保存'; const b = `${n} 分钟前`; const c = <p>本页重点 {x}</p>; const d = 'Saved';" +
      " const e = ['加载更多', 'Load more']; const f = zh ? `共 ${n} 条` : `${n} in all`;" +
      ' const g = id ? <IdCell label="提现编号" /> : \'--\';';
    expect(chineseTexts(source, true)).toEqual(['已保存', '7 分钟前', '本页重点', '提现编号']);
  });

  // Texts the translator once put together word by word on an en-US screen: a dialog's field read
  // "rules Status", a copy button "复制 Withdrawals编号", a campaign switch "Enable Advertiser".
  it.each([
    ['规则状态', 'Rule status'],
    ['提现编号', 'Withdrawal ID'],
    ['启用投放', 'Start delivery'],
  ])('%s reads "%s" as a whole', (text, english) => {
    expect(translateText(text, 'en-US')).toBe(english);
  });

  it('have an English rendering for every Chinese interface text', () => {
    const missing: string[] = [];
    for (const dir of ['root', 'app', 'shell', 'console']) {
      for (const path of sourceFiles(join(UI_ROOT, dir))) {
        const name = relative(UI_ROOT, path);
        if (LEFT_OUT.test(name)) continue;
        for (const text of chineseTexts(readFileSync(path, 'utf8'), path.endsWith('x'))) {
          const english = translateText(text, 'en-US');
          if (HAN.test(english)) missing.push(`${name}: ${text} → ${english}`);
        }
      }
    }
    expect(missing).toEqual([]);
  });
});

// The layers of the UI: the foundation (app/, shell/) reaches no page group and not the composition
// root that sits above it; the root composes everything. Cycles are importCycles.test.ts's concern.
import { describe, expect, it } from 'vitest';
import { importGraphOf, type ImportGraph } from './importGraph';

const UI_ROOT = process.cwd();
// console/ folders that are not page groups: the client and the shared page kit.
const NOT_PAGES = new Set(['api', 'shared']);

/** Whether a module belongs to a page group (console/<group>/...). */
export function isPageModule(module: string): boolean {
  const parts = module.split('/');
  return parts[0] === 'console' && parts.length > 2 && !NOT_PAGES.has(parts[1]!);
}

/** The modules a module reaches through its static imports, itself left out. */
export function reached(graph: ImportGraph, from: string): Set<string> {
  const seen = new Set<string>();
  const stack = [...(graph.get(from) ?? [])];
  while (stack.length > 0) {
    const next = stack.pop()!;
    if (seen.has(next)) continue;
    seen.add(next);
    stack.push(...(graph.get(next) ?? []));
  }
  return seen;
}

describe('layers', () => {
  it.each([
    ['console/supply/textZh.ts', true],
    ['console/pages.ts', false],
    ['console/shared/status.ts', false],
    ['console/api/monetizationApi.ts', false],
    ['app/i18n/translate.ts', false],
  ])('%s is a page module: %s', (module, expected) => {
    expect(isPageModule(module)).toBe(expected);
  });

  it('keep the foundation free of pages and of the root', () => {
    const graph = importGraphOf(UI_ROOT);
    // The walk must have seen the translator and the root, or it proves nothing.
    expect(graph.get('root/main.tsx')).toContain('console/pageTexts.ts');
    expect(graph.has('app/i18n/translate.ts')).toBe(true);
    const wrong: string[] = [];
    for (const module of graph.keys()) {
      if (!/^(app|shell)\//.test(module) || module.startsWith('app/dev/') || /\.test\.tsx?$/.test(module))
        continue;
      for (const target of reached(graph, module)) {
        if (isPageModule(target) || target.startsWith('root/')) wrong.push(`${module} -> ${target}`);
      }
    }
    expect(wrong).toEqual([]);
  });
});

import { describe, expect, it } from 'vitest';
import { findCycles, importGraphOf, importSpecifiers } from './importGraph';

// Vitest runs from the UI's directory (its config lives there).
const UI_ROOT = process.cwd();

describe('import specifiers', () => {
  it.each([
    ["import { a } from './a';", ['./a']],
    ["import type { T } from '../t';", ['../t']],
    ["import D, { b as c } from './d';\nimport * as ns from './ns';", ['./d', './ns']],
    ["import './side-effect.css';", ['./side-effect.css']],
    ["export * from './all';\nexport { x, type Y } from './some';", ['./all', './some']],
    ["import {\n  a,\n  b,\n} from './multi';", ['./multi']],
    ["const Page = lazy(() => import('./Page'));", []],
    ["// import { gone } from './commented';\n/* import './block'; */", []],
    ['const text = \'import { x } from "./not-code"\';', []],
  ])('%j', (source, specifiers) => {
    expect(importSpecifiers(source)).toEqual(specifiers);
  });
});

describe('cycle finder', () => {
  it.each([
    ['a chain', { a: ['b'], b: ['c'], c: [] }, []],
    ['two modules importing each other', { a: ['b'], b: ['a'] }, [['a', 'b', 'a']]],
    ['a longer loop', { a: ['b'], b: ['c'], c: ['a'], d: ['a'] }, [['a', 'b', 'c', 'a']]],
    ['a module importing itself', { a: ['a'] }, [['a', 'a']]],
    ['a diamond', { a: ['b', 'c'], b: ['d'], c: ['d'], d: [] }, []],
    [
      'two separate loops',
      { a: ['b'], b: ['a'], c: ['d'], d: ['c'] },
      [
        ['c', 'd', 'c'],
        ['a', 'b', 'a'],
      ],
    ],
  ] as const)('%s', (_name, edges, cycles) => {
    const graph = new Map(Object.entries(edges).map(([k, v]) => [k, [...v]]));
    expect(findCycles(graph).sort()).toEqual([...cycles].map((c) => [...c]).sort());
  });
});

describe('the UI', () => {
  it('has no import cycle', () => {
    const graph = importGraphOf(UI_ROOT);
    // The walk must have seen the sign-in stack, or it proves nothing.
    expect(graph.get('auth/renewal.ts')).toContain('auth/hostSession.ts');
    const cycles = findCycles(graph).map((cycle) => cycle.join(' -> '));
    expect(cycles).toEqual([]);
  });
});

import { describe, expect, it } from 'vitest';
import { menuMove, opensFlyout } from './menuKeys';

describe('menuMove', () => {
  it.each([
    // key, current, count, expected
    ['ArrowDown', -1, 3, 0],
    ['ArrowDown', 0, 3, 1],
    ['ArrowDown', 2, 3, 0],
    ['ArrowUp', -1, 3, 2],
    ['ArrowUp', 0, 3, 2],
    ['ArrowUp', 2, 3, 1],
    ['Home', 2, 3, 0],
    ['End', 0, 3, 2],
    ['ArrowDown', 0, 1, 0],
    ['ArrowDown', -1, 0, null],
    ['End', -1, 0, null],
    ['Tab', 1, 3, null],
    ['Enter', 1, 3, null],
    ['ArrowRight', 1, 3, null],
  ] as const)('%s from %i of %i → %s', (key, current, count, expected) => {
    expect(menuMove(key, current, count)).toBe(expected);
  });
});

describe('opensFlyout', () => {
  it.each([
    ['ArrowRight', true],
    ['ArrowDown', true],
    ['ArrowUp', false],
    ['ArrowLeft', false],
    ['Enter', false],
    [' ', false],
  ])('%j → %s', (key, expected) => {
    expect(opensFlyout(key)).toBe(expected);
  });
});

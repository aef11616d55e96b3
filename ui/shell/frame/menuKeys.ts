// Which entry of a vertical menu (flyout, avatar menu) a key moves to. Pure, so the frame's key
// handling stays a lookup.

/** The keys a menu reacts to by moving; anything else is left to the browser. */
export type MenuMoveKey = 'ArrowDown' | 'ArrowUp' | 'Home' | 'End';

/**
 * The index the key moves to among `count` entries, from `current` (-1 when no entry has focus);
 * the arrows wrap around. Null when the key does not move or there is nothing to move to.
 */
export function menuMove(key: string, current: number, count: number): number | null {
  if (count <= 0) return null;
  switch (key) {
    case 'ArrowDown':
      return current < 0 ? 0 : (current + 1) % count;
    case 'ArrowUp':
      return current < 0 ? count - 1 : (current - 1 + count) % count;
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}

/** Keys on a rail button that open its flyout and step into it (the flyout sits to the right). */
export function opensFlyout(key: string): boolean {
  return key === 'ArrowRight' || key === 'ArrowDown';
}

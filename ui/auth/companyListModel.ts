// Keys of the company field while it has a device history: the list opens and is walked with the
// arrows, Enter takes the highlighted company, Delete removes it from the history, Escape closes.
// Pure: the field only applies the outcome.

export interface CompanyListState {
  open: boolean;
  /** The highlighted entry, -1 for none. */
  active: number;
}

export type CompanyListEffect =
  | { kind: 'none' }
  | { kind: 'pick'; company: string }
  | { kind: 'remove'; company: string }
  /** Enter with nothing highlighted: the form moves on to the next field. */
  | { kind: 'next' };

export interface CompanyListOutcome {
  state: CompanyListState;
  effect: CompanyListEffect;
  /** Whether the key was used here (its default action is then prevented). */
  handled: boolean;
}

const CLOSED: CompanyListState = { open: false, active: -1 };

export function companyListKey(
  key: string,
  state: CompanyListState,
  companies: readonly string[],
  value: string,
): CompanyListOutcome {
  const count = companies.length;
  const highlighted =
    state.open && state.active >= 0 && state.active < count ? companies[state.active] : undefined;
  const unchanged = (handled: boolean, effect: CompanyListEffect = { kind: 'none' }) => ({
    state,
    effect,
    handled,
  });
  switch (key) {
    case 'ArrowDown':
    case 'ArrowUp': {
      if (count === 0) return unchanged(false);
      const down = key === 'ArrowDown';
      if (!state.open) {
        // Opening starts at the company already typed, when it is in the list.
        const typed = companies.indexOf(value.trim());
        return {
          state: { open: true, active: typed >= 0 ? typed : down ? 0 : count - 1 },
          effect: { kind: 'none' },
          handled: true,
        };
      }
      const from = state.active;
      const active = from < 0 ? (down ? 0 : count - 1) : (from + (down ? 1 : count - 1)) % count;
      return { state: { open: true, active }, effect: { kind: 'none' }, handled: true };
    }
    case 'Enter':
      if (highlighted !== undefined)
        return { state: CLOSED, effect: { kind: 'pick', company: highlighted }, handled: true };
      return { state: state.open ? CLOSED : state, effect: { kind: 'next' }, handled: true };
    case 'Escape':
      return state.open ? { state: CLOSED, effect: { kind: 'none' }, handled: true } : unchanged(false);
    case 'Delete': {
      if (highlighted === undefined) return unchanged(false);
      // The highlight stays on the entry that takes the removed one's place (or the new last one).
      const left = count - 1;
      const active = left === 0 ? -1 : Math.min(state.active, left - 1);
      return {
        state: { open: left > 0, active },
        effect: { kind: 'remove', company: highlighted },
        handled: true,
      };
    }
    default:
      return unchanged(false);
  }
}

import { describe, expect, it } from 'vitest';
import { companyListKey, type CompanyListOutcome, type CompanyListState } from './companyListModel';

const LIST = ['acme', 'globex', 'initech'];
const closed: CompanyListState = { open: false, active: -1 };
const openAt = (active: number): CompanyListState => ({ open: true, active });
const none = { kind: 'none' } as const;

describe('companyListKey', () => {
  it.each<[string, string, CompanyListState, readonly string[], string, CompanyListOutcome]>([
    [
      'ArrowDown opens at the first entry',
      'ArrowDown',
      closed,
      LIST,
      '',
      { state: openAt(0), effect: none, handled: true },
    ],
    [
      'ArrowUp opens at the last entry',
      'ArrowUp',
      closed,
      LIST,
      '',
      { state: openAt(2), effect: none, handled: true },
    ],
    [
      'opening starts at the typed company',
      'ArrowDown',
      closed,
      LIST,
      ' globex ',
      { state: openAt(1), effect: none, handled: true },
    ],
    [
      'ArrowDown from nothing highlighted',
      'ArrowDown',
      openAt(-1),
      LIST,
      '',
      { state: openAt(0), effect: none, handled: true },
    ],
    [
      'ArrowDown moves on',
      'ArrowDown',
      openAt(0),
      LIST,
      '',
      { state: openAt(1), effect: none, handled: true },
    ],
    [
      'ArrowDown wraps to the top',
      'ArrowDown',
      openAt(2),
      LIST,
      '',
      { state: openAt(0), effect: none, handled: true },
    ],
    [
      'ArrowUp wraps to the bottom',
      'ArrowUp',
      openAt(0),
      LIST,
      '',
      { state: openAt(2), effect: none, handled: true },
    ],
    [
      "arrows without a history are the input's",
      'ArrowDown',
      closed,
      [],
      '',
      { state: closed, effect: none, handled: false },
    ],
    [
      'Enter takes the highlighted company',
      'Enter',
      openAt(1),
      LIST,
      'ac',
      { state: closed, effect: { kind: 'pick', company: 'globex' }, handled: true },
    ],
    [
      'Enter with nothing highlighted moves on',
      'Enter',
      openAt(-1),
      LIST,
      'ac',
      { state: closed, effect: { kind: 'next' }, handled: true },
    ],
    [
      'Enter while closed moves on',
      'Enter',
      closed,
      LIST,
      'acme',
      { state: closed, effect: { kind: 'next' }, handled: true },
    ],
    ['Escape closes', 'Escape', openAt(1), LIST, '', { state: closed, effect: none, handled: true }],
    [
      'Escape while closed is not ours',
      'Escape',
      closed,
      LIST,
      '',
      { state: closed, effect: none, handled: false },
    ],
    [
      'Delete removes the highlighted entry',
      'Delete',
      openAt(1),
      LIST,
      '',
      { state: openAt(1), effect: { kind: 'remove', company: 'globex' }, handled: true },
    ],
    [
      'Delete of the last entry highlights the new last',
      'Delete',
      openAt(2),
      LIST,
      '',
      { state: openAt(1), effect: { kind: 'remove', company: 'initech' }, handled: true },
    ],
    [
      'Delete of the only entry closes the list',
      'Delete',
      openAt(0),
      ['acme'],
      '',
      { state: closed, effect: { kind: 'remove', company: 'acme' }, handled: true },
    ],
    [
      'Delete with nothing highlighted edits the text',
      'Delete',
      openAt(-1),
      LIST,
      'acme',
      { state: openAt(-1), effect: none, handled: false },
    ],
    [
      'Delete while closed edits the text',
      'Delete',
      closed,
      LIST,
      'acme',
      { state: closed, effect: none, handled: false },
    ],
    [
      'a highlight beyond a shrunk list is ignored',
      'Enter',
      openAt(5),
      LIST,
      '',
      { state: closed, effect: { kind: 'next' }, handled: true },
    ],
    [
      "other keys are the input's",
      'a',
      openAt(1),
      LIST,
      '',
      { state: openAt(1), effect: none, handled: false },
    ],
  ])('%s', (_name, key, state, companies, value, expected) => {
    expect(companyListKey(key, state, companies, value)).toEqual(expected);
  });
});

import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { HandoffNotice } from './HandoffNotice';
import {
  clearHandoffNotice,
  handoffNoticeFor,
  handoffNoticeOf,
  readHandoffNotice,
  rememberHandoffNotice,
  type HandoffNotice as Notice,
} from './handoffNotice';

beforeEach(() => sessionStorage.clear());

describe('handoffNoticeOf', () => {
  it.each([
    [
      'the display name and company',
      { display_name: 'Lumen Publisher', enterprise_name: 'Lumen Games' },
      { userKey: 'u:o', name: 'Lumen Publisher', company: 'Lumen Games' },
    ],
    [
      'the user name when there is no display name',
      { display_name: ' ', preferred_username: 'publisher', enterprise_name: 'Lumen Games' },
      { userKey: 'u:o', name: 'publisher', company: 'Lumen Games' },
    ],
    ['no company', { display_name: 'A', enterprise_name: 7 }, { userKey: 'u:o', name: 'A', company: '' }],
    ['nobody named', { enterprise_name: 'Lumen Games' }, null],
    ['no answer', null, null],
  ])('%s', (_name, answer, expected) => {
    expect(handoffNoticeOf(answer, 'u:o')).toEqual(expected);
  });
});

describe('handoffNoticeFor', () => {
  const notice: Notice = { userKey: 'alice:org1', name: 'Alice', company: 'A Co' };
  it.each([
    ['the user the hand-off signed in', notice, 'alice:org1', notice],
    ['someone else signed in since', notice, 'bob:org1', null],
    ['nobody signed in', notice, null, null],
    ['no notice', null, 'alice:org1', null],
  ] as const)('%s', (_name, stored, signedIn, expected) => {
    expect(handoffNoticeFor(stored, signedIn)).toEqual(expected);
  });

  it('reads back what was stored, and nothing once cleared or when the stored text is not a notice', () => {
    rememberHandoffNotice(notice);
    expect(readHandoffNotice()).toEqual(notice);
    clearHandoffNotice();
    expect(readHandoffNotice()).toBeNull();
    sessionStorage.setItem('orvane_handoff_notice', '{"userKey":1}');
    expect(readHandoffNotice()).toBeNull();
  });
});

describe('HandoffNotice', () => {
  const notice: Notice = { userKey: 'alice:org1', name: 'Alice Liu', company: 'Lumen Games' };

  it('names who was signed in, and "not me" signs out', async () => {
    rememberHandoffNotice(notice);
    const signOut = vi.fn(async () => undefined);
    render(<HandoffNotice signedInUserKey={() => 'alice:org1'} signOut={signOut} />);
    expect(screen.getByTestId('handoff-notice')).toHaveTextContent('Alice Liu（Lumen Games）');
    fireEvent.click(screen.getByRole('button', { name: '不是我，退出登录' }));
    expect(signOut).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(readHandoffNotice()).toBeNull());
  });

  it('keeps the notice and says so when the sign-out fails', async () => {
    rememberHandoffNotice(notice);
    const signOut = vi.fn(() => Promise.reject(new Error('session io: busy')));
    render(<HandoffNotice signedInUserKey={() => 'alice:org1'} signOut={signOut} />);
    fireEvent.click(screen.getByRole('button', { name: '不是我，退出登录' }));
    expect(await screen.findByText(/退出失败/)).toBeInTheDocument();
    expect(readHandoffNotice()).toEqual(notice);
  });

  it('goes away for good when the user confirms it is them', () => {
    rememberHandoffNotice(notice);
    render(<HandoffNotice signedInUserKey={() => 'alice:org1'} signOut={vi.fn()} />);
    fireEvent.click(screen.getByRole('button', { name: '知道了' }));
    expect(screen.queryByTestId('handoff-notice')).toBeNull();
    expect(readHandoffNotice()).toBeNull();
  });

  it('shows nothing to another user signed in later', () => {
    rememberHandoffNotice(notice);
    render(<HandoffNotice signedInUserKey={() => 'bob:org1'} signOut={vi.fn()} />);
    expect(screen.queryByTestId('handoff-notice')).toBeNull();
  });
});

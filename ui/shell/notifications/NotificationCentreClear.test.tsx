// Calling off the clear question, in a module of its own: in a file whose earlier tests pressed other
// dialogs' buttons, the press state left behind swallows this click (a test-environment artefact).
import { screen, waitFor, within, fireEvent } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flush, note, openCentre } from './bellTestKit';

beforeEach(() => vi.useFakeTimers({ shouldAdvanceTime: false }));
afterEach(() => vi.useRealTimers());

describe('the centre', () => {
  it('keeps everything when the clear is called off', async () => {
    const { adapter } = await openCentre([note('n1')]);
    fireEvent.click(screen.getByText('清空'));
    await flush();
    const ask = screen.getByRole('alertdialog');
    fireEvent.click(within(ask).getByRole('button', { name: '取消' }));
    // The question's closing animation runs on animation frames, which only real time moves on.
    vi.useRealTimers();
    await waitFor(() => expect(ask).not.toBeInTheDocument(), { timeout: 8000 });
    expect(screen.getByTestId('notification-centre')).toBeInTheDocument();
    expect(adapter.clear).not.toHaveBeenCalled();
    expect(screen.getByText('title n1')).toBeInTheDocument();
  });
});

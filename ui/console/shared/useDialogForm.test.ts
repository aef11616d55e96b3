import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useDialogForm } from './useDialogForm';

const fresh = () => ({ name: '' });

describe('useDialogForm', () => {
  it.each([
    ['a refusal keeps the dialog open with what was typed', false, true, 'typed'],
    ['a success closes it and starts afresh', true, false, ''],
  ])('%s', (_case, ok, openAfter, nameAfter) => {
    const { result } = renderHook(() => useDialogForm(fresh));
    act(() => result.current.open({ name: 'edited' }));
    expect(result.current.dialog).toMatchObject({ isOpen: true, values: { name: 'edited' } });
    act(() => result.current.dialog.onValuesChange({ name: 'typed' }));
    let answer = !ok;
    act(() => {
      answer = result.current.settle(ok);
    });
    expect(answer).toBe(ok);
    expect(result.current.dialog.isOpen).toBe(openAfter);
    expect(result.current.values.name).toBe(nameAfter);
  });

  it('opens again with what it held when given nothing', () => {
    const { result } = renderHook(() => useDialogForm(fresh));
    act(() => result.current.dialog.onValuesChange({ name: 'draft' }));
    act(() => result.current.dialog.onClose());
    act(() => result.current.open());
    expect(result.current.dialog).toMatchObject({ isOpen: true, values: { name: 'draft' } });
  });
});

import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ShownOfNote } from './ShownOfNote';

describe('ShownOfNote', () => {
  it.each([
    [20, 118, '显示 20 条，共 118 条'],
    [118, 118, null],
    [5, 3, null],
  ])('%i shown of %i → %j', (shown, total, note) => {
    const { container } = render(<ShownOfNote shown={shown} total={total} unit="lines" data-count="" />);
    const found = container.querySelector('[data-count]');
    expect(found?.textContent ?? null).toBe(note);
    if (found) expect(found).toHaveAttribute('translate', 'no');
  });
});

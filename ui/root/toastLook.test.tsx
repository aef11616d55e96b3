import { HeroUIProvider } from '@heroui/react';
import { act, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import ToastHost from './ToastHost';
import { showToast, type ToastKind } from './toastLook';

describe('the console toast', () => {
  it.each<[ToastKind, string, string]>([
    ['success', 'text-success', 'bg-success-50'],
    ['danger', 'text-danger', 'bg-danger-50'],
  ])('%s: the theme surface, text and border, the icon in its colour', async (kind, iconClass, kitTint) => {
    render(
      <HeroUIProvider disableAnimation>
        <ToastHost />
      </HeroUIProvider>,
    );
    await act(async () => showToast(kind, `toast ${kind}`));
    const title = await screen.findByText(`toast ${kind}`);
    const base = title.closest('[data-toast]')!;
    expect(base).not.toBeNull();
    const classes = base.className.split(/\s+/);
    expect(classes).toEqual(
      expect.arrayContaining([
        'bg-[color:var(--color-content1)]',
        'text-[color:var(--color-foreground)]',
        'border',
        'border-solid',
        'border-[color:var(--color-default-200)]',
      ]),
    );
    // The kit's tinted surface and coloured text are gone.
    expect(classes).not.toContain(kitTint);
    expect(classes.filter((c) => /^(bg|text|border)-(success|danger)/.test(c))).toEqual([]);
    expect(base.querySelector('[aria-label="descriptionIcon"]')!.getAttribute('class')).toContain(iconClass);
  });
});

// The look of the console's short toasts (the language switch, a failed logout): the surface, text
// and border of the theme rather than the kit's tinted toasts; only the icon carries the colour.
import { addToast } from '@heroui/react';

export const TOAST_TIMEOUT_MS = 3000;

export type ToastKind = 'success' | 'danger';

const SURFACE = {
  base: 'bg-[color:var(--color-content1)] text-[color:var(--color-foreground)] border border-solid border-[color:var(--color-default-200)]',
  title: 'text-[color:var(--color-foreground)]',
  description: 'text-[color:var(--color-foreground)]',
};

/** The kit's classes for a toast of this kind (the icon in the success or danger colour on white). */
export function toastClassNames(kind: ToastKind) {
  return {
    ...SURFACE,
    icon: kind === 'success' ? 'text-success [&_path]:text-white' : 'text-danger [&_path]:text-white',
  };
}

export function showToast(kind: ToastKind, title: string): void {
  addToast({ title, color: kind, classNames: toastClassNames(kind) });
}

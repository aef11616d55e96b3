// Driving a console page in a component test as a person would: open it in a role view, press the
// button that opens a dialog, type into a field by its form name.
import { fireEvent, render, screen } from '@testing-library/react';
import type { ComponentType } from 'react';
import type { RoleView } from '../app/access/access';
import type { ConsolePageProps, MonetizationApi } from '../console/pageContract';

/** Renders a page as the page shell does, in one role view (with scopes where the page reads them). */
export function renderPage(
  Page: ComponentType<ConsolePageProps>,
  view: RoleView,
  api: MonetizationApi,
  scopes: readonly string[] = [],
) {
  return render(<Page view={view} api={api} apiBase="" scopes={scopes} />);
}

/** Presses the page's button of this name once it shows; resolves to the dialog it opens. */
export async function openDialog(button: string): Promise<HTMLElement> {
  fireEvent.click(await screen.findByRole('button', { name: button }));
  return screen.findByRole('dialog');
}

/** The open dialog's input of this form name. */
export function dialogInput(name: string): HTMLInputElement {
  const input = document.querySelector<HTMLInputElement>(`[role="dialog"] input[name="${name}"]`);
  if (!input) throw new Error(`no field ${name} in the dialog`);
  return input;
}

/** Types into the open dialog's input of this form name. */
export function typeInDialog(name: string, value: string): void {
  fireEvent.change(dialogInput(name), { target: { value } });
}

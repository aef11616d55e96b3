import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ThemeProvider, useTheme } from './ThemeProvider';
import { THEME_STORAGE_KEY, parseThemePreference, resolveTheme } from './themePreference';

type Listener = (event: MediaQueryListEvent) => void;

function fakeSystemScheme(dark: boolean) {
  const listeners = new Set<Listener>();
  const query = {
    matches: dark,
    addEventListener: (_: string, listener: Listener) => listeners.add(listener),
    removeEventListener: (_: string, listener: Listener) => listeners.delete(listener),
  };
  vi.stubGlobal(
    'matchMedia',
    vi.fn(() => query),
  );
  return (next: boolean) => {
    query.matches = next;
    for (const listener of listeners) listener({ matches: next } as MediaQueryListEvent);
  };
}

function Probe() {
  const { theme, resolved, setTheme } = useTheme();
  return (
    <div>
      <span data-testid="state">{`${theme}/${resolved}`}</span>
      <button onClick={() => setTheme('dark')}>dark</button>
    </div>
  );
}

beforeEach(() => document.documentElement.classList.remove('light', 'dark'));
afterEach(() => vi.unstubAllGlobals());

describe('theme preference', () => {
  it.each([
    ['light', 'light'],
    ['dark', 'dark'],
    ['auto', 'auto'],
    ['Dark', 'auto'],
    [null, 'auto'],
  ])('stored %j reads as %s', (stored, expected) => {
    expect(parseThemePreference(stored)).toBe(expected);
  });

  it.each([
    ['light', true, 'light'],
    ['dark', false, 'dark'],
    ['auto', true, 'dark'],
    ['auto', false, 'light'],
  ] as const)('%s with system dark %s resolves to %s', (preference, systemDark, expected) => {
    expect(resolveTheme(preference, systemDark)).toBe(expected);
  });
});

describe('ThemeProvider', () => {
  it('follows the system scheme at once under auto and sets the root class and colour scheme', () => {
    const setSystem = fakeSystemScheme(false);
    render(
      <ThemeProvider>
        <Probe />
      </ThemeProvider>,
    );
    expect(screen.getByTestId('state')).toHaveTextContent('auto/light');
    expect(document.documentElement.classList.contains('light')).toBe(true);
    act(() => setSystem(true));
    expect(screen.getByTestId('state')).toHaveTextContent('auto/dark');
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    expect(document.documentElement.classList.contains('light')).toBe(false);
    expect(document.documentElement.style.colorScheme).toBe('dark');
  });

  it('stores a chosen preference at once and picks up one changed in another window', () => {
    fakeSystemScheme(false);
    render(
      <ThemeProvider>
        <Probe />
      </ThemeProvider>,
    );
    fireEvent.click(screen.getByText('dark'));
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe('dark');
    expect(screen.getByTestId('state')).toHaveTextContent('dark/dark');

    localStorage.setItem(THEME_STORAGE_KEY, 'light');
    act(() => {
      window.dispatchEvent(new StorageEvent('storage', { key: THEME_STORAGE_KEY, newValue: 'light' }));
    });
    expect(screen.getByTestId('state')).toHaveTextContent('light/light');
  });
});

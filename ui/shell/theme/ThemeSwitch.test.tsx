import { HeroUIProvider } from '@heroui/react';
import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ThemeProvider } from './ThemeProvider';
import { ThemeSwitch } from './ThemeSwitch';
import { THEME_STORAGE_KEY } from './themePreference';

function renderSwitch() {
  return render(
    <ThemeProvider>
      <HeroUIProvider>
        <ThemeSwitch />
      </HeroUIProvider>
    </ThemeProvider>,
  );
}

describe('ThemeSwitch', () => {
  it('offers light, dark and auto with the default Chinese labels and marks the stored one', () => {
    localStorage.setItem(THEME_STORAGE_KEY, 'light');
    renderSwitch();
    expect(screen.getByRole('radiogroup', { name: '主题' })).toBeInTheDocument();
    const radios = screen.getAllByRole('radio');
    expect(radios.map((r) => r.getAttribute('aria-label'))).toEqual(['浅色', '深色', '跟随系统']);
    expect(radios.map((r) => r.getAttribute('aria-checked'))).toEqual(['true', 'false', 'false']);
    // Light theme: the accent at alpha 0x1F behind the action-coloured icon.
    expect(radios[0]!.style.backgroundColor).toBe('rgba(117, 96, 47, 0.12)');
    expect(radios[0]!.style.color).toBe('rgb(117, 96, 47)');
  });

  it('pressing a button stores that preference and tints it for the dark theme', () => {
    renderSwitch();
    fireEvent.click(screen.getByRole('radio', { name: '深色' }));
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe('dark');
    const dark = screen.getByRole('radio', { name: '深色' });
    expect(dark).toHaveAttribute('aria-checked', 'true');
    expect(dark.style.backgroundColor).toBe('rgba(216, 193, 139, 0.2)');
    expect(dark.style.color).toBe('rgb(255, 255, 255)');
    expect(document.documentElement.classList.contains('dark')).toBe(true);
  });
});

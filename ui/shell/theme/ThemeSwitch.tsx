import { Tooltip } from '@heroui/react';
import { Monitor, Moon, Sun, type LucideIcon } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { PRODUCT_PALETTES } from './palette';
import { useTheme } from './ThemeProvider';
import type { ThemePreference } from './themePreference';

const OPTIONS: { value: ThemePreference; key: string; fallback: string; Icon: LucideIcon }[] = [
  { value: 'light', key: 'theme.light', fallback: '浅色', Icon: Sun },
  { value: 'dark', key: 'theme.dark', fallback: '深色', Icon: Moon },
  { value: 'auto', key: 'theme.auto', fallback: '跟随系统', Icon: Monitor },
];

/** Three icon buttons in the top bar: light, dark, follow the system. */
export function ThemeSwitch() {
  const { t } = useTranslation('common');
  const { theme, resolved, setTheme } = useTheme();
  const dark = resolved === 'dark';
  const accent = dark ? PRODUCT_PALETTES.monetization.bright : PRODUCT_PALETTES.monetization.action;

  return (
    <div
      role="radiogroup"
      aria-label={t('theme.label', { defaultValue: '主题' })}
      className="inline-flex items-center gap-0.5"
    >
      {OPTIONS.map(({ value, key, fallback, Icon }) => {
        const label = t(key, { defaultValue: fallback });
        const selected = theme === value;
        return (
          <Tooltip key={value} content={label} placement="bottom" delay={300}>
            <button
              type="button"
              role="radio"
              aria-checked={selected}
              aria-label={label}
              onClick={() => setTheme(value)}
              className="inline-flex h-[22px] w-6 items-center justify-center rounded-md text-default-500 transition-colors hover:text-foreground"
              style={
                selected
                  ? { backgroundColor: `${accent}${dark ? '33' : '1F'}`, color: dark ? '#FFFFFF' : accent }
                  : undefined
              }
            >
              <Icon size={14} aria-hidden />
            </button>
          </Tooltip>
        );
      })}
    </div>
  );
}

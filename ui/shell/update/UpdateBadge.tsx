// The top bar's upgrade button: shown while the installed version is behind the release train.
import { Download, RefreshCw } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { PRODUCT_PALETTES } from '../theme/palette';
import { checkForUpdate, launcherUpgradeUrl, type BadgeState } from './updateModel';

export const UPDATE_CHECK_MS = 360 * 60 * 1000;
const BUSY_MS = 900;

export interface UpdateConfig {
  productId: string;
  apiBase: string | undefined;
  channel?: string;
  getAccessToken: () => string | null | undefined | Promise<string | null | undefined>;
  /** The installed version as the host reports it. */
  installedVersion: () => Promise<string | null | undefined>;
  /** Hands the launcher link to the operating system (the host's URL opener). */
  openLink: (url: string) => void;
  fetchImpl?: typeof fetch;
}

const ACCENT = PRODUCT_PALETTES.monetization.action;
// On the dark top bar the text takes the palette's bright accent (and a lighter red): the light
// theme's inks are too dark to read there.
const ACCENT_ON_DARK = PRODUCT_PALETTES.monetization.bright;
const FORCED_ON_DARK = '#F97066';

export function badgeLook(tier: BadgeState['tier']) {
  if (tier === 'forced') {
    return {
      labelKey: 'update.required',
      label: '升级必需',
      color: '#B42318',
      darkColor: FORCED_ON_DARK,
      background: 'rgba(180,35,24,0.10)',
      border: 'rgba(180,35,24,0.22)',
    };
  }
  return {
    labelKey: 'update.available',
    label: '可升级',
    color: ACCENT,
    darkColor: ACCENT_ON_DARK,
    background: `${ACCENT}16`,
    border: `${ACCENT}33`,
  };
}

export function UpdateBadge({ config }: { config: UpdateConfig }) {
  const { t } = useTranslation('common');
  const [badge, setBadge] = useState<BadgeState | null>(null);
  const [busy, setBusy] = useState(false);
  const busyTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  // A new configuration starts over with an immediate check.
  useEffect(() => {
    let live = true;
    const check = () =>
      checkForUpdate({ ...config, channel: config.channel ?? 'stable' }).then((next) => {
        if (live && next !== undefined) setBadge(next);
      });
    void check();
    const timer = setInterval(() => void check(), UPDATE_CHECK_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [config]);

  useEffect(() => () => clearTimeout(busyTimer.current), []);

  if (!badge) return null;
  const look = badgeLook(badge.tier);
  const Icon = busy ? RefreshCw : Download;
  const label = t(look.labelKey, { defaultValue: look.label });
  const action = t('update.action', {
    defaultValue: '升级 {{product}} 到 {{version}}',
    product: config.productId,
    version: badge.version,
  });
  return (
    <button
      type="button"
      data-testid="update-badge"
      data-tier={badge.tier}
      title={t('update.tooltip', { defaultValue: '升级到 {{version}}', version: badge.version })}
      // The name starts with what the button shows, so a user who says what they see finds it.
      aria-label={t('update.name', {
        defaultValue: '{{label}} {{version}}：{{action}}',
        label,
        version: badge.version,
        action,
      })}
      onClick={() => {
        setBusy(true);
        config.openLink(launcherUpgradeUrl(config.productId));
        clearTimeout(busyTimer.current);
        busyTimer.current = setTimeout(() => setBusy(false), BUSY_MS);
      }}
      className="inline-flex h-8 items-center gap-1.5 rounded-full px-3 text-xs font-medium text-[var(--badge-ink)] transition-[filter] hover:brightness-95 dark:text-[var(--badge-ink-dark)]"
      style={{
        ['--badge-ink' as string]: look.color,
        ['--badge-ink-dark' as string]: look.darkColor,
        background: look.background,
        border: `1px solid ${look.border}`,
      }}
    >
      <Icon size={14} aria-hidden className={busy ? 'animate-spin' : undefined} />
      <span>{label}</span>{' '}
      <span translate="no" className="font-mono text-[11px] text-default-500">
        {badge.version}
      </span>
    </button>
  );
}

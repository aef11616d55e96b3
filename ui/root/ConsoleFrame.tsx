// The console's configuration of the product frame.
import { HeroUIProvider } from '@heroui/react';
import { BellRing, Command, Languages, LogOut } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { useTranslation } from 'react-i18next';
import { logout } from '../auth/renewal';
import { hostBridge } from '../auth/hostBridge';
import { RenewalNotice } from '../auth/RenewalNotice';
import {
  getAccessToken,
  getDisplayName,
  getScopes,
  getValidTokens,
  isAuthenticated,
  onTokensChanged,
} from '../auth/tokenStore';
import { createIdentityApi } from '../shell/avatar/identityApi';
import { NotificationBell } from '../shell/notifications/NotificationBell';
import type { GoTo } from '../shell/notifications/notificationModel';
import { createNotificationsAdapter } from '../shell/notifications/notificationsAdapter';
import { UpdateBadge, type UpdateConfig } from '../shell/update/UpdateBadge';
import { DesktopNotifySettings, desktopNotifyMenuLabel } from '../shell/desktop/DesktopNotifySettings';
import { useDesktopNotifier } from '../shell/desktop/useDesktopNotifier';
import { CommandPalette, isPaletteShortcut, paletteButtonLabel } from '../shell/palette/CommandPalette';
import { paletteEntries } from '../shell/palette/paletteModel';
import { recentObjects } from '../shell/palette/recentObjects';
import {
  ProductFrame,
  type AvatarMenuEntry,
  type FrameAuth,
  type FrameUser,
} from '../shell/frame/ProductFrame';
import { ThemeSwitch } from '../shell/theme/ThemeSwitch';
import { hasAnyScope, roleViewOf } from '../app/access/access';
import { filterNavByScopes, NAV_GROUPS } from '../app/access/navigation';
import { API_ORIGIN, AVATAR_SERVICE, DEFAULT_API_BASE } from '../app/api/config';
import { createConsoleApiFetch, selectedOrgId } from '../app/api/consoleApiFetch';
import { useLanguageSwitch } from '../app/i18n/useLanguageSwitch';
import { PALETTE_PAGES } from './palettePages';
import { showToast } from './toastLook';

export function frameUser(): FrameUser | null {
  if (!isAuthenticated()) return null;
  const display = getDisplayName();
  const name = display || 'Orvane User';
  const at = name.indexOf(' · ');
  return { name, username: at >= 0 ? name.slice(at + 3) : name };
}

const frameAuth: FrameAuth = {
  onAuthChanged: (listener) => onTokensChanged(() => listener()),
  getUser: frameUser,
  getSelectedOrgId: () => selectedOrgId(getValidTokens()),
  hasAnyScope,
};

// Made once: the bell keeps one stream per adapter, so a redraw must not make a new one.
const consoleFetch = createConsoleApiFetch({ getAccessToken, getValidTokens });
const notifications = createNotificationsAdapter(consoleFetch, {
  base: API_ORIGIN,
  getToken: getAccessToken,
});
const identity = {
  api: createIdentityApi(consoleFetch),
  avatarService: AVATAR_SERVICE,
  apiOrigin: API_ORIGIN,
};

async function installedVersion(): Promise<string | null> {
  const bridge = hostBridge();
  if (!bridge?.appVersion) throw new Error('no host version');
  return bridge.appVersion();
}

/** The web view hands a launcher link to the operating system when the window navigates to it. */
function openLink(url: string): void {
  window.location.href = url;
}

export function logoutFailedText(prefix: string, error: unknown): string {
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return `${prefix}: ${message || prefix}`;
}

/**
 * The kit's provider starts here, under the gate: the sign-in screen uses none of the kit, so the kit's
 * runtime (its motion library above all) stays out of the first screen's code.
 */
export default function ConsoleFrame({ children }: { children?: ReactNode }) {
  return (
    <HeroUIProvider>
      <ConsoleFrameContent>{children}</ConsoleFrameContent>
    </HeroUIProvider>
  );
}

function ConsoleFrameContent({ children }: { children?: ReactNode }) {
  const { t, i18n } = useTranslation('nav');
  const language = useLanguageSwitch((message) => showToast('success', message));
  const navigate = useNavigate();
  const goTo = useCallback(
    (target: GoTo) => {
      if (target.kind === 'route') navigate(target.path);
      // A new window of another site goes to the system browser.
      else window.open(target.url, '_blank', 'noopener,noreferrer');
    },
    [navigate],
  );
  // Built anew with each language (a redraw), which also checks again, as a fresh start would.
  const updates = useMemo<UpdateConfig>(
    () => ({
      productId: 'monetization',
      apiBase: DEFAULT_API_BASE,
      getAccessToken,
      installedVersion,
      openLink,
    }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [language.label],
  );

  const uiLanguage = i18n.language === 'en-US' ? 'en-US' : 'zh-CN';
  const offerDesktop = useDesktopNotifier();
  const [desktopSettings, setDesktopSettings] = useState(false);
  const [palette, setPalette] = useState(false);
  const paletteItems = useCallback(() => {
    const scopes = getScopes();
    return paletteEntries(
      PALETTE_PAGES,
      recentObjects(),
      { view: roleViewOf(scopes), hasAnyScope },
      uiLanguage,
    );
  }, [uiLanguage]);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isPaletteShortcut(event)) return;
      event.preventDefault();
      setPalette(true);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const menu = useMemo<AvatarMenuEntry[]>(() => {
    const failed = t('logoutFailed', { defaultValue: '退出失败，请重试' });
    return [
      { key: 'lang', label: language.label, icon: Languages, onAction: () => void language.toggle() },
      {
        key: 'desktopNotifications',
        label: desktopNotifyMenuLabel(uiLanguage),
        icon: BellRing,
        onAction: () => setDesktopSettings(true),
      },
      {
        key: '__logout__',
        label: t('logout', { defaultValue: '退出登录' }),
        icon: LogOut,
        danger: true,
        onAction: () => {
          logout({ redirectTo: '/' }).catch((error: unknown) =>
            showToast('danger', logoutFailedText(failed, error)),
          );
        },
      },
    ];
  }, [t, language, uiLanguage]);

  return (
    <ProductFrame
      brand={{
        appName: 'Orvane Monetization',
        logo: <img src="/logos/orvane-monetization.svg" alt="Orvane Monetization" width={32} height={32} />,
      }}
      navGroups={NAV_GROUPS}
      filterGroups={filterNavByScopes}
      avatarMenu={menu}
      auth={frameAuth}
      i18nNs="nav"
      identity={identity}
      topBarEnd={
        <>
          <RenewalNotice />
          <button
            type="button"
            onClick={() => setPalette(true)}
            aria-label={`${paletteButtonLabel(uiLanguage)} (Ctrl+K)`}
            title={`${paletteButtonLabel(uiLanguage)} (Ctrl+K)`}
            className="flex h-8 w-8 items-center justify-center rounded-medium text-current opacity-80 hover:opacity-100"
            data-testid="command-palette-button"
          >
            <Command size={18} aria-hidden />
          </button>
          <UpdateBadge config={updates} />
          <NotificationBell adapter={notifications} onGoTo={goTo} onArrival={offerDesktop} />
          <ThemeSwitch />
        </>
      }
    >
      {children}
      <CommandPalette
        isOpen={palette}
        onOpenChange={setPalette}
        entries={paletteItems}
        language={uiLanguage}
        onChoose={(entry) => navigate(entry.path)}
      />
      <DesktopNotifySettings
        isOpen={desktopSettings}
        onClose={() => setDesktopSettings(false)}
        language={uiLanguage}
      />
    </ProductFrame>
  );
}

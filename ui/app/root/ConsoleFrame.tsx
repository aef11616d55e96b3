// The console's configuration of the product frame.
import { Languages, LogOut } from 'lucide-react';
import { useMemo, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { logout } from '../../auth/renewal';
import { getDisplayName, getValidTokens, isAuthenticated, onTokensChanged } from '../../auth/tokenStore';
import {
  ProductFrame,
  type AvatarMenuEntry,
  type FrameAuth,
  type FrameUser,
} from '../../shell/frame/ProductFrame';
import { ThemeSwitch } from '../../shell/theme/ThemeSwitch';
import { hasAnyScope } from '../access/access';
import { filterNavByScopes, NAV_GROUPS } from '../access/navigation';
import { selectedOrgId } from '../api/consoleApiFetch';
import { useLanguageSwitch } from '../i18n/useLanguageSwitch';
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

export function logoutFailedText(prefix: string, error: unknown): string {
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return `${prefix}: ${message || prefix}`;
}

export default function ConsoleFrame({ children }: { children?: ReactNode }) {
  const { t } = useTranslation('nav');
  const language = useLanguageSwitch((message) => showToast('success', message));

  const menu = useMemo<AvatarMenuEntry[]>(() => {
    const failed = t('logoutFailed', { defaultValue: '退出失败，请重试' });
    return [
      { key: 'lang', label: language.label, icon: Languages, onAction: () => void language.toggle() },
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
  }, [t, language]);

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
      topBarEnd={
        <>
          {/* Places kept for the update badge and the notification bell. */}
          <span data-slot-name="update-badge" />
          <span data-slot-name="notification-bell" />
          <ThemeSwitch />
        </>
      }
    >
      {children}
    </ProductFrame>
  );
}

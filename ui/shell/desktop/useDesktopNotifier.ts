// One desktop notifier per signed-in frame, fed by the bell's stream arrivals.
import { useCallback, useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { currentUserKey } from '../../auth/tokenStore';
import { hostBridge } from '../../auth/hostBridge';
import type { AppNotification } from '../notifications/notificationModel';
import { createDesktopNotifier, loadDesktopPrefs, type DesktopNotifier } from './desktopNotifier';
import type { DesktopLanguage } from './desktopNotifyModel';

export function useDesktopNotifier(): (n: AppNotification) => void {
  const { i18n } = useTranslation();
  const language = useRef<DesktopLanguage>('zh-CN');
  useEffect(() => {
    language.current = i18n.language === 'en-US' ? 'en-US' : 'zh-CN';
  }, [i18n.language]);
  const notifier = useRef<DesktopNotifier | null>(null);

  useEffect(() => {
    const bridge = hostBridge();
    if (!bridge) return undefined; // a plain browser has its own tab title and the toast
    const made = createDesktopNotifier({
      send: (message) => bridge.invoke('notification.send', { ...message }),
      isFocused: async () => (await bridge.invoke('window.is_focused')) === true,
      prefs: () => loadDesktopPrefs(currentUserKey()),
      language: () => language.current,
    });
    notifier.current = made;
    return () => {
      made.dispose();
      if (notifier.current === made) notifier.current = null;
    };
  }, []);

  return useCallback((n: AppNotification) => void notifier.current?.offer(n), []);
}

// "桌面通知" in the avatar menu: which categories reach the desktop, per user.
import { Button, Modal, ModalBody, ModalContent, ModalFooter, ModalHeader, Switch } from '@heroui/react';
import { useState } from 'react';
import { currentUserKey } from '../../auth/tokenStore';
import { loadDesktopPrefs, saveDesktopPrefs } from './desktopNotifier';
import {
  DESKTOP_CATEGORIES,
  desktopCategoryLabel,
  type DesktopLanguage,
  type DesktopPrefs,
} from './desktopNotifyModel';

const TEXT = {
  'zh-CN': {
    title: '桌面通知',
    hint: '窗口不在前台时，以下需要处理的事项会通过系统通知提醒你。',
    done: '完成',
  },
  'en-US': {
    title: 'Desktop notifications',
    hint: 'While the window is in the background, these items that need you arrive as system notifications.',
    done: 'Done',
  },
} as const;

export function desktopNotifyMenuLabel(language: DesktopLanguage): string {
  return TEXT[language].title;
}

export interface DesktopNotifySettingsProps {
  isOpen: boolean;
  onClose: () => void;
  language: DesktopLanguage;
}

export function DesktopNotifySettings({ isOpen, onClose, language }: DesktopNotifySettingsProps) {
  return (
    <Modal isOpen={isOpen} onClose={onClose} size="md" data-testid="desktop-notify-settings">
      <ModalContent>
        {/* Mounted with each opening: it shows what is stored for the user signed in now. */}
        <SettingsBody onClose={onClose} language={language} />
      </ModalContent>
    </Modal>
  );
}

function SettingsBody({ onClose, language }: Omit<DesktopNotifySettingsProps, 'isOpen'>) {
  const [prefs, setPrefs] = useState<DesktopPrefs>(() => loadDesktopPrefs(currentUserKey()));
  const text = TEXT[language];

  const toggle = (category: (typeof DESKTOP_CATEGORIES)[number], on: boolean) => {
    const next = { ...prefs, [category]: on };
    setPrefs(next);
    saveDesktopPrefs(currentUserKey(), next);
  };

  return (
    <>
      <ModalHeader translate="no">{text.title}</ModalHeader>
      <ModalBody>
        <p className="text-small text-default-500" translate="no">
          {text.hint}
        </p>
        <div className="flex flex-col gap-3" translate="no">
          {DESKTOP_CATEGORIES.map((category) => (
            <Switch
              key={category}
              isSelected={prefs[category]}
              onValueChange={(on) => toggle(category, on)}
              data-category={category}
            >
              {desktopCategoryLabel(category, language)}
            </Switch>
          ))}
        </div>
      </ModalBody>
      <ModalFooter>
        <Button color="primary" onPress={onClose}>
          <span translate="no">{text.done}</span>
        </Button>
      </ModalFooter>
    </>
  );
}

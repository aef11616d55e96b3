// The platform's payout settings, kept per user on this device so they are asked for once.
import { useCallback, useState } from 'react';
import { STORAGE_KEYS, readKey, writeKey } from '../../app/storage';
import { storedPayoutSettings, withPayoutSettings, type PayoutSettings } from './withdrawalModel';

function currentUser(): string {
  return readKey('local', STORAGE_KEYS.sessionUserKey) ?? '';
}

export function usePayoutSettings(): [PayoutSettings, (next: PayoutSettings) => void] {
  const [settings, setSettings] = useState<PayoutSettings>(() =>
    storedPayoutSettings(readKey('local', STORAGE_KEYS.payoutSettings), currentUser()),
  );
  const save = useCallback((next: PayoutSettings) => {
    setSettings(next);
    writeKey(
      'local',
      STORAGE_KEYS.payoutSettings,
      withPayoutSettings(readKey('local', STORAGE_KEYS.payoutSettings), currentUser(), next),
    );
  }, []);
  return [settings, save];
}

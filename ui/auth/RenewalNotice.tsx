// A quiet word in the top bar while renewal is failing because the platform is away: the user is still
// signed in and renewal is being retried. Nothing is drawn otherwise.
import { CloudOff } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { onRenewalTroubleChanged, renewalTrouble } from './renewal';
import { troubleNotice } from './renewalBackoffModel';

export function RenewalNotice() {
  const { i18n } = useTranslation();
  const [trouble, setTrouble] = useState(renewalTrouble);
  const [now, setNow] = useState(() => Date.now());
  useEffect(
    () =>
      onRenewalTroubleChanged((next) => {
        setTrouble(next);
        setNow(Date.now());
      }),
    [],
  );
  // The countdown in the explanation follows the clock while there is one.
  useEffect(() => {
    if (!trouble) return undefined;
    const timer = window.setInterval(() => setNow(Date.now()), 1000);
    return () => window.clearInterval(timer);
  }, [trouble]);
  if (!trouble) return null;
  const notice = troubleNotice(trouble, now);
  const pick = i18n.language === 'en-US' ? 'en' : 'zh';
  return (
    <span
      role="status"
      data-testid="renewal-notice"
      title={notice.detail[pick]}
      translate="no"
      className="flex items-center gap-1 whitespace-nowrap text-xs text-default-500"
    >
      <CloudOff size={14} aria-hidden />
      <span>{notice.label[pick]}</span>
      <span className="sr-only">{notice.detail[pick]}</span>
    </span>
  );
}

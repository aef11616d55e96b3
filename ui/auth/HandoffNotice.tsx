// The line under the frame's top bar after a launcher hand-off signed in while nobody was: who it is,
// and a one-click way out when it is not the person at the window.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { clearHandoffNotice, handoffNoticeFor, readHandoffNotice } from './handoffNotice';
import { logout } from './logout';
import { currentUserKey, isAuthenticated } from './tokenStore';

export interface HandoffNoticeProps {
  /** The user signed in now, or null. */
  signedInUserKey?: () => string | null;
  signOut?: () => Promise<void>;
}

const signedInHere = () => (isAuthenticated() ? currentUserKey() : null);

export function HandoffNotice({
  signedInUserKey = signedInHere,
  signOut = () => logout(),
}: HandoffNoticeProps) {
  const { t } = useTranslation('nav');
  const [notice, setNotice] = useState(() => handoffNoticeFor(readHandoffNotice(), signedInUserKey()));
  const [failed, setFailed] = useState(false);
  if (!notice) return null;
  const who = notice.company ? `${notice.name}（${notice.company}）` : notice.name;
  const dismiss = () => {
    clearHandoffNotice();
    setNotice(null);
  };
  const notMe = () => {
    setFailed(false);
    signOut().then(clearHandoffNotice, () => setFailed(true));
  };
  return (
    <div
      role="status"
      data-testid="handoff-notice"
      className="mb-4 flex flex-wrap items-center gap-3 rounded-lg border border-warning-300 bg-warning-50 px-4 py-2 text-sm text-warning-800 dark:border-warning-600 dark:bg-warning-900/30 dark:text-warning-200"
    >
      <span className="flex-1">
        {t('handoff.signedInAs', { defaultValue: '已通过启动器登录为' })}{' '}
        <strong translate="no">{who}</strong>
        {failed ? ` · ${t('logoutFailed', { defaultValue: '退出失败，请重试' })}` : null}
      </span>
      <button
        type="button"
        className="rounded-md border border-current px-3 py-1 font-medium"
        onClick={notMe}
      >
        {t('handoff.notMe', { defaultValue: '不是我，退出登录' })}
      </button>
      <button type="button" className="rounded-md px-3 py-1" onClick={dismiss}>
        {t('handoff.itsMe', { defaultValue: '知道了' })}
      </button>
    </div>
  );
}

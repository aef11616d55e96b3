// The SSO buttons under the password form: each sends the web view to the server's authorize address.
import { useState } from 'react';
import { ssoStartUrl, SSO_PROVIDERS } from './sso';
import { rememberSsoAttempt } from './ssoAttempt';

export const ssoNavigation = {
  load(url: string): void {
    window.location.assign(url);
  },
};

export interface SsoSectionProps {
  providers: readonly string[];
  ssoApiBase: string;
  ssoApp?: string;
  company: string;
  text: (key: string) => string;
  onError: (message: string) => void;
}

export function SsoSection({ providers, ssoApiBase, ssoApp, company, text, onError }: SsoSectionProps) {
  const [pending, setPending] = useState<string | null>(null);
  const shown = SSO_PROVIDERS.filter((p) => providers.includes(p.id));

  const start = (provider: string) => {
    if (!ssoApiBase || pending) return;
    if (!company.trim()) {
      onError(text('login.ssoNeedCompany'));
      return;
    }
    onError('');
    setPending(provider);
    // The server hands the attempt's state back in the result; only that result is taken without asking.
    const attempt = rememberSsoAttempt(provider);
    ssoNavigation.load(
      ssoStartUrl(ssoApiBase, provider, window.location.origin, company, ssoApp, attempt.state),
    );
  };

  return (
    <div className="mt-5">
      <div className="flex items-center gap-3 text-xs text-white/50">
        <span className="h-px flex-1 bg-white/10" />
        {text('or')}
        <span className="h-px flex-1 bg-white/10" />
      </div>
      <div className="mt-4 flex justify-center gap-5">
        {shown.map((p) => {
          const title = text(p.titleKey);
          const isPending = pending === p.id;
          return (
            <button
              key={p.id}
              type="button"
              title={title}
              aria-label={title}
              disabled={pending !== null}
              data-sso-provider={p.id}
              onClick={() => start(p.id)}
              className="flex h-12 w-12 items-center justify-center rounded-full transition-transform hover:scale-[1.08]"
              style={{
                boxShadow: `0 6px 18px ${p.color}66`,
                cursor: pending !== null ? 'wait' : 'pointer',
                opacity: pending !== null && !isPending ? 0.4 : 1,
                animation: isPending ? 'orvane-sso-pulse 1s ease-in-out infinite' : undefined,
              }}
            >
              <img
                src={p.logo}
                alt={p.alt}
                width={44}
                height={44}
                draggable={false}
                className="h-11 w-11 rounded-full object-contain"
              />
            </button>
          );
        })}
      </div>
      <p className="mt-3 text-center text-xs text-white/50">{text('login.orUseSso')}</p>
    </div>
  );
}

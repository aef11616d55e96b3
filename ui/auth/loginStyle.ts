// The sign-in view's own look: hidden scroll bars, glass inputs, the SSO pulse and the history pop-over.
import { useLayoutEffect } from 'react';

export const LOGIN_STYLE_ID = 'orvane-auth-loginpage-style';

export function loginStyleText(popoverBg: string): string {
  return `
.orvane-auth-login { scrollbar-width: none; }
.orvane-auth-login::-webkit-scrollbar { display: none; }
.orvane-auth-login .orvane-auth-input {
  background: rgba(255,255,255,0.06); border: 1px solid rgba(255,255,255,0.12); color: #f5f5f7;
  border-radius: 0.75rem; padding: 0.6rem 0.85rem; width: 100%; outline: none;
}
.orvane-auth-login .orvane-auth-input::placeholder { color: rgba(245,245,247,0.45); }
.orvane-auth-login .orvane-auth-input:focus { border-color: rgba(255,255,255,0.35); background: rgba(255,255,255,0.09); }
@keyframes orvane-sso-pulse { 0% { transform: scale(1); } 50% { transform: scale(0.92); } 100% { transform: scale(1); } }
.orvane-auth-login-popover { background: ${popoverBg}f2; border: 1px solid rgba(255,255,255,0.12); border-radius: 0.75rem;
  box-shadow: 0 12px 32px rgba(0,0,0,0.45); }
`;
}

/**
 * Installs the view's own style element and hides the body's overflow while the view is shown: before the
 * view's first paint, which must look like the entry document's first frame it replaces.
 */
export function useLoginStyle(popoverBg: string) {
  useLayoutEffect(() => {
    const style = document.createElement('style');
    style.id = LOGIN_STYLE_ID;
    style.textContent = loginStyleText(popoverBg);
    document.head.appendChild(style);
    const previous = document.body.style.overflow;
    document.body.style.overflow = 'hidden';
    return () => {
      style.remove();
      document.body.style.overflow = previous;
    };
  }, [popoverBg]);
}

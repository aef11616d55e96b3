// The element of every console route: the page shell for the current path and the user's scopes.
import { useLocation } from 'react-router';
import { getAccessToken, getScopes } from '../auth/tokenStore';
import { payeeRoleOf } from '../app/access/access';
import { DEFAULT_API_BASE } from '../app/api/config';
import { MonetizationPageShell } from './MonetizationPageShell';

export default function ConsolePage() {
  const location = useLocation();
  const scopes = getScopes();
  return (
    <MonetizationPageShell
      scopes={scopes}
      payeeRole={payeeRoleOf(scopes)}
      apiBase={DEFAULT_API_BASE}
      getAccessToken={getAccessToken}
      activePath={location.pathname}
      className="min-h-full"
    />
  );
}

// The console's "/sso/result": commits the exchanged tokens through the shared session.
import { useLocation, useNavigate } from 'react-router';
import { FullScreenSpinner, useAuth } from '../auth/AuthProvider';
import { storeLoginTokens } from '../auth/hostSession';
import { tokensOfAnswer } from '../auth/passwordLogin';
import { SsoResultPage } from '../auth/SsoResultPage';
import { DEFAULT_API_BASE } from '../app/api/config';

export default function SsoResultRoute() {
  const navigate = useNavigate();
  const auth = useAuth();
  const { search } = useLocation();
  // Whether someone is signed in decides what a result may do: wait for the first catch-up.
  if (auth.isLoading) return <FullScreenSpinner />;
  return (
    <SsoResultPage
      search={search}
      apiBase={DEFAULT_API_BASE}
      orgSelectPath="/"
      onNavigate={(path, { replace }) => navigate(path, { replace })}
      onTokenReceived={(answer) => {
        const email = typeof answer.email === 'string' ? answer.email : null;
        const stored = storeLoginTokens(tokensOfAnswer(answer), email);
        auth.sync();
        return stored;
      }}
    />
  );
}

import { createApiFetch, type ApiRequest } from './apiFetch';
import { API_ORIGIN } from './config';

import { STORAGE_KEYS } from '../storage';

export const SELECTED_ORG_STORAGE_KEY = STORAGE_KEYS.selectedOrgId;

type Maybe<T> = T | null | undefined;

/** The organisation of the valid token record, else the one picked earlier on this machine. */
export function selectedOrgId(validTokens: Maybe<{ orgId?: Maybe<string> }>): string | null {
  if (validTokens?.orgId) return validTokens.orgId;
  try {
    return localStorage.getItem(SELECTED_ORG_STORAGE_KEY);
  } catch {
    return null;
  }
}

export interface ConsoleAuth {
  getAccessToken: () => Maybe<string> | Promise<Maybe<string>>;
  getValidTokens: () => Maybe<{ orgId?: Maybe<string> }>;
}

/** The console's `apiFetch`: identity, avatar and notifications, with token, organisation and cookies. */
export function createConsoleApiFetch(auth: ConsoleAuth): ApiRequest {
  return createApiFetch({
    baseUrl: API_ORIGIN,
    tokenProvider: async () => auth.getAccessToken(),
    orgIdProvider: () => selectedOrgId(auth.getValidTokens()),
  });
}

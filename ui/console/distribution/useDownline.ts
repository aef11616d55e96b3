import { useCallback } from 'react';
import { normalizeReportResult, type NormalizedReport } from '../api/normalize';
import type { MonetizationApi } from '../api/monetizationApi';

/** The one call of each distribution page: the caller's downline rows. */
export function useDownlineLoad(api: MonetizationApi): () => Promise<NormalizedReport> {
  return useCallback(async () => {
    return normalizeReportResult(await api.listDownline());
  }, [api]);
}

import { useCallback } from 'react';
import { normalizeReportResult, type NormalizedReport } from '../api/normalize';
import type { MonetizationApi } from '../api/monetizationApi';

/** The one call of each distribution page: the caller's downline rows, marked on arrival. */
export function useDownlineLoad(api: MonetizationApi, mark: string): () => Promise<NormalizedReport> {
  return useCallback(async () => {
    const result = normalizeReportResult(await api.listDownline());
    performance.mark(mark);
    return result;
  }, [api, mark]);
}

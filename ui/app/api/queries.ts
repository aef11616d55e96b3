type QueryValue = string | number | boolean | null | undefined;
// A pair marked `always` is sent even when empty (the ranking call needs its unit and range).
type QueryPair = [string, QueryValue] | [string, QueryValue, 'always'];

function withQuery(path: string, pairs: QueryPair[]): string {
  const params = new URLSearchParams();
  for (const [key, value, always] of pairs) {
    if (value) params.append(key, String(value));
    else if (always) params.append(key, value == null ? '' : String(value));
  }
  const query = params.toString();
  return query ? `${path}?${query}` : path;
}

export function limitQuery(path: string, params?: { limit?: number }): string {
  return params?.limit ? `${path}?limit=${encodeURIComponent(String(params.limit))}` : path;
}

export function adGroupListQuery(path: string, params?: { campaignId?: string; limit?: number }): string {
  return withQuery(path, [
    ['campaign_id', params?.campaignId],
    ['limit', params?.limit],
  ]);
}

export function directAdListQuery(path: string, params?: { adGroupId?: string; limit?: number }): string {
  return withQuery(path, [
    ['ad_group_id', params?.adGroupId],
    ['limit', params?.limit],
  ]);
}

export function templateListQuery(path: string, params?: { pageCode?: string; userId?: string }): string {
  return withQuery(path, [
    ['page_code', params?.pageCode],
    ['user_id', params?.userId],
  ]);
}

export function rankingQuery(
  path: string,
  params: { adUnitId: string; country?: string; from: string; to: string },
): string {
  return withQuery(path, [
    ['ad_unit_id', params.adUnitId, 'always'],
    ['country', params.country],
    ['from', params.from, 'always'],
    ['to', params.to, 'always'],
  ]);
}

export interface AuditLogParams {
  limit?: number;
  offset?: number;
  actorUserId?: string;
  resourceType?: string;
  source?: string;
  startDate?: string;
  endDate?: string;
}

export function auditLogQuery(path: string, params?: AuditLogParams): string {
  return withQuery(path, [
    ['limit', params?.limit],
    ['offset', params?.offset],
    ['actorUserId', params?.actorUserId],
    ['resourceType', params?.resourceType],
    ['source', params?.source],
    ['startDate', params?.startDate],
    ['endDate', params?.endDate],
  ]);
}

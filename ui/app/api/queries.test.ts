import { describe, expect, it } from 'vitest';
import {
  adGroupListQuery,
  auditLogQuery,
  directAdListQuery,
  limitQuery,
  rankingQuery,
  templateListQuery,
} from './queries';

describe('query builders', () => {
  it.each([
    ['limitQuery without a record', limitQuery('/p'), '/p'],
    ['limitQuery with 0', limitQuery('/p', { limit: 0 }), '/p'],
    ['limitQuery with 50', limitQuery('/p', { limit: 50 }), '/p?limit=50'],
    [
      'adGroupListQuery in order',
      adGroupListQuery('/g', { limit: 5, campaignId: 'c 1' }),
      '/g?campaign_id=c+1&limit=5',
    ],
    ['adGroupListQuery empty', adGroupListQuery('/g', { campaignId: '' }), '/g'],
    ['directAdListQuery', directAdListQuery('/d', { adGroupId: 'ag&1' }), '/d?ad_group_id=ag%261'],
    [
      'templateListQuery',
      templateListQuery('/t', { pageCode: 'report', userId: 'u1' }),
      '/t?page_code=report&user_id=u1',
    ],
    [
      'rankingQuery without country',
      rankingQuery('/r', { adUnitId: 'au1', from: '2026-01-01', to: '2026-01-31' }),
      '/r?ad_unit_id=au1&from=2026-01-01&to=2026-01-31',
    ],
    [
      'rankingQuery with country',
      rankingQuery('/r', { adUnitId: 'au1', country: 'CN', from: 'a', to: 'b' }),
      '/r?ad_unit_id=au1&country=CN&from=a&to=b',
    ],
    [
      'rankingQuery keeps its fixed keys when empty',
      rankingQuery('/r', { adUnitId: '', from: '', to: '' }),
      '/r?ad_unit_id=&from=&to=',
    ],
    [
      'auditLogQuery offset 0',
      auditLogQuery('/a', { limit: 20, offset: 0, source: 'api' }),
      '/a?limit=20&source=api',
    ],
    [
      'auditLogQuery full',
      auditLogQuery('/a', {
        endDate: '2026-02-01',
        startDate: '2026-01-01',
        source: 'ui',
        resourceType: 'withdrawal',
        actorUserId: 'u 9',
        offset: 40,
        limit: 20,
      }),
      '/a?limit=20&offset=40&actorUserId=u+9&resourceType=withdrawal&source=ui&startDate=2026-01-01&endDate=2026-02-01',
    ],
    ['auditLogQuery none', auditLogQuery('/a'), '/a'],
  ])('%s', (_case, actual, expected) => {
    expect(actual).toBe(expected);
  });

  it('limitQuery percent-encodes as a URI component', () => {
    expect(limitQuery('/p', { limit: '1 0' as unknown as number })).toBe('/p?limit=1%200');
  });
});

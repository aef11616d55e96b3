import { describe, expect, it } from 'vitest';
import { translateText } from '../../app/i18n/translate';
import {
  INITIAL_CAMPAIGN_STATE,
  adForm,
  adGroupForm,
  advertiserName,
  advertiserOptions,
  campaignSwitch,
  fillPreviewPick,
  answerId,
  campaignForm,
  campaignMetrics,
  campaignStrip,
  canSubmitReview,
  creativeForm,
  fillForm,
  fillPreviewText,
  rechargeForm,
  rechargeStatusText,
  spendForm,
  walletRow,
  wrapAnswer,
  type CampaignState,
} from './advertiserModel';

const state = (changes: Partial<CampaignState>): CampaignState => ({ ...INITIAL_CAMPAIGN_STATE, ...changes });
const NOW = new Date('2026-12-13T03:04:05.000Z');

describe('campaign form', () => {
  it.each([
    [{}, [], { name: 'New campaign', bid: '1.000000', status: 'draft' }],
    [
      { campaignName: ' Spring ', bid: ' 2.5 ', dailyBudget: ' 100 ', totalBudget: '' },
      [],
      { name: 'Spring', bid: '2.5', status: 'draft', dailyBudget: '100' },
    ],
    [{ bid: '0' }, ['Bid must be positive'], undefined],
    [{ bid: '-1' }, ['Bid must be positive'], undefined],
    [{ bid: '1e3' }, ['Bid must be positive'], undefined],
    [{ bid: '0.0000001' }, ['Bid allows at most 6 decimal places'], undefined],
    [
      { bid: '', dailyBudget: '-5', totalBudget: 'x' },
      ['Bid must be positive', 'Daily budget must be positive', 'Total budget must be positive'],
      undefined,
    ],
  ])('%j → errors %j, body %j', (changes, errors, body) => {
    const result = campaignForm(state(changes));
    expect(result).toEqual(body ? { errors, body } : { errors });
    if (body) expect(Object.keys(result.body!).sort()).toEqual(Object.keys(body).sort());
  });
});

describe('ad group form', () => {
  it.each([
    [{ campaignId: 'cmp_1' }, [], { campaignId: 'cmp_1', name: 'Default ad group', status: 'active' }],
    [
      { campaignId: ' cmp_1 ', adGroupName: 'US', adGroupBid: '1.4' },
      [],
      { campaignId: 'cmp_1', name: 'US', bid: '1.4', status: 'active' },
    ],
    [{ campaignId: 'cmp_1', adGroupBid: '-1' }, ['Bid must be positive'], undefined],
    [{ adGroupBid: '-1' }, ['Campaign is required', 'Bid must be positive'], undefined],
  ])('%j → errors %j, body %j', (changes, errors, body) => {
    const result = adGroupForm(state(changes));
    expect(result.errors).toEqual(errors);
    expect(result.body).toEqual(body);
    // A blank bid is left out of the body, not sent as an empty or undefined member.
    if (body && !('bid' in body)) expect(Object.keys(result.body!)).not.toContain('bid');
  });
});

describe('ad form', () => {
  it.each([
    [
      { adGroupId: 'adg', creativeId: 'crv', landingUrl: '   https://shop.example/x ' },
      [],
      'https://shop.example/x',
    ],
    [{ adGroupId: 'adg', creativeId: 'crv', landingUrl: 'http://a' }, [], 'http://a'],
    [
      { adGroupId: 'adg', creativeId: 'crv', landingUrl: 'ftp://a' },
      ['Landing URL must start with http:// or https://'],
      undefined,
    ],
    [
      { adGroupId: 'adg', creativeId: 'crv', landingUrl: 'javascript:alert(1)' },
      ['Landing URL must start with http:// or https://'],
      undefined,
    ],
    [
      {},
      ['Ad group is required', 'Creative is required', 'Landing URL must start with http:// or https://'],
      undefined,
    ],
  ])('%j → errors %j', (changes, errors, url) => {
    const result = adForm(state(changes));
    expect(result.errors).toEqual(errors);
    expect(result.body?.landingUrl).toBe(url);
  });
});

describe('spend, fill preview, creative and recharge forms', () => {
  it.each([
    [{ campaignId: 'c', adGroupId: 'g' }, ['Ad is required']],
    [{ campaignId: 'c', adGroupId: 'g', adId: 'a', spend: '0' }, ['Spend must be positive']],
    [{}, ['Campaign is required', 'Ad group is required', 'Ad is required']],
  ])('spend %j is refused with %j', (changes, errors) => {
    expect(spendForm(state(changes), NOW)).toEqual({ errors });
  });

  it('records the default spend for today (UTC), as typed', () => {
    expect(spendForm(state({ campaignId: 'c', adGroupId: 'g', adId: 'a' }), NOW).body).toEqual({
      campaignId: 'c',
      adGroupId: 'g',
      adId: 'a',
      spend: '0.500000',
      date: '2026-12-13',
    });
  });

  it.each([
    ['', 'unit_1'],
    ['  unit_4 ', 'unit_4'],
  ])('a fill preview for ad unit %j asks for %s in US', (adUnit, adUnitId) => {
    expect(fillForm(state({ adUnit }), NOW)).toEqual({
      errors: [],
      body: { adUnitId, country: 'US', ts: '2026-12-13T03:04:05.000Z' },
    });
  });

  it.each([
    ['image', ' cdn://x.png ', [], { type: 'image', materialRef: 'cdn://x.png' }],
    ['', '', ['Type is required', 'Material ref is required'], undefined],
    ['video', '  ', ['Material ref is required'], undefined],
  ])('creative %j %j → %j', (type, ref, errors, body) => {
    expect(creativeForm(type, ref)).toEqual(body ? { errors, body } : { errors });
  });

  it.each([
    ['100.000000', [], { amount: '100.000000', currency: 'USD' }],
    [' 0.1 ', [], { amount: '0.1', currency: 'USD' }],
    ['0', ['Amount must be positive'], undefined],
    ['12,5', ['Amount must be positive'], undefined],
    ['1.1234567', ['Amount allows at most 6 decimal places'], undefined],
  ])('recharge %j → %j', (amount, errors, body) => {
    expect(rechargeForm(amount)).toEqual(body ? { errors, body } : { errors });
  });
});

describe('answers', () => {
  it.each([
    [{ id: 'cmp_9' }, 'cmp_9'],
    [{ id: 42 }, '42'],
    [{ id: '' }, undefined],
    ['cmp_9', undefined],
    [null, undefined],
    [['cmp_9'], undefined],
  ])('the id of %j is %j', (answer, id) => {
    expect(answerId(answer)).toBe(id);
  });

  it.each([
    [{ status: 'filled', id: 'ad_1' }, '可投放状态 filled'],
    [{ id: 'ad_1' }, '可投放状态 ad_1'],
    ['no-fill', '可投放状态 已选择'],
  ])('fill preview %j reads %s', (answer, text) => {
    expect(fillPreviewText(wrapAnswer(answer))).toBe(text);
  });

  it.each([
    [{ status: 'succeeded', currency: 'USD' }, '充值状态 succeeded'],
    [{ currency: 'USD' }, '充值状态 USD'],
    [true, '充值状态 已记录'],
  ])('recharge answer %j reads %s', (answer, text) => {
    expect(rechargeStatusText(wrapAnswer(answer))).toBe(text);
  });
});

describe('chips, strip and figures', () => {
  it.each([
    ['draft', true],
    ['rejected', true],
    ['changes_requested', true],
    ['pending', false],
    ['approved', false],
    [undefined, false],
  ])('creative %s: submittable %s', (status, submittable) => {
    expect(canSubmitReview(status)).toBe(submittable);
  });

  it.each([
    [{}, ['草稿', '未设置', '待补充']],
    [{ campaignId: 'c', totalBudget: '9', creativeId: 'crv' }, ['已关联', '已设置', '处理中']],
  ])('strip for %j reads %j', (changes, statuses) => {
    expect(campaignStrip(state(changes)).map((item) => item.status)).toEqual(statuses);
  });

  it('sums budgets and spend and counts active campaigns', () => {
    const metrics = campaignMetrics({
      campaigns: [
        { status: 'active', daily_budget: '500', total_spend: '10.25' },
        { status: 'paused', daily_budget: null, totalSpend: 4 },
      ],
      adGroups: [{}],
      ads: [],
      advertisers: [],
    });
    const fixed = (n: number) =>
      n.toLocaleString(undefined, { minimumFractionDigits: 2, maximumFractionDigits: 2 });
    expect(metrics.map((m) => [m.value, m.hint])).toEqual([
      ['2', '1 个投放中'],
      [fixed(500), '已设置上限'],
      [fixed(14.25), '直接投放消耗'],
      ['1', '定向设置'],
      ['0', '可投放素材'],
    ]);
    expect(metrics[0]?.tone).toBe('good');
  });

  it('shows a wallet as the server sent it', () => {
    expect(
      walletRow({
        currency: 'USD',
        available_amount: '8620.000000',
        spentTotal: '1',
        updated_at: '2026-12-13T08:00:00Z',
      }),
    ).toEqual({
      currency: 'USD',
      updatedAt: '2026-12-13T08:00:00Z',
      available: '8620.000000',
      spent: '1',
    });
  });
});

describe('whom a write is for', () => {
  // The platform has no campaigns, creatives or wallets of its own: it must choose the advertiser.
  it.each([
    ['platform, none chosen', 'platform', '', ['Advertiser is required'], undefined],
    ['platform, chosen', 'platform', ' ent_brightcart ', [], 'ent_brightcart'],
    ['advertiser sends none', 'advertiser', 'ent_other', [], undefined],
  ] as const)('%s', (_case, view, advertiserId, errors, sent) => {
    for (const result of [
      campaignForm(state({ advertiserId }), view),
      creativeForm('image', 'cdn://x.png', view, advertiserId),
      rechargeForm('100', view, advertiserId),
    ]) {
      expect(result.errors).toEqual(errors);
      if (errors.length === 0) expect(result.body?.advertiserId).toBe(sent);
      if (errors.length === 0 && sent === undefined) expect(result.body).not.toHaveProperty('advertiserId');
    }
  });

  it("the advertiser error comes first, before the form's own", () => {
    expect(campaignForm(state({ bid: '0' }), 'platform').errors).toEqual([
      'Advertiser is required',
      'Bid must be positive',
    ]);
  });

  it("lists advertisers by name and names a row's owner", () => {
    const options = advertiserOptions([
      { id: 'ent_brightcart', name: 'BrightCart' },
      { id: 'ent_x' },
      { name: 'no id' },
      null,
    ]);
    expect(options).toEqual([
      { id: 'ent_brightcart', name: 'BrightCart' },
      { id: 'ent_x', name: 'ent_x' },
    ]);
    expect(advertiserOptions({ data: [] })).toEqual([]);
    expect(advertiserName(options, 'ent_brightcart')).toBe('BrightCart');
    expect(advertiserName(options, 'ent_gone')).toBe('ent_gone');
    expect(advertiserName(options, undefined)).toBe('--');
  });
});

describe('campaign delivery switch', () => {
  it.each([
    ['draft', 'active', '启用投放', 'Start delivery'],
    ['paused', 'active', '启用投放', 'Start delivery'],
    ['active', 'paused', '暂停投放', 'Pause delivery'],
    ['archived', undefined, undefined, undefined],
    [undefined, undefined, undefined, undefined],
  ])('%s offers %s', (status, next, label, english) => {
    expect(campaignSwitch(status)?.next).toBe(next);
    expect(campaignSwitch(status)?.label).toBe(label);
    // Word by word it read "Enable Advertiser" on an en-US screen.
    if (label) expect(translateText(label, 'en-US')).toBe(english);
  });

  it('a filled preview names the ad and campaign it picked; no fill names none', () => {
    expect(fillPreviewPick({ status: 'filled', id: 'ad_1', campaignId: 'cmp_1' })).toEqual({
      adId: 'ad_1',
      campaignId: 'cmp_1',
    });
    expect(fillPreviewPick({ status: 'no_fill', adUnitId: 'unit_1' })).toEqual({});
  });
});

import { describe, expect, it } from 'vitest';
import type { AdSpace, AdUnit, MediaApp, NetworkAccount } from '../api/types';
import { adSpaceBody, adSpaceErrors, defaultAppNote, filterSpaces, NO_SPACE_FILTER } from './adSpacesModel';
import {
  adUnitChoices,
  adUnitProblems,
  adUnitRows,
  checkAdUnit,
  defaultAdUnitForm,
  type AdUnitForm,
} from './adUnitsModel';
import { wordView, type WordLabels } from '../shared/vocabulary';
import { AREA_LABELS, INVENTORY_STATUS_LABELS, canCreateInventory } from './inventoryModel';
import { appBody, appErrors, filterApps, installTarget, keyPreview, NO_APP_FILTER } from './mediaAppsModel';

describe('create permission', () => {
  it.each<[readonly string[] | undefined, boolean]>([
    [undefined, true],
    [['platform:monetization:manage'], true],
    [['monetization:ad-unit:read', 'monetization:ad-unit:create'], true],
    [['monetization:ad-unit:read'], false],
    [[], false],
  ])('%j → %s', (scopes, can) => expect(canCreateInventory(scopes)).toBe(can));
});

// The inventory pages' own words: not the shared vocabulary's (待处理, 已拒绝, 海外, "--").
describe.each<[string, WordLabels, [unknown, string, string][]]>([
  [
    'status',
    INVENTORY_STATUS_LABELS,
    [
      ['enabled', '已启用', 'Enabled'],
      ['disabled', '已停用', 'Disabled'],
      ['approved', '已通过', 'Approved'],
      ['pending', '待审核', 'Awaiting review'],
      ['rejected', '已驳回', 'Rejected'],
      [undefined, '未设置', 'Not set'],
      ['', '未设置', 'Not set'],
      ['archived', 'archived', 'archived'],
    ],
  ],
  [
    'region',
    AREA_LABELS,
    [
      ['overseas', '国外', 'Abroad'],
      ['domestic', '国内', 'Domestic'],
      ['global', '全球', 'Global'],
      [null, '未设置', 'Not set'],
      ['apac', 'apac', 'apac'],
    ],
  ],
])('%s labels', (_kind, labels, rows) => {
  it.each(rows)('%j is %s / %s', (word, zh, en) => {
    expect(wordView(word, 'zh-CN', labels).text).toBe(zh);
    expect(wordView(word, 'en-US', labels).text).toBe(en);
  });
});

describe('ad unit dialog selects', () => {
  it('offers the accounts by external id (else id), then the formats and the systems', () => {
    const accounts: NetworkAccount[] = [
      { id: 'acct_1', network: 'admob', externalAccountId: ' pub-1 ' },
      { id: 'acct_2', network: 'meta' },
    ];
    expect(
      adUnitChoices(accounts).map((choice) => [
        choice.key,
        choice.label,
        choice.options.map((option) => `${option.value}=${option.label}`).join(' '),
      ]),
    ).toEqual([
      ['accountId', '账户', 'acct_1=pub-1 acct_2=acct_2'],
      [
        'adFormat',
        '展示形式',
        'banner=banner feed=feed interstitial=interstitial rewarded=rewarded splash=splash',
      ],
      ['typeOs', '系统', 'web=web android=android ios=ios'],
    ]);
  });
});

describe('new media app', () => {
  it.each([
    [{ name: ' ', packageName: '' }, ['应用名称不能为空']],
    [{ name: 'Lumen', packageName: '  ' }, ['Android 应用必须填写包名']],
    [{ name: 'Lumen', packageName: 'com.lumen' }, []],
  ])('%j', (form, errors) => expect(appErrors(form)).toEqual(errors));

  it('sends a pending Android app', () => {
    expect(appBody({ name: ' Lumen ', packageName: ' com.lumen ' })).toEqual({
      name: 'Lumen',
      packageName: 'com.lumen',
      platform: 'android',
      status: 'pending',
    });
  });
});

const APPS: MediaApp[] = [
  {
    id: 'app_1',
    name: 'Lumen Puzzle',
    platform: 'android',
    status: 'enabled',
    appKey: 'ak_1234567890abcdef',
  },
  { id: 'app_2', name: 'Lumen Web', platform: 'web', status: 'pending' },
  { id: 'app_3', name: 'Pixel Shop', platform: 'h5', status: 'disabled' },
];

describe('media app table', () => {
  it.each([
    [NO_APP_FILTER, ['app_1', 'app_2', 'app_3']],
    [{ ...NO_APP_FILTER, name: ' lumen ' }, ['app_1', 'app_2']],
    [{ ...NO_APP_FILTER, name: 'lumen', platform: 'web' }, ['app_2']],
    [{ ...NO_APP_FILTER, status: 'disabled' }, ['app_3']],
    [{ name: 'nothing', platform: '', status: '' }, []],
  ])('filter %j', (filter, ids) => expect(filterApps(APPS, filter).map((app) => app.id)).toEqual(ids));

  it.each([
    ['ak_1234567890abcdef', 10, 'ak_1234567…'],
    ['ak_1234567890abcdef', 12, 'ak_123456789…'],
    ['', 10, null],
    [undefined, 10, null],
  ])('key %j cut to %i', (key, length, preview) => expect(keyPreview(key, length)).toBe(preview));
});

describe('app-market install', () => {
  it.each([
    [
      { url: 'https://demo.myshopify.com/admin/oauth/authorize?x=1' },
      { ok: true, url: 'https://demo.myshopify.com/admin/oauth/authorize?x=1' },
    ],
    [{ url: 'http://demo.myshopify.com/admin' }, { ok: false, error: '获取安装链接失败' }],
    [{ url: 'javascript:alert(1)' }, { ok: false, error: '获取安装链接失败' }],
    [{ url: '/admin/oauth' }, { ok: false, error: '获取安装链接失败' }],
    [{ url: 42 }, { ok: false, error: '获取安装链接失败' }],
    [{}, { ok: false, error: '获取安装链接失败' }],
    [null, { ok: false, error: '获取安装链接失败' }],
  ])('%j', (answer, target) => expect(installTarget(answer)).toEqual(target));
});

describe('new ad space', () => {
  it.each<[MediaApp[], string, string[], string[]]>([
    [[], 'Feed', ['ALL'], ['请选择所属应用']],
    [APPS, ' ', ['ALL'], ['广告位名称不能为空']],
    [[], '', [], ['请选择所属应用', '广告位名称不能为空', '海外广告位至少选择一个国家或全部']],
    [APPS, 'Feed', ['ALL'], []],
  ])('apps %#', (apps, name, countries, errors) =>
    expect(adSpaceErrors(apps, name, countries)).toEqual(errors),
  );

  it('uses the first app, feed, overseas, every country and 20 a day', () => {
    expect(adSpaceBody(APPS, ' Home feed ')).toEqual({
      appId: 'app_1',
      name: 'Home feed',
      adFormat: 'feed',
      area: 'overseas',
      countries: ['ALL'],
      frequencyDaily: 20,
    });
  });

  it.each([
    [APPS, '默认应用 Lumen Puzzle，信息流，海外全部国家，日频控 20 次。'],
    [[], '默认应用 未加载，信息流，海外全部国家，日频控 20 次。'],
  ])('note %#', (apps, note) => expect(defaultAppNote(apps)).toBe(note));

  it('filters by name, format, region and status', () => {
    const spaces: AdSpace[] = [
      { id: 's1', name: 'Home Feed', adFormat: 'feed', area: 'overseas', status: 'approved' },
      { id: 's2', name: 'Launch', adFormat: 'splash', area: 'domestic', status: 'pending' },
    ];
    expect(filterSpaces(spaces, NO_SPACE_FILTER).map((s) => s.id)).toEqual(['s1', 's2']);
    expect(filterSpaces(spaces, { ...NO_SPACE_FILTER, name: 'FEED' }).map((s) => s.id)).toEqual(['s1']);
    expect(
      filterSpaces(spaces, { ...NO_SPACE_FILTER, area: 'domestic', status: 'pending' }).map((s) => s.id),
    ).toEqual(['s2']);
    expect(filterSpaces(spaces, { ...NO_SPACE_FILTER, adFormat: 'banner' })).toEqual([]);
  });
});

const ACCOUNTS: NetworkAccount[] = [
  { id: 'acct_1', network: 'admob', externalAccountId: 'pub-1' },
  { id: 'acct_2', network: 'unity' },
];

describe('new ad unit', () => {
  function form(changes: Partial<AdUnitForm>): AdUnitForm {
    return { ...defaultAdUnitForm(ACCOUNTS), ...changes };
  }

  it('starts on the first account, banner and web', () => {
    expect(defaultAdUnitForm(ACCOUNTS)).toEqual({
      accountId: 'acct_1',
      name: '',
      adFormat: 'banner',
      typeOs: 'web',
      appBundle: '',
      siteDomain: '',
    });
    expect(defaultAdUnitForm([]).accountId).toBe('');
  });

  it.each([
    [
      { accountId: ' ', name: '' },
      { accountId: 'Account is required', name: 'Name is required' },
    ],
    [{ name: '  ' }, { name: 'Name is required' }],
  ])('refuses %j', (changes, errors) =>
    expect(checkAdUnit(form(changes), ACCOUNTS)).toEqual({ ok: false, errors }),
  );

  it.each([
    [
      'banner',
      { name: ' Top ', appBundle: ' ', siteDomain: ' a.example ' },
      {
        accountId: 'acct_1',
        network: 'admob',
        name: 'Top',
        adFormat: 'banner',
        typeOs: 'web',
        siteDomain: 'a.example',
      },
    ],
    [
      'rewarded',
      { accountId: 'acct_2', name: 'Reward', adFormat: 'rewarded', typeOs: 'android', appBundle: 'com.x' },
      {
        accountId: 'acct_2',
        network: 'unity',
        name: 'Reward',
        adFormat: 'rewarded',
        typeOs: 'android',
        appBundle: 'com.x',
        serverVerify: true,
        rewardCount: 1,
      },
    ],
  ])('a %s body', (_format, changes, body) => {
    expect(checkAdUnit(form(changes), ACCOUNTS)).toEqual({ ok: true, body });
  });

  it('lists every unit given with its network, format and system (paging cuts the list)', () => {
    const units: AdUnit[] = Array.from({ length: 3 }, (_, i) => ({
      id: `u${i}`,
      name: `Unit ${i}`,
      network: 'admob',
      adFormat: 'banner',
      typeOs: 'android',
      auditStatus: 'pending',
      enabled: i === 0,
    }));
    const rows = adUnitRows(units);
    expect(rows.map((row) => row.id)).toEqual(['u0', 'u1', 'u2']);
    expect(rows[0]).toEqual({
      key: 'u0',
      id: 'u0',
      name: 'Unit 0',
      line: 'admob · banner · android',
      auditStatus: 'pending',
      enabled: true,
    });
    expect(rows[1]?.enabled).toBe(false);
    // A unit without an id has nothing to copy: the row's key is no id of the server's.
    expect(adUnitRows([{}])[0]).toMatchObject({ key: 'unit-1', id: '', name: '--', line: '-- · -- · --' });
  });
});

describe('ad unit problems in the dialog', () => {
  const accounts = [{ id: 'acct_1', network: 'admob' }];
  it.each<[string, Partial<AdUnitForm>, { field?: string; message: string }[]]>([
    ['a valid form', { accountId: 'acct_1', name: 'Unit' }, []],
    [
      'the account in the error box, the name under its field',
      { accountId: ' ', name: '' },
      [{ message: 'Account is required' }, { field: 'name', message: 'Name is required' }],
    ],
  ])('%s', (_case, changes, problems) => {
    expect(adUnitProblems({ ...defaultAdUnitForm(accounts), ...changes }, accounts)).toEqual(problems);
  });
});

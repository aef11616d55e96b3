import { describe, expect, it } from 'vitest';
import { translateText, zhEntriesOf } from './translate';
import { PAGE_TEXT_TABLES } from '../../console/pageTexts';
import { Translator, translateTextPlain, type Dictionary } from './translateText';
import { UI_TEXT_ZH } from './uiTextZh';
const PAGE_GROUP_TABLES = PAGE_TEXT_TABLES.flatMap((t) => (t.zh ? [t.zh] : []));
// The translator's whole English → Chinese table, as the console installs it.
const ALL_ZH_ENTRIES = zhEntriesOf(PAGE_TEXT_TABLES);

describe('translateText', () => {
  it.each([
    ['Gross revenue', '总收入'],
    ['Campaign ID', '活动 ID'],
    ['Networks', '广告源'],
    ['3 rows', '3 行'],
    ['3 rows total', '3 行 total'],
    ['monetization:revenue:read', 'monetization:revenue:read'],
    ['  platform:monetization:manage ', '  platform:monetization:manage '],
    ['Campaign cmp_1', '活动 cmp_1'],
    ['Webhook health', '网络回调 健康'],
    [
      'Review warnings from the decision rail before settlement close.',
      '复核 warnings from the decision rail before 结算 close.',
    ],
    ['gross_revenue', '总收入'],
    ['gross_revenue_prev', 'gross_revenue_prev'],
    ['fee_received / gross_revenue / cpm', '实收费用 / 总收入 / CPM'],
    ['network\tfee_received\tgross_revenue\tcpm', '网络\t实收费用\t总收入\tCPM'],
    ['Skill\tBusiness job\tData pack\tGate', '技能\t业务任务\t数据包\t闸口'],
    ['api_key', 'API 密钥'],
    ['Home.', 'Home.'],
    ['Reports2', 'Reports2'],
    ['首页', '首页'],
    ['', ''],
  ])('%j in zh-CN is %j', (text, expected) => {
    expect(translateText(text, 'zh-CN')).toBe(expected);
  });

  it('leaves every text alone outside zh-CN', () => {
    expect(translateText('Gross revenue', 'en-US')).toBe('Gross revenue');
    expect(translateText('Gross revenue', 'en')).toBe('Gross revenue');
  });

  it('stops after three passes', () => {
    const chain: Dictionary = [
      ['a1', 'b1'],
      ['b1', 'c1'],
      ['c1', 'd1'],
      ['d1', 'e1'],
    ];
    // Shorter-or-equal keys later in the table are applied in the same pass, so chain through lengths.
    const byLength: Dictionary = [
      ['x', 'yy'],
      ['yy', 'zzz'],
      ['zzz', 'wwww'],
      ['wwww', 'done'],
    ];
    const translator = new Translator(byLength);
    expect(translator.translate('x', 'zh-CN')).toBe('wwww');
    expect(translateTextPlain('x', 'zh-CN', byLength)).toBe('wwww');
    expect(new Translator(chain).translate('a1', 'zh-CN')).toBe('e1');
  });
});

describe('Translator equals the plain algorithm', () => {
  const keys = ALL_ZH_ENTRIES.map(([key]) => key);
  const translator = new Translator(ALL_ZH_ENTRIES);
  const samples = [
    ...keys,
    ...Object.values(UI_TEXT_ZH),
    // Page texts as they appear around the keys: counts, mixed sentences, identifiers and punctuation.
    ...keys.map((key, i) => `${i} ${key}: ${keys[(i * 7) % keys.length]} · ${keys[(i * 13) % keys.length]}.`),
    ...keys.map((key, i) => `${key}${i % 2 ? 's' : '_x'} ${keys[(i * 3) % keys.length]}(${key})`),
    'Operators can review webhook delivery attempts without leaving developer access.',
    'Open placements or networks below the target fill rate. Review low fill',
    'Webhook routes / webhook / Webhooks / webhooks',
  ];

  it.each(['zh-CN', 'en-US'])(
    'over every key, value and composed page text in %s',
    (language) => {
      const mismatches = samples.filter(
        (text) => translator.translate(text, language) !== translateTextPlain(text, language, ALL_ZH_ENTRIES),
      );
      expect(mismatches).toEqual([]);
      // Generous: the plain algorithm is slow by design, and the test machine is loaded.
    },
    90_000,
  );

  it('picks up keys made reachable by an earlier replacement in the same pass', () => {
    const dictionary: Dictionary = [
      ['Alpha beta', 'Gamma 一'],
      ['Gamma', '二'],
    ];
    expect(new Translator(dictionary).translate('Alpha beta', 'zh-CN')).toBe('二 一');
    expect(translateTextPlain('Alpha beta', 'zh-CN', dictionary)).toBe('二 一');
  });
});

describe('UI_TEXT_ZH', () => {
  // Page groups add their own texts; none of them may take over a key of the product's 883.
  const added = new Set(PAGE_GROUP_TABLES.flatMap((group) => Object.keys(group)));
  const own = ALL_ZH_ENTRIES.filter(([key]) => !added.has(key));

  it("has 883 unique keys besides the page groups' own", () => {
    expect(own).toHaveLength(883);
    expect(ALL_ZH_ENTRIES).toHaveLength(883 + added.size);
  });

  it('gives a text that two page groups share the same translation in both', () => {
    const seen = new Map<string, string>();
    for (const group of PAGE_GROUP_TABLES) {
      for (const [key, zh] of Object.entries(group)) {
        expect(seen.get(key) ?? zh, key).toBe(zh);
        seen.set(key, zh);
      }
    }
  });

  it.each([
    ['Home', '首页'],
    ['Reports', '报表'],
    ['Ad source registry', '广告源库'],
    ['Yield proposals', '收益优化建议'],
    ['Proposal lifecycle', '建议生命周期'],
    ['Review', '复核'],
    ['Webhook health', 'Webhook 健康'],
    ['fee_received / gross_revenue / cpm', '实收费用 / 总收入 / CPM'],
    ['network\tfee_received\tgross_revenue\tcpm', '网络\t实收费用\t总收入\tCPM'],
    ['api_key', 'API Key'],
    ['广告源 Registry', '广告源注册表'],
    [
      'Operators can 待处理 webhook 投放 attempts without leaving developer access.',
      '运营可在开发者访问界面内复核 Webhook 投递尝试。',
    ],
    ['Webhook', '网络回调'],
    ['Campaign cmp_1', '活动 cmp_1'],
    ['Skill\tBusiness job\tData pack\tGate', '技能\t业务任务\t数据包\t闸口'],
  ])('%j maps to %j', (english, chinese) => {
    expect(UI_TEXT_ZH[english]).toBe(chinese);
  });

  it('starts with the navigation and page names in order', () => {
    expect(ALL_ZH_ENTRIES.slice(0, 4).map(([key]) => key)).toEqual([
      'Home',
      'Report',
      'Reports',
      'Ad source registry',
    ]);
    expect(own.at(-1)?.[0]).toBe(
      'Audit rows are append-only evidence; workflow screens can summarize but should not mutate history.',
    );
  });

  // Acronyms and sample identifiers are what a Chinese console shows as they are.
  const KEPT = new Set([
    'API',
    'HTTPS',
    'AI',
    'eCPM',
    'CPM',
    'OAuth',
    'OAuth2',
    'ID',
    'DSP',
    'CSV',
    'Brisel',
    'mon',
    'iOS',
    'cr_1',
    'cmp_1',
    'T',
    'Q3',
    // URL schemes a form asks for.
    'http',
    'https',
    // Codes the alert rule form asks for: operators, window units ("1d, 24h or 2w"), channel names.
    'gt',
    'gte',
    'lt',
    'lte',
    'eq',
    'd',
    'h',
    'w',
    'inapp',
    'email',
  ]);

  it('leaves no English word in any fully translated key', () => {
    const leftovers = ALL_ZH_ENTRIES.flatMap(([key]) =>
      (translateText(key, 'zh-CN').match(/[A-Za-z][A-Za-z0-9_]*/g) ?? [])
        .filter((word) => !KEPT.has(word))
        .map((word) => `${key} → ${word}`),
    );
    expect(leftovers).toEqual([]);
  });
});

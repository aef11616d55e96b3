import { describe, expect, it } from 'vitest';
import { EnglishTranslator, type ReverseDictionary } from './englishText';
import { enEntriesOf, translateText } from './translate';
import { PAGE_TEXT_TABLES } from '../../console/pageTexts';

const SMALL: ReverseDictionary = [
  ['广告源', 'Network'],
  ['广告源库', 'Ad Source Registry'],
  ['已接入', 'Connected'],
  ['{n} 分钟前', '{n} min ago'],
  ['{n} 项需要处理', '{n} items need attention'],
  ['{n} 个视图 · {n} 组导出字段', '{n|view|views} · {n|export field set|export field sets}'],
  ['升级 {x} 到 {x}', 'Upgrade {x} to {x}'],
  ['查看', 'See'],
  ['收益', 'revenue'],
];

describe('EnglishTranslator', () => {
  const translator = new EnglishTranslator(SMALL);
  it.each([
    ['广告源库', 'Ad Source Registry'],
    ['  广告源库 ', '  Ad Source Registry '],
    ['广告源已接入', 'Network Connected'],
    ['广告源库已接入', 'Ad Source Registry Connected'],
    ['12 分钟前', '12 min ago'],
    ['2 项需要处理', '2 items need attention'],
    ['1 个视图 · 0 组导出字段', '1 view · 0 export field sets'],
    ['2 个视图 · 1 组导出字段', '2 views · 1 export field set'],
    ['升级 monetization 到 1.3.0', 'Upgrade monetization to 1.3.0'],
    ['查看 eCPM 收益。', 'See eCPM revenue.'],
    ['广告源，收益', 'Network, revenue'],
    // Unknown ideographs stay (the walk of every route finds them).
    ['广告源未知', 'Network未知'],
    ['Gross revenue', 'Gross revenue'],
    ['', ''],
  ])('%j is %j', (chinese, english) => {
    expect(translator.translate(chinese)).toBe(english);
  });

  it('only fills a template with text that holds no ideograph', () => {
    expect(translator.translate('升级 广告源 到 1.3.0')).not.toBe('Upgrade 广告源 to 1.3.0');
  });
});

describe('translateText in en-US', () => {
  it.each([
    ['收益排序', 'Mediation'],
    ['广告位', 'Ad Units'],
    ['本页重点', 'Focus of this page'],
    ['12 分钟前更新', 'Updated 12 min ago'],
    ['Gross revenue', 'Gross revenue'],
    ['monetization:revenue:read', 'monetization:revenue:read'],
  ])('%j is %j', (text, english) => {
    expect(translateText(text, 'en-US')).toBe(english);
  });

  it('leaves zh-CN and other languages as they were', () => {
    expect(translateText('收益排序', 'zh-CN')).toBe('收益排序');
    expect(translateText('收益排序', 'en')).toBe('收益排序');
  });

  it('has English without ideographs for every Chinese text of the tables', () => {
    const bad = enEntriesOf(PAGE_TEXT_TABLES).filter(([, english]) => /[\u3400-\u9fff]/.test(english));
    expect(bad).toEqual([]);
  });
});

import { Tag } from './StaticParts';
import { toneColor, type Tone } from './tone';
import { pickText, useUiLanguage, type Bilingual } from './uiLanguage';

// What a tone chip says: zh-CN as before ("danger" had no label and showed as the word), en-US capitalised.
const TONE_WORDS: Readonly<Record<Exclude<Tone, 'neutral'>, Bilingual>> = {
  good: ['良好', 'Good'],
  warning: ['警告', 'Warning'],
  danger: ['异常', 'Attention'],
};

/** A figure's or a row's tone as a small labelled chip; a neutral tone says nothing. */
export function ToneChip({ tone }: { tone: Tone | undefined }) {
  const language = useUiLanguage();
  if (!tone || tone === 'neutral') return null;
  return (
    <Tag color={toneColor(tone)} className="h-5 text-[11px]" data-tone={tone} translate="no">
      {pickText(TONE_WORDS[tone], language)}
    </Tag>
  );
}

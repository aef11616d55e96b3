import { Chip } from '@heroui/react';
import { toneColor, type Tone } from './tone';
import { pickText, useUiLanguage, type Bilingual } from './uiLanguage';

// What a tone chip says: zh-CN as before ("danger" had no label and showed as the word), en-US capitalised.
const TONE_WORDS: Readonly<Record<Exclude<Tone, 'neutral'>, Bilingual>> = {
  good: ['良好', 'Good'],
  warning: ['警告', 'Warning'],
  danger: ['异常', 'Attention'],
};

export interface MetricItem {
  label: string;
  value: string;
  hint?: string;
  tone?: Tone;
}

export function MetricStrip({ items }: { items: readonly MetricItem[] }) {
  const language = useUiLanguage();
  return (
    <div data-testid="metric-strip" className="grid grid-cols-2 gap-3 lg:grid-cols-5">
      {items.map((item) => (
        <div key={item.label} className="rounded-xl border border-divider bg-content1 px-3 py-2.5">
          <div className="flex items-start justify-between gap-2">
            <span className="text-xs text-default-600">{item.label}</span>
            {item.tone && item.tone !== 'neutral' ? (
              <Chip
                size="sm"
                variant="flat"
                color={toneColor(item.tone)}
                className="h-5 text-[11px]"
                data-tone={item.tone}
                translate="no"
              >
                {pickText(TONE_WORDS[item.tone], language)}
              </Chip>
            ) : null}
          </div>
          <div className="mt-1 text-xl font-semibold tabular-nums text-foreground" translate="no">
            {item.value}
          </div>
          {item.hint ? <div className="mt-0.5 text-xs text-default-500">{item.hint}</div> : null}
        </div>
      ))}
    </div>
  );
}

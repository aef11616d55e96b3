import type { Tone } from './tone';
import { ToneChip } from './ToneChip';

export interface MetricItem {
  label: string;
  value: string;
  hint?: string;
  tone?: Tone;
  /** The value is the page's own word ("可导出"), not a figure: translated like the label. */
  valueIsText?: boolean;
}

export function MetricStrip({ items }: { items: readonly MetricItem[] }) {
  return (
    <div data-testid="metric-strip" className="grid grid-cols-2 gap-3 lg:grid-cols-5">
      {items.map((item) => (
        <div key={item.label} className="rounded-xl border border-divider bg-content1 px-3 py-2.5">
          <div className="flex items-start justify-between gap-2">
            <span className="text-xs text-default-600">{item.label}</span>
            <ToneChip tone={item.tone} />
          </div>
          <div
            className="mt-1 text-xl font-semibold tabular-nums text-foreground"
            translate={item.valueIsText ? undefined : 'no'}
          >
            {item.value}
          </div>
          {item.hint ? <div className="mt-0.5 text-xs text-default-500">{item.hint}</div> : null}
        </div>
      ))}
    </div>
  );
}

import { Tooltip } from '@heroui/react';
import { Info } from 'lucide-react';
import { PAGE_FOCUS, type PageFocusKind, type StripItem } from './pageFocus';
import { toneColor } from './tone';
import { Tag } from './StaticParts';

export interface ControlStripProps {
  title: string;
  items: readonly StripItem[];
}

export function ControlStrip({ title, items }: ControlStripProps) {
  return (
    <div data-page-visual="compact-control-strip" className="flex flex-wrap items-center gap-2">
      <span className="text-sm font-semibold text-foreground">{title}</span>
      {items.map((item) => (
        <div
          key={item.title}
          className="inline-flex items-center gap-1.5 rounded-lg border border-divider bg-content1 px-2 py-1 text-xs"
        >
          <span className="text-default-700">{item.title}</span>
          <Tag color={toneColor(item.tone)} className="h-5 text-[11px]">
            {item.status}
          </Tag>
          {item.description ? (
            <Tooltip content={item.description} placement="top" className="max-w-72">
              <button
                type="button"
                aria-label={`${item.title}: ${item.description}`}
                data-control-help={item.title}
                className="inline-flex h-4 w-4 items-center justify-center rounded-full text-default-400 hover:text-default-600"
              >
                <Info size={13} aria-hidden />
              </button>
            </Tooltip>
          ) : null}
        </div>
      ))}
    </div>
  );
}

/** The "本页重点" strip of a page; pages pass it as the prelude of their first data panel. */
export function PageFocus({ kind }: { kind: PageFocusKind }) {
  const strip = PAGE_FOCUS[kind];
  return <ControlStrip title={strip.title} items={strip.items} />;
}

import { TONE_BOX_CLASSES, toneColor, type Tone } from './tone';

export interface CalloutProps {
  title: string;
  description?: string;
  tone?: Tone;
}

export function Callout({ title, description, tone = 'neutral' }: CalloutProps) {
  return (
    <div data-tone={tone} className={`rounded-xl border px-4 py-3 ${TONE_BOX_CLASSES[toneColor(tone)]}`}>
      <div className="text-sm font-semibold">{title}</div>
      {description ? <div className="mt-1 text-xs opacity-80">{description}</div> : null}
    </div>
  );
}

export type Tone = 'good' | 'neutral' | 'warning' | 'danger';
export type ToneColor = 'success' | 'warning' | 'danger' | 'default';

export function toneColor(tone: Tone | null | undefined): ToneColor {
  switch (tone) {
    case 'good':
      return 'success';
    case 'warning':
      return 'warning';
    case 'danger':
      return 'danger';
    default:
      return 'default';
  }
}

// Literal class names so the style generator sees them.
export const TONE_BOX_CLASSES: Readonly<Record<ToneColor, string>> = {
  success: 'border-success-200 bg-success-50 text-success-800',
  warning: 'border-warning-200 bg-warning-50 text-warning-800',
  danger: 'border-danger-200 bg-danger-50 text-danger-800',
  default: 'border-default-200 bg-default-50 text-default-800',
};

export { Callout, type CalloutProps } from './Callout';
export { ControlStrip, PageFocus, type ControlStripProps } from './ControlStrip';
export { DataPanel, LOAD_FAILED_FALLBACK, failureMessage, type DataPanelProps } from './DataPanel';
export { EmptyCard } from './EmptyCard';
export * from './formatters';
export { MetricStrip, type MetricItem } from './MetricStrip';
export { ToneChip } from './ToneChip';
export { PageFrame, eyebrowLabel, type PageFrameProps } from './PageFrame';
export {
  PAGE_FOCUS,
  stripItems,
  type PageFocusKind,
  type StripItem,
  type StripDefinition,
  type StripState,
} from './pageFocus';
export { TONE_BOX_CLASSES, toneColor, type Tone, type ToneColor } from './tone';
export { ERROR_BOX_CLASS, RefusalBox, failureView } from './RefusalBox';
export { FIELD_LABELS, isServerRefusal, refusalText, type RefusalView } from './refusals';
export { pickText, uiLanguageOf, useUiLanguage, type Bilingual } from './uiLanguage';
export {
  MISSING_TEXT,
  formatDecimal,
  formatMoney,
  formatPeriod,
  formatRelativeTime,
  formatTime,
  type FormattedValue,
} from './valueFormat';
export { formatMoneyFigure, plainDecimalText } from './moneyFigure';

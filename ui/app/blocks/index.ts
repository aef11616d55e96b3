export { Callout, type CalloutProps } from './Callout';
export { ControlStrip, PageFocus, type ControlStripProps } from './ControlStrip';
export { DataPanel, LOAD_FAILED_FALLBACK, failureMessage, type DataPanelProps } from './DataPanel';
export { EmptyCard } from './EmptyCard';
export * from './formatters';
export { MetricStrip, type MetricItem } from './MetricStrip';
export { PageFrame, eyebrowLabel, type PageFrameProps } from './PageFrame';
export { PAGE_FOCUS, type PageFocusKind, type StripItem, type StripDefinition } from './pageFocus';
export { TONE_BOX_CLASSES, toneColor, type Tone, type ToneColor } from './tone';

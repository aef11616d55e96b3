// Value cells: how a time, an amount, a status word and an id look on every page. Each renders its
// text in the UI language and marks it translate="no": it is already what the user should read, or it
// is the server's own text that must not be translated word by word.
import { Button } from '@heroui/react';
import { Check, Copy } from 'lucide-react';
import { useEffect, useState } from 'react';
import { Tag } from '../../app/blocks/StaticParts';
import { pickText, useUiLanguage } from '../../app/blocks/uiLanguage';
import { MISSING_TEXT, formatMoney, formatRelativeTime, formatTime } from '../../app/blocks/valueFormat';
import { conditionText, wordView, type StatusColor, type WordLabels } from './vocabulary';

export interface TimeCellProps {
  value: unknown;
  /** "3 分钟前" for lists of recent things; the full time stays in the tooltip. */
  relative?: boolean;
  className?: string;
}

export function TimeCell({ value, relative = false, className }: TimeCellProps) {
  const language = useUiLanguage();
  const full = formatTime(value, language);
  const shown = relative ? formatRelativeTime(value, language, new Date()) : full;
  if (!full.readable)
    return (
      <span translate="no" className={className} data-value-cell="time">
        {full.text}
      </span>
    );
  return (
    <time
      dateTime={String(value)}
      title={relative ? full.text : undefined}
      translate="no"
      className={className}
      data-value-cell="time"
    >
      {shown.text}
    </time>
  );
}

export interface MoneyCellProps {
  /** A decimal string as the server sends it ("8620.000000"), or a number. */
  amount: unknown;
  currency?: unknown;
  className?: string;
}

export function MoneyCell({ amount, currency, className }: MoneyCellProps) {
  const language = useUiLanguage();
  return (
    <span translate="no" className={`tabular-nums ${className ?? ''}`} data-value-cell="money">
      {formatMoney(amount, currency, language).text}
    </span>
  );
}

/** A status, role or kind word as a chip in its tone; an unknown word as it came. */
const TONE_INK: Partial<Record<string, string>> = {
  danger: 'text-danger-700 dark:text-danger-500',
  warning: 'text-warning-800 dark:text-warning-500',
};

export function StatusChip({
  status,
  labels,
  tone,
  className,
}: {
  status: unknown;
  /** The page's own names for some words (see `WordLabels`). */
  labels?: WordLabels;
  /** For a page that colours this chip by its own rule rather than by the word. */
  tone?: StatusColor;
  className?: string;
}) {
  const language = useUiLanguage();
  const view = wordView(status, language, labels);
  const color = tone ?? view.tone;
  return (
    <Tag
      color={color}
      translate="no"
      className={className}
      // The kit's flat danger and warning text is too light on its tint to read (WCAG AA): darker ink.
      contentClassName={TONE_INK[color]}
      data-status={typeof status === 'string' ? status : undefined}
    >
      {view.text}
    </Tag>
  );
}

/** A status, role or kind word as plain text (inside a sentence or a list of chips of one tone). */
export function WordText({ word, labels }: { word: unknown; labels?: WordLabels }) {
  const language = useUiLanguage();
  return <span translate="no">{wordView(word, language, labels).text}</span>;
}

/** An alert condition ("rate_fill lt 90") as a sentence. */
export function ConditionText({ condition }: { condition: Parameters<typeof conditionText>[0] }) {
  const language = useUiLanguage();
  return <span translate="no">{conditionText(condition, language).text}</span>;
}

export interface IdCellProps {
  id: string;
  /** What the id is, for the copy button's name ("复制 密钥前缀"). */
  label: string;
  /** Text to show instead of the id (a shortened form); the copy button copies the whole id. */
  shown?: string;
  className?: string;
}

const COPY: readonly [string, string] = ['复制', 'Copy'];
const COPIED: readonly [string, string] = ['已复制', 'Copied'];

/** An id in monospace with a copy button; no id, the missing mark and nothing to copy. */
export function IdCell({ id, label, shown, className }: IdCellProps) {
  const language = useUiLanguage();
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return undefined;
    const timer = setTimeout(() => setCopied(false), 1500);
    return () => clearTimeout(timer);
  }, [copied]);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(id);
      setCopied(true);
    } catch {
      // No clipboard here: the id stays selectable for copying by hand.
    }
  };
  if (id.trim() === '')
    return (
      <span translate="no" className={className} data-value-cell="id">
        {MISSING_TEXT}
      </span>
    );
  return (
    <span className={`inline-flex min-w-0 items-center gap-1 ${className ?? ''}`} data-value-cell="id">
      <span className="truncate font-mono text-xs" translate="no" title={id}>
        {shown ?? id}
      </span>
      <Button
        isIconOnly
        size="sm"
        variant="light"
        className="h-6 w-6 min-w-6"
        aria-label={`${pickText(copied ? COPIED : COPY, language)} ${label}`}
        onPress={() => void copy()}
      >
        {copied ? <Check size={12} aria-hidden /> : <Copy size={12} aria-hidden />}
      </Button>
    </span>
  );
}

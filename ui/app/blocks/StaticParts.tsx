// Display-only look-alikes of the UI kit's card, chip, meters, divider, avatar and table: the same classes
// from the theme's own style functions, without the press, focus, collection and number-format machinery
// that a figure nobody presses does not use. The home page draws some sixty of these as the console
// starts, and that machinery was most of its first render.
import {
  avatar,
  card,
  chip,
  circularProgress,
  divider,
  progress,
  table,
  type ChipVariantProps,
  type ProgressVariantProps,
} from '@heroui/theme';
import type { HTMLAttributes, ReactNode } from 'react';

type DataAttributes = Record<`data-${string}`, string | undefined>;

// Slots whose variants never change: worked out once, not on every render.
const CARD = card({ shadow: 'none' });
const AVATAR = avatar({ size: 'sm' });
const TABLE = table({ isCompact: true });

/** A borderless-shadow card with a thin border, as every console card is drawn. */
export function Panel({
  className = 'border border-divider',
  children,
  ...attributes
}: { className?: string; children: ReactNode } & DataAttributes) {
  return (
    <div className={CARD.base({ class: className })} {...attributes}>
      {children}
    </div>
  );
}

export function PanelHeader({ className, children }: { className?: string; children: ReactNode }) {
  return <div className={CARD.header({ class: className })}>{children}</div>;
}

export function PanelBody({ className, children }: { className?: string; children: ReactNode }) {
  return <div className={CARD.body({ class: className })}>{children}</div>;
}

/** A chip that only shows a word or a figure. */
export function Tag({
  size = 'sm',
  variant = 'flat',
  color = 'default',
  className,
  contentClassName,
  children,
  ...attributes
}: {
  size?: ChipVariantProps['size'];
  variant?: ChipVariantProps['variant'];
  color?: ChipVariantProps['color'];
  className?: string;
  contentClassName?: string;
  children: ReactNode;
} & Pick<HTMLAttributes<HTMLDivElement>, 'translate' | 'title'> &
  DataAttributes) {
  const slots = chip({
    size,
    variant,
    color,
    isOneChar: typeof children === 'string' && children.length === 1,
  });
  return (
    <div className={slots.base({ class: className })} {...attributes}>
      <span className={slots.content({ class: contentClassName })}>{children}</span>
    </div>
  );
}

const clampPercent = (value: number) => Math.min(100, Math.max(0, Number.isFinite(value) ? value : 0));

/** What a progress bar says to assistive technology: its share, in whole percent. */
function meterAttributes(label: string, value: number) {
  const percent = clampPercent(value);
  return {
    role: 'progressbar',
    'aria-label': label,
    'aria-valuemin': 0,
    'aria-valuemax': 100,
    'aria-valuenow': percent,
    'aria-valuetext': `${Math.round(percent)}%`,
  } as const;
}

/** A bar at `value` of 100, drawn at once (no grow-from-zero animation). */
export function Meter({
  label,
  value,
  size = 'sm',
  color = 'primary',
  className,
}: {
  label: string;
  value: number;
  size?: ProgressVariantProps['size'];
  color?: ProgressVariantProps['color'];
  className?: string;
}) {
  const slots = progress({ size, color, disableAnimation: true });
  return (
    <div className={slots.base({ class: className })} {...meterAttributes(label, value)}>
      <div className={slots.track()}>
        <div
          className={slots.indicator()}
          style={{ transform: `translateX(-${100 - clampPercent(value)}%)` }}
        />
      </div>
    </div>
  );
}

/** A ring at `value` of 100, drawn at once; `svgClassName` sizes the ring. */
export function RingMeter({
  label,
  value,
  color = 'primary',
  svgClassName,
}: {
  label: string;
  value: number;
  color?: ProgressVariantProps['color'];
  svgClassName?: string;
}) {
  const slots = circularProgress({ size: 'sm', color, disableAnimation: true });
  // The kit's small ring: a stroke of 2 on a 32-unit box, starting at twelve o'clock.
  const radius = 14;
  const circumference = 2 * Math.PI * radius;
  const offset = circumference - (clampPercent(value) / 100) * circumference;
  const circle = {
    cx: 16,
    cy: 16,
    r: radius,
    role: 'presentation',
    strokeLinecap: 'round',
    transform: 'rotate(-90 16 16)',
  } as const;
  return (
    <div className={slots.base()} {...meterAttributes(label, value)}>
      <div className={slots.svgWrapper()}>
        <svg viewBox="0 0 32 32" fill="none" strokeWidth={2} className={slots.svg({ class: svgClassName })}>
          <circle
            {...circle}
            strokeDasharray={`${circumference} ${circumference}`}
            strokeDashoffset={0}
            className={slots.track()}
          />
          <circle
            {...circle}
            strokeDasharray={`${circumference} ${circumference}`}
            strokeDashoffset={offset}
            className={slots.indicator()}
          />
        </svg>
      </div>
    </div>
  );
}

export function Rule({
  orientation = 'horizontal',
  className,
}: {
  orientation?: 'horizontal' | 'vertical';
  className?: string;
}) {
  return (
    <hr
      aria-orientation={orientation === 'vertical' ? 'vertical' : undefined}
      className={divider({ orientation, class: className } as never)}
    />
  );
}

/** Initials in a round badge, as the kit's avatar draws a name without a picture. */
export function Initials({ text, className }: { text: string; className?: string }) {
  return (
    <span className={AVATAR.base({ class: className })} aria-hidden>
      <span className={AVATAR.name()}>{text}</span>
    </span>
  );
}

export interface StaticColumn<T> {
  title: string;
  cell: (row: T, index: number) => ReactNode;
  /** The cell is server data or a figure: never translated. */
  data?: boolean;
  className?: string;
}

/** A compact read-only table (no row selection, no keyboard grid): header, rows, a line when empty. */
export function StaticTable<T>({
  label,
  columns,
  rows,
  rowKey,
  empty,
}: {
  label: string;
  columns: readonly StaticColumn<T>[];
  rows: readonly T[];
  rowKey: (row: T, index: number) => string;
  empty: string;
}) {
  const slots = TABLE;
  return (
    <div className={slots.base()}>
      <table aria-label={label} className={slots.table()}>
        <thead className={slots.thead()}>
          <tr className={slots.tr()}>
            {columns.map((column) => (
              <th key={column.title} scope="col" className={slots.th()}>
                {column.title}
              </th>
            ))}
          </tr>
        </thead>
        <tbody className={slots.tbody()}>
          {rows.length === 0 ? (
            <tr className={slots.tr()}>
              <td colSpan={columns.length} className={slots.emptyWrapper()}>
                {empty}
              </td>
            </tr>
          ) : (
            rows.map((row, index) => (
              <tr key={rowKey(row, index)} className={slots.tr()}>
                {columns.map((column) => (
                  <td
                    key={column.title}
                    className={slots.td({ class: column.className })}
                    translate={column.data ? 'no' : undefined}
                  >
                    {column.cell(row, index)}
                  </td>
                ))}
              </tr>
            ))
          )}
        </tbody>
      </table>
    </div>
  );
}

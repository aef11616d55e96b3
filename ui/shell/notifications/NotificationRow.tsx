// One notification in the popover or the centre. Titles, bodies and fields are server data: shown as
// text (never as HTML) and kept out of the in-place translator.
import type { KeyboardEvent, ReactNode } from 'react';
import type { FrameColors } from '../frame/frameColors';
import { categoryOf, relativeTime, severityColor, type AppNotification } from './notificationModel';

/** Click, Enter and Space all open a notification drawn as a non-button element (a row, the toast). */
export function pressable(onActivate: () => void) {
  return {
    onClick: onActivate,
    onKeyDown: (event: KeyboardEvent) => {
      if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        onActivate();
      }
    },
  };
}

export function CategoryChip({ n }: { n: AppNotification }) {
  const category = categoryOf(n);
  if (!category) return null;
  return (
    <span
      data-testid="category-chip"
      className="shrink-0 rounded px-1.5 text-[10px] font-medium leading-4"
      style={{ color: category.color, background: category.background }}
    >
      {category.label}
    </span>
  );
}

export function NotificationRow({
  n,
  colors,
  now,
  bodyLines,
  selected = false,
  onActivate,
  end,
}: {
  n: AppNotification;
  colors: FrameColors;
  now: number;
  bodyLines: 1 | 2;
  selected?: boolean;
  onActivate: () => void;
  end?: ReactNode;
}) {
  return (
    <div
      role="button"
      tabIndex={0}
      data-notification-id={n.id}
      data-unread={n.isRead ? undefined : ''}
      aria-current={selected ? 'true' : undefined}
      {...pressable(onActivate)}
      className="group relative flex cursor-pointer gap-2 px-3 py-2.5"
      style={{ borderBottom: `1px solid ${colors.hairline}` }}
    >
      {selected ? (
        <span
          aria-hidden
          className="absolute left-0 top-0 h-full w-0.5"
          style={{ background: 'var(--product-action)' }}
        />
      ) : null}
      <span className="mt-1.5 flex h-[7px] w-[7px] shrink-0">
        {!n.isRead ? (
          <span className="h-[7px] w-[7px] rounded-full" style={{ background: severityColor(n.severity) }} />
        ) : null}
      </span>
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-1.5">
          <span
            translate="no"
            className={`truncate text-[13px] ${n.isRead ? 'font-normal' : 'font-semibold'}`}
            style={{ color: colors.heading }}
          >
            {n.title}
          </span>
          <CategoryChip n={n} />
        </div>
        {n.body ? (
          <p
            translate="no"
            className={`text-xs ${bodyLines === 1 ? 'line-clamp-1' : 'line-clamp-2'}`}
            style={{ color: colors.body }}
          >
            {n.body}
          </p>
        ) : null}
        <span className="text-[11px]" style={{ color: colors.muted }}>
          {relativeTime(n.createdAt, now)}
        </span>
      </div>
      {end}
    </div>
  );
}

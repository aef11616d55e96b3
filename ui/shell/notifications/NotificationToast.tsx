import type { FrameColors } from '../frame/frameColors';
import { toastColor, type AppNotification } from './notificationModel';
import { pressable } from './NotificationRow';

/** The card that announces a new notification; a click, Enter or Space opens it. */
export function NotificationToast({
  n,
  colors,
  onActivate,
}: {
  n: AppNotification;
  colors: FrameColors;
  onActivate: () => void;
}) {
  return (
    <div
      role="status"
      tabIndex={0}
      data-testid="notification-toast"
      data-notification-id={n.id}
      {...pressable(onActivate)}
      className="fixed z-[1000] w-[320px] cursor-pointer rounded-lg px-3.5 py-3 shadow-xl motion-safe:animate-[notification-toast-in_200ms_ease-out]"
      style={{
        top: 56,
        right: 16,
        background: colors.panel,
        border: `1px solid ${colors.border}`,
        borderLeft: `3px solid ${toastColor(n.severity)}`,
      }}
    >
      <p translate="no" className="truncate text-[13px] font-semibold" style={{ color: colors.heading }}>
        {n.title}
      </p>
      {n.body ? (
        <p translate="no" className="mt-0.5 line-clamp-2 text-xs" style={{ color: colors.body }}>
          {n.body}
        </p>
      ) : null}
    </div>
  );
}

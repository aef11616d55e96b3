import { initialOf } from './avatarModel';

/** Round: the picture when there is one, else the initial in white on the identity-to-action gradient. */
export function UserAvatar({ name, picture, size }: { name: string; picture?: string | null; size: number }) {
  if (picture) {
    return (
      <img
        src={picture}
        alt={name}
        width={size}
        height={size}
        data-testid="user-avatar"
        className="rounded-full object-cover"
        style={{ width: size, height: size }}
        referrerPolicy="no-referrer"
      />
    );
  }
  return (
    <span
      data-testid="user-avatar"
      translate="no"
      aria-hidden
      className="inline-flex items-center justify-center rounded-full font-semibold text-white"
      style={{
        width: size,
        height: size,
        fontSize: Math.round(size * 0.42),
        background:
          'linear-gradient(135deg, var(--product-identity, #9A7831), var(--product-action, #75602F))',
      }}
    >
      {initialOf(name)}
    </span>
  );
}

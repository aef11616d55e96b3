// A view head's icon with a count in its corner (rows found, urgent items).
import { Badge } from '@heroui/react';
import type { ReactNode } from 'react';

export function CountIcon({
  count,
  color,
  children,
}: {
  count: number;
  color: 'success' | 'warning';
  children: ReactNode;
}) {
  return (
    <Badge content={count} color={color} size="sm" shape="rectangle">
      <div className="flex h-10 w-10 items-center justify-center rounded-xl bg-primary-100 text-primary-600">
        {children}
      </div>
    </Badge>
  );
}

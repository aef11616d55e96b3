import { Chip } from '@heroui/react';
import { statusLabel, statusTone } from './status';

export function StatusChip({ status }: { status: unknown }) {
  return (
    <Chip size="sm" variant="flat" color={statusTone(status)}>
      {statusLabel(status)}
    </Chip>
  );
}

import { Chip } from '@heroui/react';

/** The "what you can do here" box of the inventory pages: a create chip, or a read-only note. */
export function AccessBox({
  title,
  line,
  canCreate,
  createLabel,
  readOnlyNote,
}: {
  title: string;
  line: string;
  canCreate: boolean;
  createLabel: string;
  readOnlyNote: string;
}) {
  return (
    <div className="flex flex-wrap items-center justify-between gap-3 rounded-xl border border-divider p-3">
      <div>
        <div className="text-sm font-semibold">{title}</div>
        <div className="text-xs text-default-500">{canCreate ? line : readOnlyNote}</div>
      </div>
      {canCreate ? (
        <Chip color="primary" variant="flat" size="sm">
          {createLabel}
        </Chip>
      ) : (
        <Chip variant="flat" size="sm">
          只读
        </Chip>
      )}
    </div>
  );
}

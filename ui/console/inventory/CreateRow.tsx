// The one-line create form of the media app and ad space pages, or, without the create permission,
// the note that says why it is not there.
import { Button, Input } from '@heroui/react';
import type { ReactNode } from 'react';

export interface CreateRowField {
  name: string;
  label: string;
  /** A sample value; blank fields keep their label outside. */
  placeholder?: string;
  value: string;
  onChange: (value: string) => void;
}

export function CreateRow({
  canCreate,
  fields,
  note,
  saveLabel,
  onSave,
  busy,
  hiddenNote,
  testId,
}: {
  canCreate: boolean;
  fields: readonly CreateRowField[];
  /** What the saved record will be besides the typed fields. */
  note?: ReactNode;
  saveLabel: string;
  onSave: () => void;
  busy: boolean;
  hiddenNote: string;
  testId: string;
}) {
  if (!canCreate) return <div className="text-xs text-default-500">{hiddenNote}</div>;
  return (
    <div className="flex flex-wrap items-end gap-2" data-testid={testId}>
      {fields.map((field) => (
        <Input
          key={field.name}
          name={field.name}
          label={field.label}
          labelPlacement="outside"
          placeholder={field.placeholder ?? ' '}
          className="max-w-xs"
          value={field.value}
          onValueChange={field.onChange}
        />
      ))}
      {note ? <span className="pb-2 text-xs text-default-500">{note}</span> : null}
      <Button color="primary" onPress={onSave} isDisabled={busy}>
        {saveLabel}
      </Button>
    </div>
  );
}

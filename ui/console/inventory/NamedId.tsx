// A listed record's name above its id (monospace, with a copy button): how inventory tables name rows.
import { IdCell } from '../shared';
import { textOf } from './inventoryModel';

export function NamedId({ name, id, label }: { name: unknown; id: unknown; label: string }) {
  const shownId = textOf(id).trim();
  return (
    <>
      <div className="font-medium" translate="no">
        {textOf(name) || '--'}
      </div>
      {shownId ? <IdCell id={shownId} label={label} className="text-default-500" /> : null}
    </>
  );
}

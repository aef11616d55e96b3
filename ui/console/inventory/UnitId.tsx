// An ad unit's id as the mediation and SDK setups need it: the kit's id cell, findable by kind.
import { IdCell } from '../shared';

export function UnitId({ id }: { id: string }) {
  if (id === '') return null;
  return (
    <span data-copy-id="ad-unit" className="inline-flex">
      <IdCell id={id} label="广告位 ID" />
    </span>
  );
}

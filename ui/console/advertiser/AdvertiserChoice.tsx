// Whom a platform write is for: the advertisers the platform can choose between, and the field that
// chooses one. An advertiser writes for itself and never sees the field.
import type { RoleView } from '../../app/access/access';
import type { MonetizationApi } from '../api/monetizationApi';
import { ChoiceField } from '../supply/FormControls';
import { advertiserName, advertiserOptions, type AdvertiserOption } from './advertiserModel';

export async function loadAdvertisers(api: MonetizationApi, view: RoleView): Promise<AdvertiserOption[]> {
  return view === 'platform' ? advertiserOptions(await api.listAdvertisers()) : [];
}

export function AdvertiserField({
  view,
  name,
  advertisers,
  value,
  onChange,
}: {
  view: RoleView;
  name: string;
  advertisers: readonly AdvertiserOption[];
  value: string;
  onChange: (id: string) => void;
}) {
  if (view !== 'platform') return null;
  return (
    <ChoiceField
      label="广告主"
      name={name}
      value={value}
      placeholder="选择广告主"
      options={advertisers.map((a) => ({ value: a.id, label: a.name }))}
      onChange={onChange}
      dataOptions
    />
  );
}

/** "广告主 BrightCart" beside a row the platform sees, naming whose it is. */
export function AdvertiserOwner({
  view,
  advertisers,
  id,
}: {
  view: RoleView;
  advertisers: readonly AdvertiserOption[];
  id: unknown;
}) {
  if (view !== 'platform') return null;
  return (
    <span className="text-xs text-default-500">
      广告主 <span translate="no">{advertiserName(advertisers, id)}</span>
    </span>
  );
}

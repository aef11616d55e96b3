// Whom a platform write is for: the advertisers the platform can choose between, and the field that
// chooses one. An advertiser writes for itself and never sees the field.
import { useState } from 'react';
import type { RoleView } from '../../app/access/access';
import type { MonetizationApi } from '../api/monetizationApi';
import { FormDialog, type FormDialogProps } from '../shared';
import { ChoiceField } from '../supply/FormControls';
import {
  advertiserName,
  advertiserOptions,
  formProblems,
  type AdvertiserOption,
  type Checked,
} from './advertiserModel';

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

/**
 * The form dialog of a record made for an advertiser (a creative, a recharge): the platform chooses
 * whose it is under the fields, and the model's check, which needs that choice, decides what is sent.
 * The choice stays while the page reloads, as the typed values do.
 */
export function ForAdvertiserDialog<V extends object, B>({
  view,
  advertisers,
  name,
  check,
  onSend,
  ...dialog
}: Omit<FormDialogProps<V>, 'validate' | 'onSubmit' | 'children'> & {
  view: RoleView;
  advertisers: readonly AdvertiserOption[];
  /** The advertiser select's form name. */
  name: string;
  check: (values: V, advertiserId: string) => Checked<B>;
  /** Sends the checked body; called only when the check found nothing. */
  onSend: (body: B) => unknown;
}) {
  const [advertiserId, setAdvertiserId] = useState('');
  return (
    <FormDialog
      {...dialog}
      validate={(values) => formProblems(check(values, advertiserId))}
      onSubmit={(values) => {
        const body = check(values, advertiserId).body;
        return body === undefined ? undefined : onSend(body);
      }}
    >
      <AdvertiserField
        view={view}
        name={name}
        advertisers={advertisers}
        value={advertiserId}
        onChange={setAdvertiserId}
      />
    </FormDialog>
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

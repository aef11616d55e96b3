// Ad units at linked ad-network accounts: created here, then reviewed and enabled by the platform.
import { useCallback, useState } from 'react';
import { listOf } from '../api/normalize';
import type { AdUnit, NetworkAccount } from '../api/types';
import type { ConsolePageProps } from '../pageContract';
import {
  CreateBox,
  FormDialog,
  ListCard,
  ListRow,
  LoadMore,
  PanelPage,
  RecordHead,
  StatusChip,
  growingList,
  growingPage,
  requestLimit,
  showMore,
  usePageWrite,
} from '../shared';
import { ChoiceField } from '../supply/FormControls';
import {
  AD_UNIT_PAGE,
  adUnitChoices,
  accountNetwork,
  adUnitProblems,
  adUnitRows,
  checkAdUnit,
  defaultAdUnitForm,
  type AdUnitForm,
} from './adUnitsModel';

interface AdUnitsData {
  units: AdUnit[];
  accounts: NetworkAccount[];
}

export default function AdUnitsPage({ view, api }: ConsolePageProps) {
  const write = usePageWrite();
  const [form, setForm] = useState<AdUnitForm | null>(null);
  const [open, setOpen] = useState(false);

  // The list grows by "load more"; a reload (after a save too) asks for as many as are shown.
  const [list, setList] = useState(() => growingList(AD_UNIT_PAGE));

  const load = useCallback(async (): Promise<AdUnitsData> => {
    const [units, accounts] = await Promise.all([
      api.listAdUnits({ limit: requestLimit(list) }),
      api.listAccounts({ limit: 50 }),
    ]);
    return { units: listOf<AdUnit>(units), accounts: listOf<NetworkAccount>(accounts) };
  }, [api, list]);

  return (
    <PanelPage
      page="广告位"
      view={view}
      focus="adUnits"
      title="Ad units"
      summary="管理应用和站点里的广告位，确认是否可以启用。"
      mark="ad-units"
      load={load}
      render={(data, reload) => {
        const current = form ?? defaultAdUnitForm(data.accounts);
        const none = data.accounts.length === 0;
        const network = accountNetwork(data.accounts, current.accountId);
        const set = (key: keyof AdUnitForm) => (value: string) => setForm({ ...current, [key]: value });
        const create = (values: AdUnitForm) => {
          const check = checkAdUnit(values, data.accounts);
          if (!check.ok) return;
          return write
            .run('正在保存', () => api.createAdUnit(check.body), undefined, '创建广告位失败')
            .then((ok) => {
              if (!ok) return;
              setForm({ ...values, name: '' });
              setOpen(false);
              reload();
            });
        };
        const page = growingPage(list, data.units);
        return (
          <div className="flex flex-col gap-3">
            <CreateBox
              title="创建广告位"
              tag={network}
              write={write}
              dialogOpen={open}
              action="创建广告位"
              disabled={none}
              onOpen={() => setOpen(true)}
            />
            <FormDialog
              isOpen={open}
              title="创建广告位"
              fields={[
                { key: 'name', label: '名称' },
                { key: 'appBundle', label: '应用包名', mono: true },
                { key: 'siteDomain', label: '网站域名', mono: true },
              ]}
              values={current}
              onValuesChange={setForm}
              validate={(values) => adUnitProblems(values, data.accounts)}
              write={write}
              submitLabel="创建"
              onSubmit={create}
              onClose={() => setOpen(false)}
            >
              <div className="grid grid-cols-1 gap-3 md:grid-cols-3">
                {adUnitChoices(data.accounts).map((choice) => (
                  <ChoiceField
                    key={choice.key}
                    label={choice.label}
                    name={choice.key}
                    value={current[choice.key]}
                    options={choice.options}
                    onChange={set(choice.key)}
                    // Without accounts there is nothing to choose from.
                    isDisabled={choice.key === 'accountId' && none}
                    dataOptions
                  />
                ))}
              </div>
            </FormDialog>
            <ListCard empty="暂无广告位" count={page.rows.length} data-testid="unit-list">
              {adUnitRows(page.rows).map((row) => (
                <ListRow key={row.key} layout="flex justify-between" data-unit={row.key}>
                  <RecordHead
                    name={row.name}
                    line={row.line}
                    id={row.id}
                    idLabel="广告位 ID"
                    idKind="ad-unit"
                  />
                  <div className="flex gap-1">
                    <StatusChip status={row.auditStatus} />
                    <StatusChip status={row.enabled ? 'enabled' : 'disabled'} />
                  </div>
                </ListRow>
              ))}
              <LoadMore
                rows={page.rows.length}
                more={page.more}
                onMore={() => {
                  setList(showMore);
                  reload();
                }}
              />
            </ListCard>
          </div>
        );
      }}
    />
  );
}

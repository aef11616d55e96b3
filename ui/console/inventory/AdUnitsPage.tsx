// Ad units at linked ad-network accounts: created here, then reviewed and enabled by the platform.
import { Button, Chip } from '@heroui/react';
import { useCallback, useState } from 'react';
import { DataPanel, EmptyCard, PageFocus, PageFrame } from '../../app/blocks';
import { listOf } from '../api/normalize';
import type { AdUnit, NetworkAccount } from '../api/types';
import type { ConsolePageProps } from '../pageContract';
import { FormDialog, PageWriteStatus, StatusChip, enabledLabel, usePageWrite } from '../shared';
import { DrawnMark, markData } from '../supply/DrawnMark';
import { UnitId } from './UnitId';
import { ChoiceField } from '../supply/FormControls';
import {
  AD_UNIT_FORMATS,
  AD_UNIT_SYSTEMS,
  accountLabel,
  accountNetwork,
  adUnitProblems,
  adUnitRows,
  checkAdUnit,
  defaultAdUnitForm,
  type AdUnitForm,
} from './adUnitsModel';
import { textOf } from './inventoryModel';

interface AdUnitsData {
  units: AdUnit[];
  accounts: NetworkAccount[];
}

export default function AdUnitsPage({ view, api }: ConsolePageProps) {
  const write = usePageWrite();
  const [form, setForm] = useState<AdUnitForm | null>(null);
  const [open, setOpen] = useState(false);

  const load = useCallback(async (): Promise<AdUnitsData> => {
    const [units, accounts] = await Promise.all([
      api.listAdUnits({ limit: 50 }),
      api.listAccounts({ limit: 50 }),
    ]);
    return markData('ad-units', { units: listOf<AdUnit>(units), accounts: listOf<NetworkAccount>(accounts) });
  }, [api]);

  return (
    <PageFrame title="广告位" eyebrow={view}>
      <DataPanel
        title="Ad units"
        summary="管理应用和站点里的广告位，确认是否可以启用。"
        prelude={<PageFocus kind="adUnits" />}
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
          const rows = adUnitRows(data.units);
          return (
            <div className="flex flex-col gap-3">
              <div className="flex flex-wrap items-center justify-between gap-3 rounded-xl border border-divider p-3">
                <div className="flex flex-col gap-1">
                  <div className="flex items-center gap-2">
                    <span className="text-sm font-semibold">创建广告位</span>
                    {network ? (
                      <Chip size="sm" variant="flat" translate="no">
                        {network}
                      </Chip>
                    ) : null}
                  </div>
                  {open ? null : <PageWriteStatus write={write} />}
                </div>
                <Button
                  color="primary"
                  size="sm"
                  isDisabled={none}
                  onPress={() => {
                    write.setError('');
                    setOpen(true);
                  }}
                >
                  创建广告位
                </Button>
              </div>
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
                  <ChoiceField
                    label="账户"
                    name="accountId"
                    value={current.accountId}
                    options={data.accounts.map((account) => ({
                      value: textOf(account.id),
                      label: accountLabel(account),
                    }))}
                    onChange={set('accountId')}
                    isDisabled={none}
                    dataOptions
                  />
                  <ChoiceField
                    label="展示形式"
                    name="adFormat"
                    value={current.adFormat}
                    options={AD_UNIT_FORMATS.map((value) => ({ value, label: value }))}
                    onChange={set('adFormat')}
                    dataOptions
                  />
                  <ChoiceField
                    label="系统"
                    name="typeOs"
                    value={current.typeOs}
                    options={AD_UNIT_SYSTEMS.map((value) => ({ value, label: value }))}
                    onChange={set('typeOs')}
                    dataOptions
                  />
                </div>
              </FormDialog>
              {rows.length === 0 ? (
                <EmptyCard label="暂无广告位" />
              ) : (
                <div
                  className="flex flex-col divide-y divide-divider rounded-xl border border-divider"
                  data-testid="unit-list"
                >
                  {rows.map((row) => (
                    <div
                      key={row.key}
                      data-unit={row.key}
                      className="flex items-center justify-between gap-3 px-3 py-2"
                    >
                      <div className="min-w-0">
                        <div className="truncate font-semibold" translate="no">
                          {row.name}
                        </div>
                        <div className="truncate text-xs text-default-500" translate="no">
                          {row.line}
                        </div>
                        <UnitId id={row.id} />
                      </div>
                      <div className="flex gap-1">
                        <StatusChip status={row.auditStatus} />
                        <Chip size="sm" variant="flat" color={row.enabled ? 'success' : 'default'}>
                          {enabledLabel(row.enabled)}
                        </Chip>
                      </div>
                    </div>
                  ))}
                </div>
              )}
              <DrawnMark name="ad-units" />
            </div>
          );
        }}
      />
    </PageFrame>
  );
}

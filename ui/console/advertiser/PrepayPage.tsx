// Prepaid wallets of the advertiser and recording a recharge.
import { useCallback, useState } from 'react';
import { listOf } from '../api/normalize';
import type { AdvertiserBalance } from '../api/types';
import type { ConsolePageProps } from '../pageContract';
import {
  ActionBar,
  ListCard,
  ListRow,
  MoneyCell,
  PageWriteStatus,
  TimeCell,
  useDialogForm,
  usePageWrite,
  type FormField,
  PanelPage,
} from '../shared';
import { AdvertiserOwner, ForAdvertiserDialog, loadAdvertisers } from './AdvertiserChoice';
import { rechargeForm, rechargeStatusValue, walletRow, wrapAnswer } from './advertiserModel';

interface RechargeValues {
  'recharge-amount': string;
}

const freshRecharge = (): RechargeValues => ({ 'recharge-amount': '100.000000' });

const RECHARGE_FIELDS: readonly FormField<keyof RechargeValues>[] = [
  { key: 'recharge-amount', label: '金额', description: 'USD', mono: true },
];

export default function PrepayPage({ view, api }: ConsolePageProps) {
  const write = usePageWrite();
  const recharging = useDialogForm(freshRecharge);
  const [answer, setAnswer] = useState<Record<string, unknown> | null>(null);

  const load = useCallback(async () => {
    const [balances, advertisers] = await Promise.all([
      api.listAdvertiserBalances({ limit: 20 }),
      // The platform sees every advertiser's wallets and chooses whose to recharge.
      loadAdvertisers(api, view),
    ]);
    return { balances: listOf<AdvertiserBalance>(balances), advertisers };
  }, [api, view]);

  const check = (form: RechargeValues, advertiserId: string) =>
    rechargeForm(form['recharge-amount'], view, advertiserId);

  return (
    <PanelPage
      page="预充值"
      view={view}
      focus="prepay"
      title="预充值余额"
      summary="查看广告主余额，记录充值并避免余额不足。"
      mark="prepay"
      load={load}
      render={({ balances, advertisers }, reload) => (
        <div className="flex flex-col gap-3">
          <ActionBar
            title="充值操作"
            actions={[{ label: '充值', primary: true, onPress: () => recharging.open() }]}
          />
          <ListCard title="预充值余额" empty="暂无预充值余额" count={balances.length}>
            {balances.map((balance, index) => {
              const row = walletRow(balance);
              return (
                <ListRow
                  key={`${balance.enterprise_id ?? ''}-${row.currency}-${index}`}
                  layout="flex flex-wrap gap-x-6 gap-y-1 text-sm"
                  data-wallet={row.currency}
                  data-wallet-owner={balance.enterprise_id ?? ''}
                >
                  <span translate="no" className="w-14 font-semibold">
                    {row.currency}
                  </span>
                  <AdvertiserOwner view={view} advertisers={advertisers} id={balance.enterprise_id} />
                  <span className="text-xs text-default-500">
                    更新时间 <TimeCell value={balance.updated_at} relative />
                  </span>
                  <span>
                    可用余额{' '}
                    <span data-wallet-available={row.available}>
                      <MoneyCell amount={row.available} currency={row.currency} />
                    </span>
                  </span>
                  <span>
                    已消耗 <MoneyCell amount={row.spent} currency={row.currency} />
                  </span>
                </ListRow>
              );
            })}
          </ListCard>
          {answer ? (
            <div
              data-recharge-status=""
              className="rounded-lg border border-success-200 bg-success-50 px-3 py-2 text-sm text-success-800"
            >
              充值状态 <span translate="no">{rechargeStatusValue(answer)}</span>
            </div>
          ) : null}
          <PageWriteStatus write={write} />
          <ForAdvertiserDialog
            {...recharging.dialog}
            title="充值"
            fields={RECHARGE_FIELDS}
            write={write}
            submitLabel="充值"
            view={view}
            advertisers={advertisers}
            name="recharge-advertiser"
            check={check}
            onSend={(body) =>
              write
                .run(
                  '正在保存',
                  async () => setAnswer(wrapAnswer(await api.rechargeAdvertiser(body))),
                  reload,
                  '充值失败',
                )
                .then(recharging.settle)
            }
          />
        </div>
      )}
    />
  );
}

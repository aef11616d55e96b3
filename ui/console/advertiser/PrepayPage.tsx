// Prepaid wallets of the advertiser and recording a recharge.
import {
  Button,
  Card,
  CardBody,
  Input,
  Modal,
  ModalBody,
  ModalContent,
  ModalFooter,
  ModalHeader,
} from '@heroui/react';
import { useCallback, useState } from 'react';
import { DataPanel, EmptyCard, PageFocus, PageFrame } from '../../app/blocks';
import type { AdvertiserBalance } from '../api/types';
import { PaintMark } from '../finance/PaintMark';
import { DomTranslator } from '../../app/i18n/DomTranslator';
import type { ConsolePageProps } from '../pageContract';
import { MoneyCell, PageWriteStatus, TimeCell, reportValidation, usePageWrite } from '../shared';
import { AdvertiserField, AdvertiserOwner, loadAdvertisers } from './AdvertiserChoice';
import { rechargeForm, rechargeStatusValue, walletRow, wrapAnswer } from './advertiserModel';

export default function PrepayPage({ view, api }: ConsolePageProps) {
  const write = usePageWrite();
  const [amount, setAmount] = useState('100.000000');
  const [open, setOpen] = useState(false);
  const [answer, setAnswer] = useState<Record<string, unknown> | null>(null);
  const [advertiserId, setAdvertiserId] = useState('');

  const load = useCallback(async () => {
    const [balances, advertisers] = await Promise.all([
      api.listAdvertiserBalances({ limit: 20 }),
      // The platform sees every advertiser's wallets and chooses whose to recharge.
      loadAdvertisers(api, view),
    ]);
    performance.mark('orvane:prepay-data');
    return { balances: Array.isArray(balances) ? balances : ([] as AdvertiserBalance[]), advertisers };
  }, [api, view]);

  const recharge = (reload: () => void) => {
    const form = rechargeForm(amount, view, advertiserId);
    if (!reportValidation(form.errors, write.setError, '充值信息不完整') || !form.body) return;
    const body = form.body;
    void write.run(
      '正在保存',
      async () => {
        const result = await api.rechargeAdvertiser(body);
        setAnswer(wrapAnswer(result));
        setOpen(false);
      },
      reload,
      '充值失败',
    );
  };

  return (
    <PageFrame title="预充值" eyebrow={view}>
      <DataPanel
        title="预充值余额"
        summary="查看广告主余额，记录充值并避免余额不足。"
        prelude={<PageFocus kind="prepay" />}
        load={load}
        render={({ balances, advertisers }, reload) => (
          <Card shadow="none" className="border border-divider">
            <CardBody className="flex flex-col gap-3">
              <div className="flex items-center gap-2">
                <span className="text-sm font-semibold">充值操作</span>
                <Button size="sm" color="primary" onPress={() => setOpen(true)}>
                  充值
                </Button>
              </div>
              {balances.length === 0 ? (
                <EmptyCard label="暂无预充值余额" />
              ) : (
                <ul className="flex flex-col divide-y divide-divider rounded-lg border border-divider">
                  {balances.map((balance, index) => {
                    const row = walletRow(balance);
                    return (
                      <li
                        key={`${balance.enterprise_id ?? ''}-${row.currency}-${index}`}
                        data-wallet={row.currency}
                        data-wallet-owner={balance.enterprise_id ?? ''}
                        className="flex flex-wrap items-center gap-x-6 gap-y-1 px-3 py-2 text-sm"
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
                      </li>
                    );
                  })}
                </ul>
              )}
              {answer ? (
                <div
                  data-recharge-status=""
                  className="rounded-lg border border-success-200 bg-success-50 px-3 py-2 text-sm text-success-800"
                >
                  充值状态 <span translate="no">{rechargeStatusValue(answer)}</span>
                </div>
              ) : null}
              <PageWriteStatus status={write.status} error={write.error} />
              <Modal isOpen={open} onOpenChange={setOpen} placement="center">
                <ModalContent>
                  <DomTranslator>
                    <ModalHeader>充值</ModalHeader>
                    <ModalBody className="flex flex-col gap-3">
                      <AdvertiserField
                        view={view}
                        name="recharge-advertiser"
                        advertisers={advertisers}
                        value={advertiserId}
                        onChange={setAdvertiserId}
                      />
                      <Input
                        label="金额"
                        name="recharge-amount"
                        inputMode="decimal"
                        value={amount}
                        onValueChange={setAmount}
                      />
                      <Input label="币种" value="USD" isReadOnly />
                      <PageWriteStatus status="" error={write.error} />
                    </ModalBody>
                    <ModalFooter>
                      <Button
                        color="primary"
                        isDisabled={write.busy}
                        isLoading={write.busy}
                        onPress={() => recharge(reload)}
                      >
                        充值
                      </Button>
                    </ModalFooter>
                  </DomTranslator>
                </ModalContent>
              </Modal>
              <PaintMark name="orvane:prepay-drawn" />
            </CardBody>
          </Card>
        )}
      />
    </PageFrame>
  );
}

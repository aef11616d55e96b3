// Network accounts: onboarding progress, linking an account through a stored credential, the
// linked accounts and the ad sources they can come from.
import {
  Button,
  Card,
  CardBody,
  Chip,
  Input,
  Modal,
  ModalBody,
  ModalContent,
  ModalFooter,
  ModalHeader,
} from '@heroui/react';
import { useCallback, useState } from 'react';
import { DataPanel, EmptyCard, PageFocus, PageFrame } from '../../app/blocks';
import { listOf, normalizeReportResult } from '../api/normalize';
import type { MonetizationApi } from '../api/monetizationApi';
import type { AdUnit, NetworkAccount, NetworkDescriptor } from '../api/types';
import type { ConsolePageProps } from '../pageContract';
import { PageWriteStatus, StatusChip, usePageWrite, type PageWrite } from '../shared';
import {
  accountRows,
  checkLink,
  emptyValues,
  inputType,
  linkFields,
  onboardingSteps,
  revenueProbe,
  stepColor,
  type OnboardingCounts,
} from './accountsModel';
import { DrawnMark, markData } from './DrawnMark';
import { ChoiceField, DialogError } from './FormControls';
import { networkRows, placementsText } from './networksModel';

interface AccountsData {
  networks: NetworkDescriptor[];
  accounts: NetworkAccount[];
  counts: OnboardingCounts;
}

const LINK_FAILED = '保存账户失败';

function LinkDialog({
  networks,
  api,
  write,
  onClose,
  onSaved,
}: {
  networks: readonly NetworkDescriptor[];
  api: MonetizationApi;
  write: PageWrite;
  onClose: () => void;
  onSaved: () => void;
}) {
  // Typed values (secrets included) live only in this dialog: closing it unmounts them.
  const [network, setNetwork] = useState(() => networks[0]?.network ?? '');
  const descriptor = networks.find((item) => item.network === network);
  const fields = linkFields(descriptor);
  const [values, setValues] = useState<Record<string, string>>(() => emptyValues(fields));
  const [errors, setErrors] = useState<Readonly<Record<string, string>>>({});
  const none = networks.length === 0;

  const choose = (next: string) => {
    setNetwork(next);
    setValues(emptyValues(linkFields(networks.find((item) => item.network === next))));
    setErrors({});
  };

  const save = () => {
    const check = checkLink(network, fields, values);
    if (!check.ok) {
      setErrors(check.errors);
      write.setStatus('');
      return;
    }
    setErrors({});
    void write
      .run('正在保存', () => api.linkAccount(check.body), undefined, LINK_FAILED)
      .then((ok) => {
        if (ok) onSaved();
      });
  };

  return (
    <Modal
      isOpen
      onOpenChange={(open) => !open && onClose()}
      size="lg"
      placement="center"
      scrollBehavior="inside"
    >
      <ModalContent>
        <ModalHeader>新增授权账户</ModalHeader>
        <ModalBody className="flex flex-col gap-3">
          <ChoiceField
            label="广告源"
            name="network"
            value={network}
            options={networks.map((item) => ({ value: item.network ?? '', label: item.network ?? '--' }))}
            onChange={choose}
            isDisabled={none}
            dataOptions
          />
          {fields.map((field) =>
            field.type === 'oauth' ? (
              <div key={field.code} className="flex flex-col gap-1">
                <Button variant="bordered" data-field={field.code}>
                  {field.label}
                </Button>
                {errors[field.code] ? (
                  <span className="text-xs text-danger" data-error={field.code}>
                    {errors[field.code]}
                  </span>
                ) : null}
              </div>
            ) : (
              <Input
                key={`${network}:${field.code}`}
                name={field.code}
                label={field.label}
                labelPlacement="outside"
                placeholder=" "
                type={inputType(field)}
                isRequired={field.required}
                description={field.helpText || undefined}
                value={values[field.code] ?? ''}
                onValueChange={(value) => setValues((previous) => ({ ...previous, [field.code]: value }))}
                isInvalid={Boolean(errors[field.code])}
                errorMessage={errors[field.code]}
                autoComplete="off"
              />
            ),
          )}
          <DialogError>{write.error}</DialogError>
        </ModalBody>
        <ModalFooter>
          <Button color="primary" onPress={save} isDisabled={none || write.busy}>
            保存账户
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}

function AccountsView({
  data,
  api,
  reload,
  write,
}: {
  data: AccountsData;
  api: MonetizationApi;
  reload: () => void;
  write: PageWrite;
}) {
  const [open, setOpen] = useState(false);
  const steps = onboardingSteps(data.counts);
  const rows = accountRows(data.accounts);
  const cards = networkRows(data.networks);
  const none = data.networks.length === 0;
  return (
    <div className="flex flex-col gap-3">
      <div className="grid grid-cols-2 gap-2 lg:grid-cols-4" data-testid="onboarding-steps">
        {steps.map((step) => (
          <div
            key={step.key}
            data-step={step.key}
            data-status={step.status}
            className="flex items-center justify-between gap-2 rounded-xl border border-divider bg-content1 px-3 py-2"
          >
            <span className="text-sm">{step.label}</span>
            <Chip size="sm" variant="flat" color={stepColor(step.status)}>
              {step.status}
            </Chip>
          </div>
        ))}
      </div>
      <div className="flex flex-wrap items-center justify-between gap-3 rounded-xl border border-divider p-3">
        <div className="flex flex-col gap-1">
          <span className="text-sm font-semibold">授权账户</span>
          <PageWriteStatus status={write.status} error="" />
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
          新增授权账户
        </Button>
      </div>
      {open ? (
        <LinkDialog
          networks={data.networks}
          api={api}
          write={write}
          onClose={() => {
            write.setError('');
            setOpen(false);
          }}
          onSaved={() => {
            setOpen(false);
            reload();
          }}
        />
      ) : null}
      {rows.length === 0 ? (
        <EmptyCard label="暂无授权账户" />
      ) : (
        <div
          className="flex flex-col divide-y divide-divider rounded-xl border border-divider"
          data-testid="account-list"
        >
          {rows.map((row) => (
            <div
              key={row.key}
              className="flex items-center justify-between gap-3 px-3 py-2"
              data-account={row.key}
            >
              <div className="min-w-0">
                <div className="truncate font-semibold" translate="no">
                  {row.title}
                </div>
                <div className="truncate text-xs text-default-500" translate="no">
                  {row.subtitle}
                </div>
              </div>
              <StatusChip status={row.status} />
            </div>
          ))}
        </div>
      )}
      {cards.length === 0 ? (
        <EmptyCard label="暂无可接入广告源" />
      ) : (
        <div className="grid grid-cols-1 gap-2 md:grid-cols-2">
          {cards.map((card) => (
            <Card key={card.network} shadow="none" className="border border-divider">
              <CardBody className="flex flex-col gap-1">
                <div className="flex items-center justify-between gap-2">
                  <span className="font-semibold" translate="no">
                    {card.network}
                  </span>
                  <Chip size="sm" variant="flat">
                    {card.authType}
                  </Chip>
                </div>
                <div className="text-xs text-default-600">{placementsText(card)}</div>
                <div className="text-xs text-default-500">{card.fieldCount} 项授权信息</div>
              </CardBody>
            </Card>
          ))}
        </div>
      )}
      <DrawnMark name="accounts" />
    </div>
  );
}

export default function AccountsPage({ view, api }: ConsolePageProps) {
  // Kept outside the panel so "已保存" stays while the panel reloads.
  const write = usePageWrite();
  const load = useCallback(async (): Promise<AccountsData> => {
    const [accounts, networks, adUnits, revenue] = await Promise.all([
      api.listAccounts({ limit: 50 }),
      api.listNetworks(),
      api.listAdUnits({ limit: 50 }),
      api.queryReport(revenueProbe(view)),
    ]);
    const accountList = listOf<NetworkAccount>(accounts);
    const networkList = listOf<NetworkDescriptor>(networks);
    return markData('accounts', {
      networks: networkList,
      accounts: accountList,
      counts: {
        networks: networkList.length,
        accounts: accountList.length,
        adUnits: listOf<AdUnit>(adUnits).length,
        revenue: normalizeReportResult(revenue).rows.length,
      },
    });
  }, [api, view]);
  return (
    <PageFrame title="授权账户" eyebrow={view}>
      <DataPanel
        title="授权账户"
        summary="关联广告源账号，确认是否能拉取广告位和收益。"
        prelude={<PageFocus kind="accounts" />}
        load={load}
        render={(data, reload) => <AccountsView data={data} api={api} reload={reload} write={write} />}
      />
    </PageFrame>
  );
}

// Network accounts: onboarding progress, linking an account through a stored credential, the
// linked accounts and the ad sources they can come from.
import { Button, Card, CardBody, Chip } from '@heroui/react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { EmptyCard } from '../../app/blocks';
import { listOf, normalizeReportResult } from '../api/normalize';
import type { MonetizationApi } from '../api/monetizationApi';
import type { AdUnit, NetworkAccount, NetworkDescriptor, VaultCredential } from '../api/types';
import type { ConsolePageProps } from '../pageContract';
import {
  CreateBox,
  FormDialog,
  ListCard,
  ListRow,
  PanelPage,
  RecordHead,
  StatusChip,
  WordText,
  usePageWrite,
  type PageWrite,
} from '../shared';
import {
  AUTHORIZATION_EXPIRED,
  AUTHORIZATION_FAILED,
  STEP_LABELS,
  accountRows,
  authorizationOutcome,
  authorizeTarget,
  checkLink,
  credentialOptions,
  emptyValues,
  heldByCredential,
  linkProblems,
  linkFields,
  oauthSignIn,
  onboardingSteps,
  originOfBase,
  revenueProbe,
  stepColor,
  type AuthorizationOutcome,
  type OnboardingCounts,
} from './accountsModel';
import { ChoiceField } from './FormControls';
import { networkRows, placementsText } from './networksModel';

interface AccountsData {
  networks: NetworkDescriptor[];
  accounts: NetworkAccount[];
  counts: OnboardingCounts;
}

const LINK_FAILED = '保存账户失败';
const CREDENTIALS_FAILED = '加载已保存授权失败';
// The stand-in provider's grant arrives within seconds; a real user may take minutes in the browser.
const POLL_MS = 1500;
const POLL_LIMIT_MS = 10 * 60 * 1000;

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const messageOf = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;

/**
 * Authorizing at an OAuth ad source in the system browser: starts the attempt, opens the provider's
 * page outside the program, and asks the server until the user granted or refused it. Stops when the
 * dialog closes.
 */
function useBrowserAuthorization(api: MonetizationApi, apiOrigin: string) {
  const [waiting, setWaiting] = useState(false);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);
  const authorize = useCallback(
    async (network: string): Promise<AuthorizationOutcome> => {
      setWaiting(true);
      try {
        const started = await api.startOAuthAuthorization(network);
        const target = authorizeTarget(started, apiOrigin);
        if (target === null || typeof started.id !== 'string')
          return { state: 'refused', message: AUTHORIZATION_FAILED };
        window.open(target, '_blank', 'noopener,noreferrer');
        const until = Date.now() + POLL_LIMIT_MS;
        while (live.current && Date.now() < until) {
          await wait(POLL_MS);
          if (!live.current) break;
          const outcome = authorizationOutcome(await api.getOAuthAuthorization(started.id));
          if (outcome.state !== 'pending') return outcome;
        }
        return { state: 'refused', message: AUTHORIZATION_EXPIRED };
      } catch (error) {
        return { state: 'refused', message: messageOf(error, AUTHORIZATION_FAILED) };
      } finally {
        if (live.current) setWaiting(false);
      }
    },
    [api, apiOrigin],
  );
  return { waiting, authorize, live };
}

function LinkDialog({
  networks,
  api,
  apiOrigin,
  write,
  onClose,
  onSaved,
}: {
  networks: readonly NetworkDescriptor[];
  api: MonetizationApi;
  apiOrigin: string;
  write: PageWrite;
  onClose: () => void;
  onSaved: () => void;
}) {
  // Typed values live only in this dialog: closing it unmounts them.
  const [network, setNetwork] = useState(() => networks[0]?.network ?? '');
  const descriptor = networks.find((item) => item.network === network);
  const fields = linkFields(descriptor);
  const signIn = oauthSignIn(descriptor);
  const held = heldByCredential(descriptor);
  const [values, setValues] = useState<Record<string, string>>(() => emptyValues(fields));
  const [credentials, setCredentials] = useState<VaultCredential[] | null>(null);
  const browser = useBrowserAuthorization(api, apiOrigin);
  const none = networks.length === 0;
  const networkNow = useRef(network);
  useEffect(() => {
    networkNow.current = network;
  }, [network]);

  const loadCredentials = useCallback(
    () =>
      api.listVaultCredentials().then(
        (list) => {
          if (browser.live.current) setCredentials(listOf<VaultCredential>(list));
          return true;
        },
        (error: unknown) => {
          if (browser.live.current) {
            setCredentials([]);
            write.setError(messageOf(error, CREDENTIALS_FAILED));
          }
          return false;
        },
      ),
    [api, browser.live, write],
  );
  useEffect(() => {
    void loadCredentials();
  }, [loadCredentials]);

  const options = credentialOptions(credentials ?? [], network);
  const set = (code: string, value: string) => setValues((previous) => ({ ...previous, [code]: value }));

  const choose = (next: string) => {
    setNetwork(next);
    setValues(emptyValues(linkFields(networks.find((item) => item.network === next))));
  };

  const authorize = () => {
    const started = network;
    write.setError('');
    write.setStatus('正在等待浏览器授权');
    void browser.authorize(started).then(async (outcome) => {
      if (!browser.live.current) return;
      if (outcome.state === 'refused') {
        write.setStatus('');
        write.setError(outcome.message);
        return;
      }
      if (outcome.state !== 'granted') return;
      await loadCredentials();
      write.setStatus('已授权');
      // The user may have switched ad sources meanwhile; the grant belongs to the one it was started for.
      if (networkNow.current === started) set('vaultCredentialId', outcome.vaultCredentialId);
    });
  };

  const save = () => {
    const check = checkLink(network, fields, values);
    if (!check.ok) return;
    return write
      .run('正在保存', () => api.linkAccount(check.body), undefined, LINK_FAILED)
      .then((ok) => {
        if (ok) onSaved();
      });
  };

  const credentialField = fields[0];
  const externalField = fields[1];
  return (
    <FormDialog
      isOpen
      title="新增授权账户"
      fields={
        externalField
          ? [
              {
                key: 'externalAccountId',
                label: externalField.required ? `${externalField.label} *` : externalField.label,
                description: externalField.helpText || undefined,
                autoComplete: 'off',
                mono: true,
              },
            ]
          : []
      }
      values={{ externalAccountId: values.externalAccountId ?? '' }}
      onValuesChange={(next) => set('externalAccountId', next.externalAccountId)}
      validate={() => linkProblems(checkLink(network, fields, values))}
      write={write}
      submitLabel="保存账户"
      onSubmit={save}
      onClose={onClose}
    >
      <ChoiceField
        label="广告源"
        name="network"
        value={network}
        options={networks.map((item) => ({ value: item.network ?? '', label: item.network ?? '--' }))}
        onChange={choose}
        isDisabled={none || browser.waiting}
        dataOptions
      />
      {credentialField ? (
        <div className="flex flex-col gap-1">
          <ChoiceField
            label={credentialField.required ? `${credentialField.label} *` : credentialField.label}
            name={credentialField.code}
            value={values[credentialField.code] ?? ''}
            options={options}
            placeholder={
              credentials === null ? '正在加载…' : options.length === 0 ? '暂无已保存授权' : '请选择'
            }
            onChange={(value) => set(credentialField.code, value)}
            isDisabled={credentials === null}
            dataOptions
          />
          {held.length > 0 ? (
            <span className="text-xs text-default-500">
              已保存授权包含：<span translate="no">{held.join('、')}</span>
            </span>
          ) : null}
        </div>
      ) : null}
      {signIn ? (
        <div className="flex flex-wrap items-center gap-2">
          <Button
            variant="bordered"
            size="sm"
            data-authorize={network}
            onPress={authorize}
            isLoading={browser.waiting}
            isDisabled={browser.waiting || write.busy}
          >
            在浏览器中授权
          </Button>
          <span className="text-xs text-default-500">
            <span translate="no">{signIn.label}</span>
            {browser.waiting ? (
              <>
                {' · '}
                <span>请在浏览器中完成授权后回到这里</span>
              </>
            ) : null}
          </span>
        </div>
      ) : null}
    </FormDialog>
  );
}

function AccountsView({
  data,
  api,
  apiOrigin,
  reload,
  write,
}: {
  data: AccountsData;
  api: MonetizationApi;
  apiOrigin: string;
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
              <WordText word={step.status} labels={STEP_LABELS} />
            </Chip>
          </div>
        ))}
      </div>
      <CreateBox
        title="授权账户"
        write={write}
        dialogOpen={open}
        action="新增授权账户"
        disabled={none}
        onOpen={() => setOpen(true)}
      />
      {open ? (
        <LinkDialog
          networks={data.networks}
          api={api}
          apiOrigin={apiOrigin}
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
      <ListCard empty="暂无授权账户" count={rows.length} data-testid="account-list">
        {rows.map((row) => (
          <ListRow key={row.key} layout="flex justify-between" data-account={row.key}>
            <RecordHead name={row.title} line={row.subtitle} />
            <StatusChip status={row.status} />
          </ListRow>
        ))}
      </ListCard>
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
                  <StatusChip status={card.authType} />
                </div>
                <div className="text-xs text-default-600">{placementsText(card)}</div>
                <div className="text-xs text-default-500">{card.fieldCount} 项授权信息</div>
              </CardBody>
            </Card>
          ))}
        </div>
      )}
    </div>
  );
}

export default function AccountsPage({ view, api, apiBase }: ConsolePageProps) {
  const apiOrigin = originOfBase(apiBase);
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
    return {
      networks: networkList,
      accounts: accountList,
      counts: {
        networks: networkList.length,
        accounts: accountList.length,
        adUnits: listOf<AdUnit>(adUnits).length,
        revenue: normalizeReportResult(revenue).rows.length,
      },
    };
  }, [api, view]);
  return (
    <PanelPage
      page="授权账户"
      view={view}
      focus="accounts"
      title="授权账户"
      summary="关联广告源账号，确认是否能拉取广告位和收益。"
      mark="accounts"
      load={load}
      render={(data, reload) => (
        <AccountsView data={data} api={api} apiOrigin={apiOrigin} reload={reload} write={write} />
      )}
    />
  );
}

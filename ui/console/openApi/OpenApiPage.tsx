// The developer access page: API keys, webhook subscriptions and the deliveries of the chosen one.
import {
  Button,
  Card,
  CardBody,
  CardHeader,
  Chip,
  Input,
  Modal,
  ModalBody,
  ModalContent,
  ModalFooter,
  ModalHeader,
  Spinner,
  Tab,
  Tabs,
} from '@heroui/react';
import { useCallback, useRef, useState } from 'react';
import {
  DataPanel,
  EmptyCard,
  MetricStrip,
  PageFocus,
  PageFrame,
  formatValue,
  isServerRefusal,
  useUiLanguage,
} from '../../app/blocks';
import type { ConsolePageProps } from '../pageContract';
import {
  FormDialog,
  IdCell,
  LoadMore,
  PageWriteStatus,
  StatusChip,
  TimeCell,
  growingList,
  growingPage,
  requestLimit,
  showMore,
  useConfirmation,
  usePageWrite,
  type FormField,
  type GrowingList,
} from '../shared';
import { wordView } from '../shared/vocabulary';
import {
  DELIVERY_FALLBACK,
  DELIVERY_PAGE,
  OPEN_API_FALLBACK,
  apiKeysOf,
  defaultKeyForm,
  defaultWebhookForm,
  deliveriesOf,
  issuedKeyOf,
  keyBody,
  keyProblems,
  openApiMetrics,
  webhookBody,
  webhookFormOf,
  webhookProblems,
  webhooksOf,
  type ApiKeyView,
  type DeliveryView,
  type KeyField,
  type KeyForm,
  type WebhookField,
  type WebhookForm,
  type WebhookView,
} from './openApiModel';

interface OpenApiData {
  keys: ApiKeyView[];
  webhooks: WebhookView[];
}

interface DeliveryState {
  webhook: { id: string; url: string } | null;
  list: GrowingList;
  deliveries: DeliveryView[];
  more: boolean;
  loading: boolean;
}

const KEY_FIELDS: readonly FormField<KeyField>[] = [
  { key: 'name', label: '名称' },
  { key: 'scopesText', label: '可访问范围', mono: true, serverName: 'scopes' },
  {
    key: 'expiresText',
    label: '过期时间',
    mono: true,
    placeholder: '2026-12-31T00:00:00.000Z',
    serverName: 'expiresAt',
  },
];

const WEBHOOK_FIELDS: readonly FormField<WebhookField>[] = [
  { key: 'url', label: '通知地址', type: 'url', mono: true },
  { key: 'eventsText', label: '通知事件', mono: true, serverName: 'events' },
  { key: 'secret', label: '签名密钥', type: 'password', autoComplete: 'off' },
];

function Chips({ items, empty }: { items: readonly string[]; empty: string }) {
  if (items.length === 0) return <span className="text-xs text-default-500">{empty}</span>;
  return (
    <div className="flex flex-wrap gap-1">
      {items.map((item) => (
        <Chip key={item} size="sm" variant="flat" translate="no">
          {item}
        </Chip>
      ))}
    </div>
  );
}

function KeyList({
  keys,
  busy,
  onRevoke,
}: {
  keys: ApiKeyView[];
  busy: boolean;
  onRevoke: (key: ApiKeyView) => void;
}) {
  if (keys.length === 0) return <EmptyCard label="暂无 API Key" />;
  return (
    <Card shadow="none" className="border border-divider">
      <CardHeader className="text-sm font-semibold">API Key</CardHeader>
      <CardBody className="pt-0">
        {keys.map((key) => (
          <div
            key={key.id}
            data-api-key={key.id}
            data-key-status={key.status}
            className="grid grid-cols-1 items-center gap-2 border-b border-divider py-2 last:border-b-0 md:grid-cols-[1.2fr_1.5fr_1fr_auto]"
          >
            <div className="min-w-0">
              <div className="truncate text-sm font-medium" translate="no">
                {key.name}
              </div>
              <IdCell id={key.keyPrefix} label="密钥前缀" className="text-default-500" />
            </div>
            <Chips items={key.scopes} empty="未设置权限" />
            <div className="flex flex-col items-start gap-0.5">
              <StatusChip status={key.status} />
              <span className="text-xs text-default-500">
                过期时间 <TimeCell value={key.expiresAt} />
              </span>
            </div>
            <Button
              size="sm"
              variant="flat"
              color="danger"
              // The kit's flat danger text is too faint on its tint in the light theme.
              className="text-danger-700 dark:text-danger-500"
              isDisabled={key.status === 'revoked' || busy}
              onPress={() => onRevoke(key)}
            >
              停用
            </Button>
          </div>
        ))}
      </CardBody>
    </Card>
  );
}

function WebhookList({
  webhooks,
  busy,
  onEdit,
  onSwitch,
  onDeliveries,
  onDelete,
}: {
  webhooks: WebhookView[];
  busy: boolean;
  onEdit: (hook: WebhookView) => void;
  onSwitch: (hook: WebhookView) => void;
  onDeliveries: (hook: WebhookView) => void;
  onDelete: (hook: WebhookView) => void;
}) {
  if (webhooks.length === 0) return <EmptyCard label="暂无通知地址" />;
  return (
    <Card shadow="none" className="border border-divider">
      <CardHeader className="text-sm font-semibold">通知地址</CardHeader>
      <CardBody className="pt-0">
        {webhooks.map((hook) => (
          <div
            key={hook.id}
            data-webhook={hook.id}
            data-webhook-status={hook.status}
            className="grid grid-cols-1 items-center gap-2 border-b border-divider py-2 last:border-b-0 md:grid-cols-[1.6fr_1.2fr_auto_auto]"
          >
            <div className="min-w-0">
              <div className="truncate font-mono text-sm" translate="no" title={hook.url}>
                {hook.url}
              </div>
              <div className="text-xs text-default-500">
                更新时间 <TimeCell value={hook.updatedAt ?? hook.createdAt} relative />
              </div>
            </div>
            <Chips items={hook.events} empty="未设置通知事件" />
            <StatusChip status={hook.status} />
            <div className="flex flex-wrap gap-1">
              <Button size="sm" variant="flat" isDisabled={busy} onPress={() => onEdit(hook)}>
                编辑
              </Button>
              <Button size="sm" variant="flat" isDisabled={busy} onPress={() => onSwitch(hook)}>
                {hook.isActive ? '停用' : '启用'}
              </Button>
              <Button size="sm" variant="flat" onPress={() => onDeliveries(hook)}>
                投递记录
              </Button>
              <Button
                size="sm"
                variant="flat"
                color="danger"
                // The kit's flat danger text is too faint on its tint in the light theme.
                className="text-danger-700 dark:text-danger-500"
                isDisabled={busy}
                onPress={() => onDelete(hook)}
              >
                删除
              </Button>
            </div>
          </div>
        ))}
      </CardBody>
    </Card>
  );
}

function DeliveryPanel({ state, onMore }: { state: DeliveryState; onMore: () => void }) {
  if (!state.webhook) return <EmptyCard label="选择通知地址查看投递记录" />;
  const first = state.loading && state.deliveries.length === 0;
  return (
    <Card shadow="none" className="border border-divider" data-deliveries={state.webhook.id}>
      <CardHeader className="flex flex-col items-start gap-0.5">
        <span className="text-sm font-semibold">投递记录</span>
        <span className="font-mono text-xs text-default-500" translate="no">
          {state.webhook.url}
        </span>
      </CardHeader>
      <CardBody className="pt-0">
        {first ? (
          <div className="flex h-28 items-center justify-center">
            <Spinner size="sm" />
          </div>
        ) : state.deliveries.length === 0 ? (
          <EmptyCard label="暂无投递记录" />
        ) : (
          <>
            {state.deliveries.map((delivery) => (
              <div
                key={delivery.id}
                data-delivery={delivery.id}
                data-delivery-status={delivery.status}
                className="grid grid-cols-1 items-center gap-2 border-b border-divider py-2 last:border-b-0 md:grid-cols-[1.5fr_auto_auto_1.5fr]"
              >
                <div className="min-w-0">
                  <div className="truncate text-sm" translate="no">
                    {delivery.event}
                  </div>
                  <IdCell id={delivery.id} label="投递编号" className="text-default-500" />
                </div>
                <StatusChip status={delivery.status} />
                <span className="text-xs">
                  尝试 <span translate="no">{delivery.attempts}</span> 次
                </span>
                <span className="text-xs text-default-500">
                  <span className="font-mono" translate="no">
                    HTTP {formatValue(delivery.statusCode)}
                  </span>{' '}
                  · <TimeCell value={delivery.createdAt} relative />
                </span>
              </div>
            ))}
            <LoadMore rows={state.deliveries.length} more={state.more} busy={state.loading} onMore={onMore} />
          </>
        )}
      </CardBody>
    </Card>
  );
}

/** The full key, shown once: it lives only in this dialog's state and is dropped when it closes. */
function IssuedKeyDialog({ issued, onClose }: { issued: string | null; onClose: () => void }) {
  const [copied, setCopied] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  const copy = async () => {
    if (!issued) return;
    try {
      await navigator.clipboard.writeText(issued);
      setCopied(true);
    } catch {
      // No clipboard access: select the key so the user can copy it by hand.
      input.current?.select();
    }
  };
  return (
    <Modal
      isOpen={issued !== null}
      onOpenChange={(next) => {
        if (next) return;
        setCopied(false);
        onClose();
      }}
      placement="center"
      size="lg"
      isDismissable={false}
    >
      <ModalContent>
        <ModalHeader className="flex flex-col gap-0.5">
          <span>API Key 已创建</span>
          <span className="text-xs font-normal text-default-500">
            完整密钥只显示这一次，关闭后无法再次查看。
          </span>
        </ModalHeader>
        <ModalBody>
          <Input
            ref={input}
            aria-label="完整密钥"
            readOnly
            value={issued ?? ''}
            classNames={{ input: 'font-mono' }}
            translate="no"
            data-issued-key=""
          />
          {copied ? <p className="text-xs text-success-600">已复制</p> : null}
        </ModalBody>
        <ModalFooter>
          <Button variant="flat" onPress={() => void copy()}>
            复制
          </Button>
          <Button
            color="primary"
            onPress={() => {
              setCopied(false);
              onClose();
            }}
          >
            我已保存
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}

export default function OpenApiPage({ view, api }: ConsolePageProps) {
  const language = useUiLanguage();
  const write = usePageWrite();
  const confirm = useConfirmation(write);
  const [keyForm, setKeyForm] = useState<KeyForm>(defaultKeyForm);
  const [keyOpen, setKeyOpen] = useState(false);
  const [issued, setIssued] = useState<string | null>(null);
  const [hookForm, setHookForm] = useState<WebhookForm>(defaultWebhookForm);
  const [hookOpen, setHookOpen] = useState(false);
  const [tab, setTab] = useState<string>('keys');
  const [delivery, setDelivery] = useState<DeliveryState>({
    webhook: null,
    list: growingList(DELIVERY_PAGE),
    deliveries: [],
    more: false,
    loading: false,
  });
  // Only the answer for the webhook chosen last may fill the delivery panel.
  const deliveryRound = useRef(0);

  const load = useCallback(async (): Promise<OpenApiData> => {
    const keys = await api.listOpenApiKeys();
    const webhooks = await api.listWebhookSubscriptions();
    performance.mark('orvane:open-api-data');
    return { keys: apiKeysOf(keys, new Date()), webhooks: webhooksOf(webhooks) };
  }, [api]);

  const closeHook = () => {
    // The typed secret is not kept once the dialog is gone.
    setHookForm((previous) => ({ ...previous, secret: '' }));
    setHookOpen(false);
  };

  const showDeliveries = (hook: { id: string; url: string }, list: GrowingList) => {
    const round = ++deliveryRound.current;
    setDelivery((previous) => ({
      ...previous,
      // Another webhook starts from its first page, without the rows of the one before.
      ...(previous.webhook?.id === hook.id ? {} : { deliveries: [], more: false }),
      webhook: { id: hook.id, url: hook.url },
      list,
      loading: true,
    }));
    write.setError('');
    api.listWebhookDeliveries(hook.id, requestLimit(list)).then(
      (answer) => {
        if (round !== deliveryRound.current) return;
        const page = growingPage(list, deliveriesOf(answer));
        setDelivery((previous) => ({ ...previous, deliveries: page.rows, more: page.more, loading: false }));
      },
      (error: unknown) => {
        if (round !== deliveryRound.current) return;
        write.setError(
          error instanceof Error && error.message !== '' ? error.message : DELIVERY_FALLBACK,
          isServerRefusal(error),
        );
        setDelivery((previous) => ({ ...previous, loading: false }));
      },
    );
  };

  const render = (data: OpenApiData, reload: () => void) => {
    const createKey = (values: KeyForm) => {
      let answer: unknown;
      return write
        .run(
          '正在创建 API Key',
          async () => {
            answer = await api.createOpenApiKey(keyBody(values));
          },
          reload,
          OPEN_API_FALLBACK,
        )
        .then((ok) => {
          if (!ok) return;
          setKeyForm(defaultKeyForm());
          setKeyOpen(false);
          setIssued(issuedKeyOf(answer) ?? null);
        });
    };
    const saveHook = (values: WebhookForm) => {
      const body = webhookBody(values);
      const id = values.editingId;
      return write
        .run(
          id !== undefined ? '正在更新通知地址' : '正在新增通知地址',
          () =>
            id !== undefined ? api.updateWebhookSubscription(id, body) : api.createWebhookSubscription(body),
          reload,
          OPEN_API_FALLBACK,
        )
        .then((ok) => {
          if (!ok) return;
          setHookForm(defaultWebhookForm());
          setHookOpen(false);
        });
    };
    const revoke = (key: ApiKeyView) =>
      confirm.ask({
        title: '停用 API Key',
        message: '停用后，使用这个密钥的请求会立即被拒绝。此操作不能撤销。',
        facts: [
          { label: '名称', value: key.name },
          { label: '密钥前缀', value: <IdCell id={key.keyPrefix} label="密钥前缀" /> },
        ],
        confirmLabel: '停用',
        run: () =>
          write.run('正在停用 API Key', () => api.revokeOpenApiKey(key.id), reload, OPEN_API_FALLBACK),
      });
    const remove = (hook: WebhookView) =>
      confirm.ask({
        title: '删除通知地址',
        message: '删除后，这个地址不再收到任何通知，投递记录也无法再查看。此操作不能撤销。',
        facts: [
          { label: '通知地址', value: hook.url },
          { label: '通知事件', value: hook.events.join(', ') || '--' },
        ],
        confirmLabel: '删除',
        run: () =>
          write.run(
            '正在删除通知地址',
            () => api.deleteWebhookSubscription(hook.id),
            reload,
            OPEN_API_FALLBACK,
          ),
      });
    const editingHook = hookForm.editingId !== undefined;
    return (
      <div className="flex flex-col gap-4">
        <MetricStrip
          items={openApiMetrics(
            data.keys,
            data.webhooks,
            delivery.deliveries.length,
            delivery.webhook !== null,
          )}
        />
        <div className="flex flex-wrap items-center justify-between gap-2">
          <div>
            <div className="text-sm font-semibold">外部系统访问</div>
            <div className="text-xs text-default-500">
              变更 API Key 或通知地址前，先确认可访问范围和投递状态。
            </div>
          </div>
          <div className="flex flex-wrap gap-2">
            <Button
              color="primary"
              size="sm"
              onPress={() => {
                write.setError('');
                setKeyOpen(true);
              }}
            >
              创建 API Key
            </Button>
            <Button
              size="sm"
              variant="flat"
              onPress={() => {
                write.setError('');
                setHookForm(defaultWebhookForm());
                setHookOpen(true);
              }}
            >
              新增通知地址
            </Button>
          </div>
        </div>
        <Tabs aria-label="外部系统访问" selectedKey={tab} onSelectionChange={(key) => setTab(String(key))}>
          <Tab key="keys" title="API Key">
            <KeyList keys={data.keys} busy={write.busy} onRevoke={revoke} />
          </Tab>
          <Tab key="webhooks" title="通知地址">
            <WebhookList
              webhooks={data.webhooks}
              busy={write.busy}
              onEdit={(hook) => {
                write.setError('');
                setHookForm(webhookFormOf(hook));
                setHookOpen(true);
              }}
              onSwitch={(hook) =>
                void write.run(
                  hook.isActive ? '正在停用通知地址' : '正在启用通知地址',
                  () => api.updateWebhookSubscription(hook.id, { isActive: !hook.isActive }),
                  reload,
                  OPEN_API_FALLBACK,
                )
              }
              onDeliveries={(hook) => showDeliveries(hook, growingList(DELIVERY_PAGE))}
              onDelete={remove}
            />
          </Tab>
        </Tabs>
        <DeliveryPanel
          state={delivery}
          onMore={() => delivery.webhook && showDeliveries(delivery.webhook, showMore(delivery.list))}
        />
        <PageWriteStatus write={write} />
        <FormDialog
          isOpen={keyOpen}
          title="创建 API Key"
          fields={KEY_FIELDS}
          values={keyForm}
          onValuesChange={setKeyForm}
          validate={keyProblems}
          write={write}
          submitLabel="创建"
          onSubmit={createKey}
          onClose={() => setKeyOpen(false)}
        />
        <FormDialog
          isOpen={hookOpen}
          title={editingHook ? '编辑通知地址' : '新增通知地址'}
          fields={WEBHOOK_FIELDS}
          values={hookForm}
          onValuesChange={setHookForm}
          validate={webhookProblems}
          write={write}
          submitLabel={editingHook ? '保存通知地址' : '新增通知地址'}
          onSubmit={saveHook}
          onClose={closeHook}
        >
          <div>
            <Button
              size="sm"
              variant="flat"
              color={hookForm.isActive ? 'success' : 'default'}
              aria-pressed={hookForm.isActive}
              onPress={() => setHookForm({ ...hookForm, isActive: !hookForm.isActive })}
            >
              {wordView(hookForm.isActive ? 'active' : 'disabled', language).text}
            </Button>
          </div>
        </FormDialog>
        {confirm.dialog}
      </div>
    );
  };

  return (
    <PageFrame title="接口与通知" eyebrow={view}>
      <DataPanel
        title="外部系统访问"
        summary="管理外部系统访问、通知地址和投递记录。"
        prelude={<PageFocus kind="openApi" />}
        load={load}
        render={render}
      />
      <IssuedKeyDialog issued={issued} onClose={() => setIssued(null)} />
    </PageFrame>
  );
}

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
  failureMessage,
  formatValue,
} from '../../app/blocks';
import type { ConsolePageProps } from '../pageContract';
import {
  PageWriteStatus,
  reportValidation,
  statusLabel,
  StatusChip,
  usePageWrite,
  type PageWrite,
} from '../shared';
import {
  DELIVERY_FALLBACK,
  DELIVERY_LIMIT,
  KEY_FORM_FALLBACK,
  OPEN_API_FALLBACK,
  WEBHOOK_FORM_FALLBACK,
  apiKeysOf,
  defaultKeyForm,
  defaultWebhookForm,
  deliveriesOf,
  deliveryLine,
  deliveryStatusColor,
  issuedKeyOf,
  keyBody,
  keyErrors,
  keyStatusColor,
  openApiMetrics,
  webhookBody,
  webhookErrors,
  webhookFormOf,
  webhooksOf,
  type ApiKeyView,
  type DeliveryView,
  type KeyForm,
  type WebhookForm,
  type WebhookView,
} from './openApiModel';

interface OpenApiData {
  keys: ApiKeyView[];
  webhooks: WebhookView[];
}

interface DeliveryState {
  webhook: { id: string; url: string } | null;
  deliveries: DeliveryView[];
  loading: boolean;
}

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
              <div className="font-mono text-xs text-default-500" translate="no">
                {key.keyPrefix}
              </div>
            </div>
            <Chips items={key.scopes} empty="未设置权限" />
            <div className="flex flex-col items-start gap-0.5">
              <Chip size="sm" variant="flat" color={keyStatusColor(key.status)}>
                {statusLabel(key.status)}
              </Chip>
              <span className="text-xs text-default-500">
                过期时间 <span translate="no">{formatValue(key.expiresAt)}</span>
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
                更新时间 <span translate="no">{formatValue(hook.updatedAt ?? hook.createdAt)}</span>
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

function DeliveryPanel({ state }: { state: DeliveryState }) {
  if (!state.webhook) return <EmptyCard label="选择通知地址查看投递记录" />;
  return (
    <Card shadow="none" className="border border-divider" data-deliveries={state.webhook.id}>
      <CardHeader className="flex flex-col items-start gap-0.5">
        <span className="text-sm font-semibold">投递记录</span>
        <span className="font-mono text-xs text-default-500" translate="no">
          {state.webhook.url}
        </span>
      </CardHeader>
      <CardBody className="pt-0">
        {state.loading ? (
          <div className="flex h-28 items-center justify-center">
            <Spinner size="sm" />
          </div>
        ) : state.deliveries.length === 0 ? (
          <EmptyCard label="暂无投递记录" />
        ) : (
          state.deliveries.map((delivery) => (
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
                <div className="truncate font-mono text-xs text-default-500" translate="no">
                  {delivery.id}
                </div>
              </div>
              <Chip size="sm" variant="flat" color={deliveryStatusColor(delivery.status)}>
                {statusLabel(delivery.status)}
              </Chip>
              <span className="text-xs">
                尝试 <span translate="no">{delivery.attempts}</span> 次
              </span>
              <span className="font-mono text-xs text-default-500" translate="no">
                {deliveryLine(delivery, formatValue)}
              </span>
            </div>
          ))
        )}
      </CardBody>
    </Card>
  );
}

function KeyDialog({
  open,
  form,
  write,
  onOpenChange,
  onChange,
  onCreate,
}: {
  open: boolean;
  form: KeyForm;
  write: PageWrite;
  onOpenChange: (open: boolean) => void;
  onChange: (form: KeyForm) => void;
  onCreate: () => void;
}) {
  return (
    <Modal isOpen={open} onOpenChange={onOpenChange} placement="center" size="lg">
      <ModalContent>
        <ModalHeader>创建 API Key</ModalHeader>
        <ModalBody className="flex flex-col gap-4">
          <Input
            label="名称"
            labelPlacement="outside"
            value={form.name}
            onValueChange={(name) => onChange({ ...form, name })}
          />
          <Input
            label="可访问范围"
            labelPlacement="outside"
            value={form.scopesText}
            onValueChange={(scopesText) => onChange({ ...form, scopesText })}
          />
          <Input
            label="过期时间"
            labelPlacement="outside"
            placeholder="2026-12-31T00:00:00.000Z"
            value={form.expiresText}
            onValueChange={(expiresText) => onChange({ ...form, expiresText })}
          />
          <PageWriteStatus status={write.status} error={write.error} />
        </ModalBody>
        <ModalFooter>
          <Button color="primary" onPress={onCreate} isDisabled={write.busy}>
            创建
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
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

function WebhookDialog({
  open,
  form,
  write,
  onClose,
  onReset,
  onChange,
  onSave,
}: {
  open: boolean;
  form: WebhookForm;
  write: PageWrite;
  onClose: () => void;
  onReset: () => void;
  onChange: (form: WebhookForm) => void;
  onSave: () => void;
}) {
  const editing = form.editingId !== undefined;
  return (
    <Modal isOpen={open} onOpenChange={(next) => !next && onClose()} placement="center" size="lg">
      <ModalContent>
        <ModalHeader>{editing ? '编辑通知地址' : '新增通知地址'}</ModalHeader>
        <ModalBody className="flex flex-col gap-4">
          <div>
            <Button
              size="sm"
              variant="flat"
              color={form.isActive ? 'success' : 'default'}
              onPress={() => onChange({ ...form, isActive: !form.isActive })}
            >
              {form.isActive ? '有效' : '已停用'}
            </Button>
          </div>
          <Input
            label="通知地址"
            labelPlacement="outside"
            value={form.url}
            onValueChange={(url) => onChange({ ...form, url })}
          />
          <Input
            label="通知事件"
            labelPlacement="outside"
            value={form.eventsText}
            onValueChange={(eventsText) => onChange({ ...form, eventsText })}
          />
          <Input
            label="签名密钥"
            labelPlacement="outside"
            type="password"
            autoComplete="off"
            value={form.secret}
            onValueChange={(secret) => onChange({ ...form, secret })}
          />
          <PageWriteStatus status={write.status} error={write.error} />
        </ModalBody>
        <ModalFooter>
          {editing ? (
            <Button variant="light" onPress={onReset}>
              取消
            </Button>
          ) : null}
          <Button color="primary" onPress={onSave} isDisabled={write.busy}>
            {editing ? '保存通知地址' : '新增通知地址'}
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}

export default function OpenApiPage({ view, api }: ConsolePageProps) {
  const write = usePageWrite();
  const [keyForm, setKeyForm] = useState<KeyForm>(defaultKeyForm);
  const [keyOpen, setKeyOpen] = useState(false);
  const [issued, setIssued] = useState<string | null>(null);
  const [hookForm, setHookForm] = useState<WebhookForm>(defaultWebhookForm);
  const [hookOpen, setHookOpen] = useState(false);
  const [tab, setTab] = useState<string>('keys');
  const [delivery, setDelivery] = useState<DeliveryState>({ webhook: null, deliveries: [], loading: false });
  // Only the answer for the webhook chosen last may fill the delivery panel.
  const deliveryRound = useRef(0);

  const load = useCallback(async (): Promise<OpenApiData> => {
    const keys = await api.listOpenApiKeys();
    const webhooks = await api.listWebhookSubscriptions();
    performance.mark('orvane:open-api-data');
    return { keys: apiKeysOf(keys, new Date()), webhooks: webhooksOf(webhooks) };
  }, [api]);

  const resetHook = () => {
    // The typed secret goes with the form.
    setHookForm(defaultWebhookForm());
    setHookOpen(false);
  };

  const showDeliveries = (hook: WebhookView) => {
    const round = ++deliveryRound.current;
    setDelivery((previous) => ({ ...previous, webhook: { id: hook.id, url: hook.url }, loading: true }));
    write.setError('');
    api.listWebhookDeliveries(hook.id, DELIVERY_LIMIT).then(
      (answer) => {
        if (round !== deliveryRound.current) return;
        setDelivery((previous) => ({ ...previous, deliveries: deliveriesOf(answer), loading: false }));
      },
      (error: unknown) => {
        if (round !== deliveryRound.current) return;
        write.setError(failureMessage(error, DELIVERY_FALLBACK));
        setDelivery((previous) => ({ ...previous, loading: false }));
      },
    );
  };

  const render = (data: OpenApiData, reload: () => void) => {
    const createKey = () => {
      if (!reportValidation(keyErrors(keyForm), write.setError, KEY_FORM_FALLBACK)) return;
      let answer: unknown;
      void write
        .run(
          '正在创建 API Key',
          async () => {
            answer = await api.createOpenApiKey(keyBody(keyForm));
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
    const saveHook = () => {
      if (!reportValidation(webhookErrors(hookForm), write.setError, WEBHOOK_FORM_FALLBACK)) return;
      const body = webhookBody(hookForm);
      const id = hookForm.editingId;
      void write
        .run(
          id !== undefined ? '正在更新通知地址' : '正在新增通知地址',
          () =>
            id !== undefined ? api.updateWebhookSubscription(id, body) : api.createWebhookSubscription(body),
          reload,
          OPEN_API_FALLBACK,
        )
        .then((ok) => ok && resetHook());
    };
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
            <Button color="primary" size="sm" onPress={() => setKeyOpen(true)}>
              创建 API Key
            </Button>
            <Button
              size="sm"
              variant="flat"
              onPress={() => {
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
            <KeyList
              keys={data.keys}
              busy={write.busy}
              onRevoke={(key) =>
                void write.run(
                  '正在停用 API Key',
                  () => api.revokeOpenApiKey(key.id),
                  reload,
                  OPEN_API_FALLBACK,
                )
              }
            />
          </Tab>
          <Tab key="webhooks" title="通知地址">
            <WebhookList
              webhooks={data.webhooks}
              busy={write.busy}
              onEdit={(hook) => {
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
              onDeliveries={showDeliveries}
              onDelete={(hook) =>
                void write.run(
                  '正在删除通知地址',
                  () => api.deleteWebhookSubscription(hook.id),
                  reload,
                  OPEN_API_FALLBACK,
                )
              }
            />
          </Tab>
        </Tabs>
        <DeliveryPanel state={delivery} />
        <PageWriteStatus status={write.status} error={write.error} />
        <KeyDialog
          open={keyOpen}
          form={keyForm}
          write={write}
          onOpenChange={setKeyOpen}
          onChange={setKeyForm}
          onCreate={createKey}
        />
        <WebhookDialog
          open={hookOpen}
          form={hookForm}
          write={write}
          onClose={() => {
            // Closing keeps what was typed except the secret, which is not kept once the dialog is gone.
            setHookForm((previous) => ({ ...previous, secret: '' }));
            setHookOpen(false);
          }}
          onReset={resetHook}
          onChange={setHookForm}
          onSave={saveHook}
        />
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

// The developer access page: API keys, webhook subscriptions and the deliveries of the chosen one.
import { Chip, Spinner, Tab, Tabs } from '@heroui/react';
import { useCallback, useRef, useState } from 'react';
import { MetricStrip, formatValue, isServerRefusal } from '../../app/blocks';
import { EmptyCard } from '../../app/blocks/EmptyCard';
import type { ConsolePageProps } from '../pageContract';
import * as kit from '../shared';
import type { FormField, GrowingList } from '../shared';
import { IssuedKeyDialog } from './IssuedKeyDialog';
import * as model from './openApiModel';
import type {
  ApiKeyView,
  DeliveryView,
  KeyField,
  KeyForm,
  WebhookField,
  WebhookForm,
  WebhookView,
} from './openApiModel';
import { PanelPage } from '../shared';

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

const WEBHOOK_FIELDS: readonly FormField<WebhookField | 'isActive'>[] = [
  { key: 'isActive', label: '地址状态', type: 'switch', on: 'active' },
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
  return (
    <kit.ListCard title="API Key" empty="暂无 API Key" count={keys.length}>
      {keys.map((key) => (
        <kit.ListRow
          key={key.id}
          layout="grid grid-cols-1 md:grid-cols-[1.2fr_1.5fr_1fr_auto]"
          data-api-key={key.id}
          data-key-status={key.status}
        >
          <kit.RecordHead name={key.name} id={key.keyPrefix} idLabel="密钥前缀" />
          <Chips items={key.scopes} empty="未设置权限" />
          <div className="flex flex-col items-start gap-0.5">
            <kit.StatusChip status={key.status} />
            <span className="text-xs text-default-500">
              过期时间 <kit.TimeCell value={key.expiresAt} />
            </span>
          </div>
          <kit.ActionButtons
            actions={[
              {
                label: '停用',
                danger: true,
                disabled: key.status === 'revoked' || busy,
                onPress: () => onRevoke(key),
              },
            ]}
          />
        </kit.ListRow>
      ))}
    </kit.ListCard>
  );
}

interface WebhookHandlers {
  onEdit: (hook: WebhookView) => void;
  onSwitch: (hook: WebhookView) => void;
  onDeliveries: (hook: WebhookView) => void;
  onDelete: (hook: WebhookView) => void;
}

function WebhookList({
  webhooks,
  busy,
  ...on
}: { webhooks: WebhookView[]; busy: boolean } & WebhookHandlers) {
  return (
    <kit.ListCard title="通知地址" empty="暂无通知地址" count={webhooks.length}>
      {webhooks.map((hook) => (
        <kit.ListRow
          key={hook.id}
          layout="grid grid-cols-1 md:grid-cols-[1.6fr_1.2fr_auto_auto]"
          data-webhook={hook.id}
          data-webhook-status={hook.status}
        >
          <div className="min-w-0">
            <div className="truncate font-mono text-sm" translate="no" title={hook.url}>
              {hook.url}
            </div>
            <div className="text-xs text-default-500">
              更新时间 <kit.TimeCell value={hook.updatedAt ?? hook.createdAt} relative />
            </div>
          </div>
          <Chips items={hook.events} empty="未设置通知事件" />
          <kit.StatusChip status={hook.status} />
          <kit.ActionButtons
            actions={[
              { label: '编辑', disabled: busy, onPress: () => on.onEdit(hook) },
              { label: hook.isActive ? '停用' : '启用', disabled: busy, onPress: () => on.onSwitch(hook) },
              { label: '投递记录', onPress: () => on.onDeliveries(hook) },
              { label: '删除', danger: true, disabled: busy, onPress: () => on.onDelete(hook) },
            ]}
          />
        </kit.ListRow>
      ))}
    </kit.ListCard>
  );
}

function DeliveryPanel({ state, onMore }: { state: DeliveryState; onMore: () => void }) {
  if (!state.webhook) return <EmptyCard label="选择通知地址查看投递记录" />;
  if (state.loading && state.deliveries.length === 0)
    return (
      <div className="flex h-28 items-center justify-center" data-deliveries={state.webhook.id}>
        <Spinner size="sm" />
      </div>
    );
  const title = (
    <>
      <span>投递记录</span>
      <span className="font-mono text-xs font-normal text-default-500" translate="no">
        {state.webhook.url}
      </span>
    </>
  );
  return (
    <kit.ListCard
      title={title}
      empty="暂无投递记录"
      count={state.deliveries.length}
      data-deliveries={state.webhook.id}
    >
      {state.deliveries.map((delivery) => (
        <kit.ListRow
          key={delivery.id}
          layout="grid grid-cols-1 md:grid-cols-[1.5fr_auto_auto_1.5fr]"
          data-delivery={delivery.id}
          data-delivery-status={delivery.status}
        >
          <kit.RecordHead name={delivery.event} id={delivery.id} idLabel="投递编号" />
          <kit.StatusChip status={delivery.status} />
          <span className="text-xs">
            尝试 <span translate="no">{delivery.attempts}</span> 次
          </span>
          <span className="text-xs text-default-500">
            <span className="font-mono" translate="no">
              HTTP {formatValue(delivery.statusCode)}
            </span>{' '}
            · <kit.TimeCell value={delivery.createdAt} relative />
          </span>
        </kit.ListRow>
      ))}
      <kit.LoadMore rows={state.deliveries.length} more={state.more} busy={state.loading} onMore={onMore} />
    </kit.ListCard>
  );
}

export default function OpenApiPage({ view, api }: ConsolePageProps) {
  const write = kit.usePageWrite();
  const confirm = kit.useConfirmation(write);
  const keyDialog = kit.useDialogForm<KeyForm>(model.defaultKeyForm);
  const [issued, setIssued] = useState<string | null>(null);
  const hookDialog = kit.useDialogForm<WebhookForm>(model.defaultWebhookForm);
  const [tab, setTab] = useState<string>('keys');
  const [delivery, setDelivery] = useState<DeliveryState>({
    webhook: null,
    list: kit.growingList(model.DELIVERY_PAGE),
    deliveries: [],
    more: false,
    loading: false,
  });
  // Only the answer for the webhook chosen last may fill the delivery panel.
  const deliveryRound = useRef(0);

  const load = useCallback(async (): Promise<OpenApiData> => {
    const keys = await api.listOpenApiKeys();
    const webhooks = await api.listWebhookSubscriptions();
    return { keys: model.apiKeysOf(keys, new Date()), webhooks: model.webhooksOf(webhooks) };
  }, [api]);

  const closeHook = () => {
    // The typed secret is not kept once the dialog is gone.
    hookDialog.dialog.onValuesChange({ ...hookDialog.values, secret: '' });
    hookDialog.dialog.onClose();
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
    api.listWebhookDeliveries(hook.id, kit.requestLimit(list)).then(
      (answer) => {
        if (round !== deliveryRound.current) return;
        const page = kit.growingPage(list, model.deliveriesOf(answer));
        setDelivery((previous) => ({ ...previous, deliveries: page.rows, more: page.more, loading: false }));
      },
      (error: unknown) => {
        if (round !== deliveryRound.current) return;
        write.setError(
          error instanceof Error && error.message !== '' ? error.message : model.DELIVERY_FALLBACK,
          isServerRefusal(error),
        );
        setDelivery((previous) => ({ ...previous, loading: false }));
      },
    );
  };

  const render = (data: OpenApiData, reload: () => void) => {
    // Every write of this panel reloads it and says the same when the failure has no words of its own.
    const send = (statusText: string, operation: () => Promise<unknown>) =>
      write.run(statusText, operation, reload, model.OPEN_API_FALLBACK);
    const createKey = (values: KeyForm) => {
      let answer: unknown;
      return send('正在创建 API Key', async () => {
        answer = await api.createOpenApiKey(model.keyBody(values));
      }).then((ok) => keyDialog.settle(ok) && setIssued(model.issuedKeyOf(answer) ?? null));
    };
    const saveHook = (values: WebhookForm) => {
      const body = model.webhookBody(values);
      const id = values.editingId;
      return send(id !== undefined ? '正在更新通知地址' : '正在新增通知地址', () =>
        id !== undefined ? api.updateWebhookSubscription(id, body) : api.createWebhookSubscription(body),
      ).then(hookDialog.settle);
    };
    const revoke = (key: ApiKeyView) =>
      confirm.ask({
        title: '停用 API Key',
        message: '停用后，使用这个密钥的请求会立即被拒绝。此操作不能撤销。',
        facts: [
          { label: '名称', value: key.name },
          { label: '密钥前缀', value: <kit.IdCell id={key.keyPrefix} label="密钥前缀" /> },
        ],
        confirmLabel: '停用',
        run: () => send('正在停用 API Key', () => api.revokeOpenApiKey(key.id)),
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
        run: () => send('正在删除通知地址', () => api.deleteWebhookSubscription(hook.id)),
      });
    const editingHook = hookDialog.values.editingId !== undefined;
    return (
      <div className="flex flex-col gap-4">
        <MetricStrip
          items={model.openApiMetrics(
            data.keys,
            data.webhooks,
            delivery.deliveries.length,
            delivery.webhook !== null,
          )}
        />
        <kit.ActionBar
          title="外部系统访问"
          description="变更 API Key 或通知地址前，先确认可访问范围和投递状态。"
          actions={[
            { label: '创建 API Key', primary: true, onPress: () => keyDialog.open() },
            {
              label: '新增通知地址',
              onPress: () => hookDialog.open(model.defaultWebhookForm()),
            },
          ]}
        />
        <Tabs aria-label="外部系统访问" selectedKey={tab} onSelectionChange={(key) => setTab(String(key))}>
          <Tab key="keys" title="API Key">
            <KeyList keys={data.keys} busy={write.busy} onRevoke={revoke} />
          </Tab>
          <Tab key="webhooks" title="通知地址">
            <WebhookList
              webhooks={data.webhooks}
              busy={write.busy}
              onEdit={(hook) => hookDialog.open(model.webhookFormOf(hook))}
              onSwitch={(hook) =>
                void send(hook.isActive ? '正在停用通知地址' : '正在启用通知地址', () =>
                  api.updateWebhookSubscription(hook.id, { isActive: !hook.isActive }),
                )
              }
              onDeliveries={(hook) => showDeliveries(hook, kit.growingList(model.DELIVERY_PAGE))}
              onDelete={remove}
            />
          </Tab>
        </Tabs>
        <DeliveryPanel
          state={delivery}
          onMore={() => delivery.webhook && showDeliveries(delivery.webhook, kit.showMore(delivery.list))}
        />
        <kit.PageWriteStatus write={write} />
        <kit.FormDialog
          {...keyDialog.dialog}
          title="创建 API Key"
          fields={KEY_FIELDS}
          validate={model.keyProblems}
          write={write}
          submitLabel="创建"
          onSubmit={createKey}
        />
        <kit.FormDialog
          {...hookDialog.dialog}
          title={editingHook ? '编辑通知地址' : '新增通知地址'}
          fields={WEBHOOK_FIELDS}
          validate={model.webhookProblems}
          write={write}
          submitLabel={editingHook ? '保存通知地址' : '新增通知地址'}
          onSubmit={saveHook}
          onClose={closeHook}
        />
        {confirm.dialog}
      </div>
    );
  };

  return (
    <PanelPage
      page="接口与通知"
      view={view}
      focus="openApi"
      title="外部系统访问"
      summary="管理外部系统访问、通知地址和投递记录。"
      mark="open-api"
      load={load}
      render={render}
    >
      <IssuedKeyDialog issued={issued} onClose={() => setIssued(null)} />
    </PanelPage>
  );
}

// Integration settings: which stored credential serves which ad source, for the platform or for one
// enterprise, and aggregators connected by API key. Secrets typed here go to the server once and are
// dropped from the page when their dialog closes or the save succeeds.
import { Chip } from '@heroui/react';
import { useCallback, useState } from 'react';
import { listOf } from '../api/normalize';
import type { IntegrationSetting } from '../api/types';
import type { ConsolePageProps } from '../pageContract';
import {
  ActionBar,
  FormDialog,
  IdCell,
  ListCard,
  ListRow,
  PageWriteStatus,
  PanelPage,
  enabledLabel,
  usePageWrite,
  type FormField,
} from '../shared';
import {
  SETTINGS_STRIP,
  aggregatorBody,
  aggregatorErrors,
  defaultSettingsForm,
  ownerLabel,
  routeBody,
  routeErrors,
  routeRows,
  settingsMetrics,
  withoutSecrets,
  type RouteRow,
  type SettingsForm,
} from './settingsModel';

// Secrets and ids are never offered for the browser to remember.
const field = (key: keyof SettingsForm, label: string, type?: FormField<keyof SettingsForm>['type']) =>
  ({ key, label, type, autoComplete: 'off' }) as const;

const STATE = { key: 'enabled', label: '授权状态', type: 'switch' } as const;
const OWNER = field('ownerText', '适用对象');

const AGGREGATOR_FIELDS: readonly FormField<keyof SettingsForm>[] = [
  STATE,
  OWNER,
  field('aggregatorNetwork', '广告源'),
  field('externalAccountId', '外部账号'),
  field('reportEndpoint', '报表地址', 'url'),
  field('apiKey', '访问密钥', 'password'),
  field('apiSecret', '密钥密码', 'password'),
  field('apiVersion', '接口版本'),
];

const ROUTE_FIELDS: readonly FormField<keyof SettingsForm>[] = [
  STATE,
  OWNER,
  field('routeNetwork', '广告源'),
  field('credentialRef', '已保存授权'),
  field('provider', '服务商'),
  field('mode', '授权方式'),
  field('credType', '授权类型'),
  field('externalAccountId', '外部账号'),
  field('apiVersion', '接口版本'),
];

type SettingsDialog = 'aggregator' | 'route';

/** The page's two forms over one set of values: what each asks, checks and is saved as. */
const DIALOGS: Readonly<
  Record<
    SettingsDialog,
    {
      title: string;
      fields: readonly FormField<keyof SettingsForm>[];
      errors: (form: SettingsForm) => readonly string[];
      submitLabel: string;
    }
  >
> = {
  aggregator: {
    title: '连接聚合商',
    fields: AGGREGATOR_FIELDS,
    errors: aggregatorErrors,
    submitLabel: '保存授权',
  },
  route: { title: '保存授权', fields: ROUTE_FIELDS, errors: routeErrors, submitLabel: '保存设置' },
};

function RouteList({ rows }: { rows: readonly RouteRow[] }) {
  return (
    <ListCard title="授权连接" empty="暂无授权连接" count={rows.length}>
      {rows.map((row) => (
        <ListRow key={row.id} layout="grid grid-cols-2 gap-3 md:grid-cols-4" data-route={row.id}>
          <div className="min-w-0">
            <div className="truncate font-medium" translate="no">
              {row.network}
            </div>
            <div className="text-xs text-default-500">{ownerLabel(row.ownerType)}</div>
          </div>
          <div className="min-w-0">
            <div className="truncate text-sm" translate="no">
              {row.provider} / {row.mode}
            </div>
            <div className="truncate text-xs text-default-500" translate="no">
              {row.credType}
            </div>
          </div>
          <div className="min-w-0">
            <div className="text-sm">已保存授权</div>
            <IdCell id={row.credentialRef} label="已保存授权" className="text-default-500" />
          </div>
          <div className="justify-self-end">
            <Chip size="sm" variant="flat" color={row.enabled ? 'success' : 'default'}>
              {enabledLabel(row.enabled)}
            </Chip>
          </div>
        </ListRow>
      ))}
    </ListCard>
  );
}

export default function SettingsPage({ view, api }: ConsolePageProps) {
  const [form, setForm] = useState<SettingsForm>(defaultSettingsForm);
  // The kind stays while the dialog closes, so it closes showing what it showed.
  const [dialog, setDialog] = useState<SettingsDialog>('aggregator');
  const [isOpen, setOpen] = useState(false);
  const write = usePageWrite();

  const load = useCallback(
    async () => routeRows(listOf<IntegrationSetting>(await api.listIntegrationSettings())),
    [api],
  );

  const open = (kind: SettingsDialog) => {
    write.setError('');
    setDialog(kind);
    setOpen(true);
  };

  const close = () => {
    // Nothing secret outlives the dialog it was typed into.
    setForm(withoutSecrets);
    setOpen(false);
  };

  const saveAggregator = (reload: () => void) =>
    write
      .run(
        '正在保存',
        () => api.createIntegrationCredential(aggregatorBody(form)),
        reload,
        '保存聚合商授权失败',
      )
      .then((ok) => {
        if (!ok) return;
        setForm(withoutSecrets);
        setOpen(false);
      });

  const saveRoute = (reload: () => void) =>
    write
      .run('正在保存', () => api.createIntegrationSetting(routeBody(form)), reload, '保存授权设置失败')
      .then((ok) => {
        if (!ok) return;
        setForm((previous) => ({ ...previous, credentialRef: '' }));
        setOpen(false);
      });

  const shown = DIALOGS[dialog];

  return (
    <PanelPage
      page="授权设置"
      view={view}
      focus={SETTINGS_STRIP}
      title="授权连接"
      summary="管理广告源授权，确认哪些账号可以拉取收益。"
      mark="settings"
      load={load}
      metrics={settingsMetrics}
      render={(rows, reload) => (
        <>
          <ActionBar
            title="第三方聚合商授权"
            description="密钥加密保存后，只把已保存授权分配给对应广告源。"
            actions={[
              { label: '连接聚合商', primary: true, onPress: () => open('aggregator') },
              { label: '保存授权', onPress: () => open('route') },
            ]}
          />
          <RouteList rows={rows} />
          <PageWriteStatus write={write} />
          <FormDialog
            isOpen={isOpen}
            title={shown.title}
            fields={shown.fields}
            values={form}
            onValuesChange={setForm}
            // The model's checks name no field: they show in the dialog's error box.
            validate={(values) => shown.errors(values).map((message) => ({ message }))}
            write={write}
            submitLabel={shown.submitLabel}
            onSubmit={() => (dialog === 'aggregator' ? saveAggregator(reload) : saveRoute(reload))}
            onClose={close}
          />
        </>
      )}
    />
  );
}

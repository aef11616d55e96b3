// Integration settings: which stored credential serves which ad source, for the platform or for one
// enterprise, and aggregators connected by API key. Secrets typed here go to the server once and are
// dropped from the page when their dialog closes or the save succeeds.
import { Button, Card, CardBody, CardHeader, Chip } from '@heroui/react';
import { useCallback, useState } from 'react';
import { ControlStrip, DataPanel, EmptyCard, MetricStrip, PageFrame } from '../../app/blocks';
import { listOf } from '../api/normalize';
import type { IntegrationSetting } from '../api/types';
import type { ConsolePageProps } from '../pageContract';
import { FormDialog, PageWriteStatus, enabledLabel, usePageWrite, type FormField } from '../shared';
import { DrawnMark, markData } from './DrawnMark';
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

/** The model's checks as problems for the dialog's error box (they name no field). */
const asProblems = (errors: readonly string[]) => errors.map((message) => ({ message }));

function RouteList({ rows }: { rows: readonly RouteRow[] }) {
  if (rows.length === 0) return <EmptyCard label="暂无授权连接" />;
  return (
    <Card shadow="none" className="border border-divider">
      <CardHeader className="text-sm font-semibold">授权连接</CardHeader>
      <CardBody className="flex flex-col divide-y divide-divider pt-0">
        {rows.map((row) => (
          <div
            key={row.id}
            data-route={row.id}
            className="grid grid-cols-2 items-center gap-3 py-2 md:grid-cols-4"
          >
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
              <div className="truncate font-mono text-xs text-default-500" translate="no">
                {row.credentialRef}
              </div>
            </div>
            <div className="justify-self-end">
              <Chip size="sm" variant="flat" color={row.enabled ? 'success' : 'default'}>
                {enabledLabel(row.enabled)}
              </Chip>
            </div>
          </div>
        ))}
      </CardBody>
    </Card>
  );
}

export default function SettingsPage({ view, api }: ConsolePageProps) {
  const [form, setForm] = useState<SettingsForm>(defaultSettingsForm);
  const [dialog, setDialog] = useState<'aggregator' | 'route' | null>(null);
  const write = usePageWrite();

  const load = useCallback(
    async () =>
      markData('settings', routeRows(listOf<IntegrationSetting>(await api.listIntegrationSettings()))),
    [api],
  );

  const close = () => {
    // Nothing secret outlives the dialog it was typed into.
    setForm(withoutSecrets);
    setDialog(null);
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
        setDialog(null);
      });

  const saveRoute = (reload: () => void) =>
    write
      .run('正在保存', () => api.createIntegrationSetting(routeBody(form)), reload, '保存授权设置失败')
      .then((ok) => {
        if (!ok) return;
        setForm((previous) => ({ ...previous, credentialRef: '' }));
        setDialog(null);
      });

  return (
    <PageFrame title="授权设置" eyebrow={view}>
      <DataPanel
        title="授权连接"
        summary="管理广告源授权，确认哪些账号可以拉取收益。"
        prelude={<ControlStrip title={SETTINGS_STRIP.title} items={SETTINGS_STRIP.items} />}
        load={load}
        render={(rows, reload) => (
          <div className="flex flex-col gap-3">
            <MetricStrip items={settingsMetrics(rows)} />
            <div className="flex flex-wrap items-center justify-between gap-3 rounded-xl border border-divider p-3">
              <div>
                <div className="text-sm font-semibold">第三方聚合商授权</div>
                <div className="text-xs text-default-500">
                  密钥加密保存后，只把已保存授权分配给对应广告源。
                </div>
              </div>
              <div className="flex gap-2">
                <Button
                  color="primary"
                  size="sm"
                  onPress={() => {
                    write.setError('');
                    setDialog('aggregator');
                  }}
                >
                  连接聚合商
                </Button>
                <Button
                  size="sm"
                  variant="flat"
                  onPress={() => {
                    write.setError('');
                    setDialog('route');
                  }}
                >
                  保存授权
                </Button>
              </div>
            </div>
            <RouteList rows={rows} />
            <PageWriteStatus status={write.status} error={write.error} />
            <FormDialog
              isOpen={dialog === 'aggregator'}
              title="连接聚合商"
              fields={AGGREGATOR_FIELDS}
              values={form}
              onValuesChange={setForm}
              validate={(values) => asProblems(aggregatorErrors(values))}
              write={write}
              submitLabel="保存授权"
              onSubmit={() => saveAggregator(reload)}
              onClose={close}
            />
            <FormDialog
              isOpen={dialog === 'route'}
              title="保存授权"
              fields={ROUTE_FIELDS}
              values={form}
              onValuesChange={setForm}
              validate={(values) => asProblems(routeErrors(values))}
              write={write}
              submitLabel="保存设置"
              onSubmit={() => saveRoute(reload)}
              onClose={close}
            />
            <DrawnMark name="settings" />
          </div>
        )}
      />
    </PageFrame>
  );
}

// Integration settings: which stored credential serves which ad source, for the platform or for one
// enterprise, and aggregators connected by API key. Secrets typed here go to the server once and are
// dropped from the page when their dialog closes or the save succeeds.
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
  Switch,
} from '@heroui/react';
import { useCallback, useState, type ReactNode } from 'react';
import { ControlStrip, DataPanel, EmptyCard, MetricStrip, PageFrame } from '../../app/blocks';
import { listOf } from '../api/normalize';
import type { IntegrationSetting } from '../api/types';
import type { ConsolePageProps } from '../pageContract';
import { PageWriteStatus, enabledLabel, reportValidation, usePageWrite } from '../shared';
import { DrawnMark, markData } from './DrawnMark';
import { DialogError } from './FormControls';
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

type Field = Exclude<keyof SettingsForm, 'enabled'>;

function FormDialog({
  title,
  saveLabel,
  onClose,
  onSave,
  busy,
  error,
  children,
}: {
  title: string;
  saveLabel: string;
  onClose: () => void;
  onSave: () => void;
  busy: boolean;
  error: string;
  children: ReactNode;
}) {
  return (
    <Modal
      isOpen
      onOpenChange={(open) => !open && onClose()}
      size="lg"
      placement="center"
      scrollBehavior="inside"
    >
      <ModalContent>
        <ModalHeader>{title}</ModalHeader>
        <ModalBody className="flex flex-col gap-3">
          {children}
          <DialogError>{error}</DialogError>
        </ModalBody>
        <ModalFooter>
          <Button color="primary" onPress={onSave} isDisabled={busy}>
            {saveLabel}
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}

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

  const set = (field: Field) => (value: string) => setForm((previous) => ({ ...previous, [field]: value }));
  const text = (field: Field, label: string, type = 'text') => (
    <Input
      name={field}
      label={label}
      labelPlacement="outside"
      placeholder=" "
      type={type}
      value={form[field]}
      onValueChange={set(field)}
      autoComplete="off"
    />
  );
  const toggle = (
    <Switch
      isSelected={form.enabled}
      onValueChange={(enabled) => setForm((previous) => ({ ...previous, enabled }))}
    >
      {enabledLabel(form.enabled)}
    </Switch>
  );
  const close = () => {
    // Nothing secret outlives the dialog it was typed into.
    setForm(withoutSecrets);
    setDialog(null);
  };

  const saveAggregator = (reload: () => void) => {
    if (!reportValidation(aggregatorErrors(form), write.setError, '授权信息不完整')) return;
    void write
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
  };

  const saveRoute = (reload: () => void) => {
    if (!reportValidation(routeErrors(form), write.setError, '授权设置不完整')) return;
    void write
      .run('正在保存', () => api.createIntegrationSetting(routeBody(form)), reload, '保存授权设置失败')
      .then((ok) => {
        if (!ok) return;
        setForm((previous) => ({ ...previous, credentialRef: '' }));
        setDialog(null);
      });
  };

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
            {dialog === 'aggregator' ? (
              <FormDialog
                title="连接聚合商"
                saveLabel="保存授权"
                onClose={close}
                onSave={() => saveAggregator(reload)}
                busy={write.busy}
                error={write.error}
              >
                {toggle}
                {text('ownerText', '适用对象')}
                {text('aggregatorNetwork', '广告源')}
                {text('externalAccountId', '外部账号')}
                {text('reportEndpoint', '报表地址', 'url')}
                {text('apiKey', '访问密钥', 'password')}
                {text('apiSecret', '密钥密码', 'password')}
                {text('apiVersion', '接口版本')}
              </FormDialog>
            ) : null}
            {dialog === 'route' ? (
              <FormDialog
                title="保存授权"
                saveLabel="保存设置"
                onClose={close}
                onSave={() => saveRoute(reload)}
                busy={write.busy}
                error={write.error}
              >
                {toggle}
                {text('ownerText', '适用对象')}
                {text('routeNetwork', '广告源')}
                {text('credentialRef', '已保存授权')}
                <div className="grid grid-cols-3 gap-2">
                  {text('provider', '服务商')}
                  {text('mode', '授权方式')}
                  {text('credType', '授权类型')}
                </div>
                {text('externalAccountId', '外部账号')}
                {text('apiVersion', '接口版本')}
              </FormDialog>
            ) : null}
            <DrawnMark name="settings" />
          </div>
        )}
      />
    </PageFrame>
  );
}

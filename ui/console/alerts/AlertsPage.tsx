// The alert page: threshold rules with their dialog, the notification routes and the check.
import { Card, CardBody, Chip } from '@heroui/react';
import { useCallback, useState } from 'react';
import { formatValue, useUiLanguage } from '../../app/blocks';
import type { ConsolePageProps } from '../pageContract';
import { PaletteIntent } from '../paletteIntent';
import {
  ActionBar,
  ActionButtons,
  FormDialog,
  ListCard,
  ListRow,
  PageWriteStatus,
  StatusChip,
  TimeCell,
  WordText,
  useDialogForm,
  usePageWrite,
  type FormField,
  PanelPage,
} from '../shared';
import * as model from './alertsModel';
import type { AlertRuleView, RouteField, RouteForm, RuleField, RuleForm, ScanResult } from './alertsModel';

interface AlertData {
  rules: AlertRuleView[];
  routes: unknown;
}

const RULE_FIELDS: readonly FormField<RuleField | 'enabled'>[] = [
  { key: 'enabled', label: '规则状态', type: 'switch' },
  { key: 'metric', label: '检查指标', mono: true },
  { key: 'op', label: '判断条件', mono: true },
  { key: 'threshold', label: '阈值', mono: true },
  { key: 'windowSpec', label: '检查周期', mono: true },
  { key: 'channelsText', label: '通知方式', mono: true, serverName: 'channels' },
];

const ROUTE_FIELDS: readonly FormField<RouteField>[] = [
  { key: 'channel', label: '通知渠道', mono: true },
  { key: 'target', label: '接收地址', mono: true },
];

function RuleRow({
  rule,
  onEdit,
  onSwitch,
  busy,
}: {
  rule: AlertRuleView;
  onEdit: () => void;
  onSwitch: () => void;
  busy: boolean;
}) {
  const language = useUiLanguage();
  return (
    <ListRow layout="flex flex-wrap justify-between gap-3" data-alert-rule={rule.id}>
      <div className="min-w-40">
        <div className="text-sm font-medium" translate="no">
          {model.ruleCondition(rule, language)}
        </div>
        <div className="text-xs text-default-500">
          更新时间 <TimeCell value={rule.updatedAt} relative />
        </div>
      </div>
      <div className="flex flex-wrap items-center gap-1">
        {rule.channels.length === 0 ? (
          <span className="text-xs text-default-500">未设置通知方式</span>
        ) : (
          rule.channels.map((channel) => (
            <Chip key={channel} size="sm" variant="flat">
              <WordText word={channel} />
            </Chip>
          ))
        )}
        <StatusChip status={rule.enabled ? 'enabled' : 'disabled'} />
      </div>
      <ActionButtons
        actions={[
          { label: 'Edit', onPress: onEdit, disabled: busy },
          {
            label: rule.enabled ? 'Disable' : 'Enable',
            onPress: onSwitch,
            tone: rule.enabled ? 'warning' : 'success',
            disabled: busy,
          },
        ]}
      />
    </ListRow>
  );
}

function ScanTiles({ result }: { result: ScanResult }) {
  return (
    <Card shadow="none" className="border border-divider" data-alert-scan="">
      <CardBody className="grid grid-cols-2 gap-2 md:grid-cols-4">
        {model.scanTiles(result).map((tile) => (
          <div
            key={tile.title}
            className="rounded-lg border border-divider px-3 py-2"
            data-scan-tile={tile.title}
          >
            <div className="text-xs text-default-500">
              <WordText word={tile.title} />
            </div>
            <div className="text-xl font-semibold tabular-nums" translate="no">
              {formatValue(tile.value)}
            </div>
          </div>
        ))}
      </CardBody>
    </Card>
  );
}

function SavedRoutes({ routes }: { routes: unknown }) {
  const chips = model.routeChips(routes);
  return (
    <div className="flex flex-col gap-2">
      <div className="text-sm font-semibold">已保存通知方式</div>
      {chips.length === 0 ? (
        <span className="text-xs text-default-500">暂无通知方式</span>
      ) : (
        <div className="flex flex-wrap gap-1">
          {chips.map((chip) => (
            <Chip key={chip.key} size="sm" variant="flat" data-alert-route="">
              <WordText word={chip.channel} /> · <span translate="no">{chip.target}</span>
            </Chip>
          ))}
        </div>
      )}
    </div>
  );
}

export default function AlertsPage({ view, api }: ConsolePageProps) {
  const write = usePageWrite();
  const ruleDialog = useDialogForm<RuleForm>(model.defaultRuleForm);
  const routeDialog = useDialogForm<RouteForm>(model.defaultRouteForm);
  // The last check belongs to the page: it stays across reloads until the next check.
  const [scan, setScan] = useState<ScanResult | null>(null);

  const load = useCallback(async (): Promise<AlertData> => {
    const [rules, routes] = await Promise.all([api.listAlertRules(), api.listAlertChannelRoutes()]);
    return { rules: model.alertRulesOf(rules), routes };
  }, [api]);

  const render = (data: AlertData, reload: () => void) => {
    // Every write of this panel reloads it and says the same when the failure has no words of its own.
    const send = (statusText: string, operation: () => Promise<unknown>) =>
      write.run(statusText, operation, reload, model.ALERT_FALLBACK);
    const saveRule = (values: RuleForm) => {
      const body = model.ruleBody(values);
      const id = values.editingId;
      return send(id !== undefined ? '正在更新预警规则' : '正在新增预警规则', () =>
        id !== undefined ? api.updateAlertRule(id, body) : api.createAlertRule(body),
      ).then(ruleDialog.settle);
    };
    const saveRoute = (values: RouteForm) =>
      send('保存通知方式', () => api.upsertAlertChannelRoute(model.routeBody(values))).then(
        routeDialog.settle,
      );
    const check = () =>
      void send('正在检查', async () => setScan(model.scanResultOf(await api.scanAlerts())));
    const editing = ruleDialog.values.editingId !== undefined;
    return (
      <div className="flex flex-col gap-4">
        <ActionBar
          title="预警规则操作"
          actions={[
            { label: '新增预警规则', primary: true, onPress: () => ruleDialog.open(model.defaultRuleForm()) },
            { label: '立即检查', onPress: check, disabled: write.busy },
            { label: '通知方式', onPress: () => routeDialog.open() },
          ]}
        />
        <ListCard title="已配置规则" empty="暂无预警规则" count={data.rules.length}>
          {data.rules.map((rule) => (
            <RuleRow
              key={rule.id}
              rule={rule}
              busy={write.busy}
              onEdit={() => ruleDialog.open(model.ruleFormOf(rule))}
              onSwitch={() =>
                void send(rule.enabled ? '正在停用预警规则' : '正在启用预警规则', () =>
                  api.setAlertRuleEnabled(rule.id, !rule.enabled),
                )
              }
            />
          ))}
        </ListCard>
        {scan ? <ScanTiles result={scan} /> : null}
        <PageWriteStatus write={write} />
        <FormDialog
          {...ruleDialog.dialog}
          title={editing ? '编辑预警规则' : '新增预警规则'}
          fields={RULE_FIELDS}
          validate={model.ruleProblems}
          write={write}
          submitLabel={editing ? '保存规则' : '新增规则'}
          onSubmit={saveRule}
        />
        <FormDialog
          {...routeDialog.dialog}
          title="通知方式"
          description="选择预警发送到哪里"
          fields={ROUTE_FIELDS}
          validate={model.routeProblems}
          write={write}
          submitLabel="保存通知方式"
          onSubmit={saveRoute}
        >
          <SavedRoutes routes={data.routes} />
        </FormDialog>
      </div>
    );
  };

  return (
    <PanelPage
      page="预警"
      view={view}
      focus="alerts"
      title="Alert rules"
      summary="管理预警规则，查看最近检查结果和通知方式。"
      mark="alerts"
      load={load}
      render={render}
    >
      <PaletteIntent action="new-alert-rule" onStart={() => ruleDialog.open(model.defaultRuleForm())} />
    </PanelPage>
  );
}

// The alert page: threshold rules with their dialog, the notification route drawer and the check.
import {
  Button,
  Card,
  CardBody,
  CardHeader,
  Chip,
  Drawer,
  DrawerBody,
  DrawerContent,
  DrawerFooter,
  DrawerHeader,
  Input,
  Modal,
  ModalBody,
  ModalContent,
  ModalFooter,
  ModalHeader,
} from '@heroui/react';
import { useCallback, useState } from 'react';
import { DataPanel, EmptyCard, PageFocus, PageFrame, formatValue } from '../../app/blocks';
import type { ConsolePageProps } from '../pageContract';
import { PageWriteStatus, enabledLabel, reportValidation, usePageWrite, type PageWrite } from '../shared';
import {
  ALERT_FALLBACK,
  RULE_FORM_FALLBACK,
  alertRulesOf,
  defaultRouteForm,
  defaultRuleForm,
  routeBody,
  routeChips,
  ruleBody,
  ruleCondition,
  ruleErrors,
  ruleFormOf,
  scanResultOf,
  scanTiles,
  type AlertRuleView,
  type RouteForm,
  type RuleForm,
  type ScanResult,
} from './alertsModel';
import { usePaletteIntent } from '../paletteIntent';

interface AlertData {
  rules: AlertRuleView[];
  routes: unknown;
}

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
  return (
    <div
      className="flex flex-wrap items-center justify-between gap-3 border-b border-divider py-2 last:border-b-0"
      data-alert-rule={rule.id}
    >
      <div className="min-w-40">
        <div className="text-sm font-medium" translate="no">
          {rule.metric}
        </div>
        <div className="text-xs text-default-500">
          更新时间 <span translate="no">{formatValue(rule.updatedAt)}</span>
        </div>
      </div>
      <div className="font-mono text-sm" translate="no">
        {ruleCondition(rule)}
      </div>
      <div className="flex flex-wrap items-center gap-1">
        {rule.channels.length === 0 ? (
          <span className="text-xs text-default-500">未设置通知方式</span>
        ) : (
          rule.channels.map((channel) => (
            <Chip key={channel} size="sm" variant="flat" translate="no">
              {channel}
            </Chip>
          ))
        )}
        <Chip size="sm" variant="flat" color={rule.enabled ? 'success' : 'default'} data-rule-state="">
          {enabledLabel(rule.enabled)}
        </Chip>
      </div>
      <div className="flex gap-1">
        <Button size="sm" variant="flat" onPress={onEdit} isDisabled={busy}>
          Edit
        </Button>
        <Button
          size="sm"
          variant="flat"
          color={rule.enabled ? 'warning' : 'success'}
          onPress={onSwitch}
          isDisabled={busy}
        >
          {rule.enabled ? 'Disable' : 'Enable'}
        </Button>
      </div>
    </div>
  );
}

function ScanTiles({ result }: { result: ScanResult }) {
  return (
    <Card shadow="none" className="border border-divider" data-alert-scan="">
      <CardBody className="grid grid-cols-2 gap-2 md:grid-cols-4">
        {scanTiles(result).map((tile) => (
          <div
            key={tile.title}
            className="rounded-lg border border-divider px-3 py-2"
            data-scan-tile={tile.title}
          >
            <div className="text-xs text-default-500">{tile.title}</div>
            <div className="text-xl font-semibold tabular-nums" translate="no">
              {tile.value}
            </div>
          </div>
        ))}
      </CardBody>
    </Card>
  );
}

function RuleDialog({
  open,
  form,
  write,
  onChange,
  onReset,
  onClose,
  onSave,
}: {
  open: boolean;
  form: RuleForm;
  write: PageWrite;
  onChange: (form: RuleForm) => void;
  onReset: () => void;
  onClose: () => void;
  onSave: () => void;
}) {
  const editing = form.editingId !== undefined;
  const field = (label: string, key: 'metric' | 'op' | 'threshold' | 'windowSpec' | 'channelsText') => (
    <Input
      label={label}
      labelPlacement="outside"
      value={form[key]}
      onValueChange={(value) => onChange({ ...form, [key]: value })}
    />
  );
  return (
    <Modal isOpen={open} onOpenChange={(next) => !next && onClose()} placement="center" size="lg">
      <ModalContent>
        <ModalHeader>{editing ? '编辑预警规则' : '新增预警规则'}</ModalHeader>
        <ModalBody className="flex flex-col gap-4">
          <div>
            <Button
              size="sm"
              variant="flat"
              color={form.enabled ? 'success' : 'default'}
              onPress={() => onChange({ ...form, enabled: !form.enabled })}
            >
              {enabledLabel(form.enabled)}
            </Button>
          </div>
          {field('检查指标', 'metric')}
          {field('判断条件', 'op')}
          {field('阈值', 'threshold')}
          {field('检查周期', 'windowSpec')}
          {field('通知方式', 'channelsText')}
          <PageWriteStatus status={write.status} error={write.error} />
        </ModalBody>
        <ModalFooter>
          {editing ? (
            <Button variant="light" onPress={onReset}>
              取消
            </Button>
          ) : null}
          <Button color="primary" onPress={onSave} isDisabled={write.busy}>
            {editing ? '保存规则' : '新增规则'}
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}

function RouteDrawer({
  open,
  form,
  routes,
  write,
  onOpenChange,
  onChange,
  onSave,
}: {
  open: boolean;
  form: RouteForm;
  routes: unknown;
  write: PageWrite;
  onOpenChange: (open: boolean) => void;
  onChange: (form: RouteForm) => void;
  onSave: () => void;
}) {
  return (
    <Drawer isOpen={open} onOpenChange={onOpenChange} placement="right" size="sm">
      <DrawerContent>
        {(close) => (
          <>
            <DrawerHeader className="flex flex-col gap-0.5">
              <span>通知方式</span>
              <span className="text-xs font-normal text-default-500">选择预警发送到哪里</span>
            </DrawerHeader>
            <DrawerBody className="flex flex-col gap-4">
              <Input
                label="通知渠道"
                labelPlacement="outside"
                value={form.channel}
                onValueChange={(channel) => onChange({ ...form, channel })}
              />
              <Input
                label="接收地址"
                labelPlacement="outside"
                value={form.target}
                onValueChange={(target) => onChange({ ...form, target })}
              />
              <div className="flex flex-col gap-2">
                <div className="text-sm font-semibold">已保存通知方式</div>
                <div className="flex flex-wrap gap-1">
                  {routeChips(routes).map((chip) => (
                    <Chip key={chip.key} size="sm" variant="flat" translate="no" data-alert-route="">
                      {chip.text}
                    </Chip>
                  ))}
                </div>
              </div>
              <PageWriteStatus status={write.status} error={write.error} />
            </DrawerBody>
            <DrawerFooter>
              <Button variant="light" onPress={close}>
                关闭
              </Button>
              <Button color="primary" onPress={onSave} isDisabled={write.busy}>
                保存通知方式
              </Button>
            </DrawerFooter>
          </>
        )}
      </DrawerContent>
    </Drawer>
  );
}

export default function AlertsPage({ view, api }: ConsolePageProps) {
  const write = usePageWrite();
  const [form, setForm] = useState<RuleForm>(defaultRuleForm);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [routeForm, setRouteForm] = useState<RouteForm>(defaultRouteForm);
  const [drawerOpen, setDrawerOpen] = useState(false);
  // The last check belongs to the page: it stays across reloads until the next check.
  const [scan, setScan] = useState<ScanResult | null>(null);
  usePaletteIntent('new-alert-rule', () => {
    setForm(defaultRuleForm());
    setDialogOpen(true);
  });

  const load = useCallback(async (): Promise<AlertData> => {
    const [rules, routes] = await Promise.all([api.listAlertRules(), api.listAlertChannelRoutes()]);
    performance.mark('orvane:alerts-data');
    return { rules: alertRulesOf(rules), routes };
  }, [api]);

  const resetForm = () => {
    setForm(defaultRuleForm());
    setDialogOpen(false);
  };

  const render = (data: AlertData, reload: () => void) => {
    const saveRule = () => {
      if (!reportValidation(ruleErrors(form), write.setError, RULE_FORM_FALLBACK)) return;
      const body = ruleBody(form);
      const id = form.editingId;
      void write
        .run(
          id !== undefined ? '正在更新预警规则' : '正在新增预警规则',
          () => (id !== undefined ? api.updateAlertRule(id, body) : api.createAlertRule(body)),
          reload,
          ALERT_FALLBACK,
        )
        .then((ok) => ok && resetForm());
    };
    const saveRoute = () => {
      void write
        .run('保存通知方式', () => api.upsertAlertChannelRoute(routeBody(routeForm)), reload, ALERT_FALLBACK)
        .then((ok) => ok && setDrawerOpen(false));
    };
    const check = () => {
      void write.run(
        '正在检查',
        async () => setScan(scanResultOf(await api.scanAlerts())),
        reload,
        ALERT_FALLBACK,
      );
    };
    return (
      <div className="flex flex-col gap-4">
        <div className="flex flex-wrap items-center justify-between gap-2">
          <span className="text-sm font-semibold">预警规则操作</span>
          <div className="flex flex-wrap gap-2">
            <Button
              color="primary"
              size="sm"
              onPress={() => {
                setForm(defaultRuleForm());
                setDialogOpen(true);
              }}
            >
              新增预警规则
            </Button>
            <Button size="sm" variant="flat" onPress={check} isDisabled={write.busy}>
              立即检查
            </Button>
            <Button size="sm" variant="flat" onPress={() => setDrawerOpen(true)}>
              通知方式
            </Button>
          </div>
        </div>
        {data.rules.length === 0 ? (
          <EmptyCard label="暂无预警规则" />
        ) : (
          <Card shadow="none" className="border border-divider">
            <CardHeader className="text-sm font-semibold">已配置规则</CardHeader>
            <CardBody className="pt-0">
              {data.rules.map((rule) => (
                <RuleRow
                  key={rule.id}
                  rule={rule}
                  busy={write.busy}
                  onEdit={() => {
                    setForm(ruleFormOf(rule));
                    setDialogOpen(true);
                  }}
                  onSwitch={() =>
                    void write.run(
                      rule.enabled ? '正在停用预警规则' : '正在启用预警规则',
                      () => api.setAlertRuleEnabled(rule.id, !rule.enabled),
                      reload,
                      ALERT_FALLBACK,
                    )
                  }
                />
              ))}
            </CardBody>
          </Card>
        )}
        {scan ? <ScanTiles result={scan} /> : null}
        <PageWriteStatus status={write.status} error={write.error} />
        <RuleDialog
          open={dialogOpen}
          form={form}
          write={write}
          onChange={setForm}
          onReset={resetForm}
          onClose={() => setDialogOpen(false)}
          onSave={saveRule}
        />
        <RouteDrawer
          open={drawerOpen}
          form={routeForm}
          routes={data.routes}
          write={write}
          onOpenChange={setDrawerOpen}
          onChange={setRouteForm}
          onSave={saveRoute}
        />
      </div>
    );
  };

  return (
    <PageFrame title="预警" eyebrow={view}>
      <DataPanel
        title="Alert rules"
        summary="管理预警规则，查看最近检查结果和通知方式。"
        prelude={<PageFocus kind="alerts" />}
        load={load}
        render={render}
      />
    </PageFrame>
  );
}

// The home page's layout over a finished model; every figure and word comes from the model.
// Cards, chips, meters and the mix table are the kit's display-only parts (StaticParts): drawn at their
// value, with none of the interactive machinery, which made most of the console's first render.
import {
  Accordion,
  AccordionItem,
  Button,
  ButtonGroup,
  Drawer,
  DrawerBody,
  DrawerContent,
  DrawerFooter,
  DrawerHeader,
  Dropdown,
  DropdownItem,
  DropdownMenu,
  DropdownTrigger,
  Select,
  SelectItem,
  Tab,
  Tabs,
  Tooltip,
} from '@heroui/react';
import {
  Activity,
  AlertTriangle,
  CircleDollarSign,
  Gauge,
  LayoutDashboard,
  MoreHorizontal,
  Wallet,
  type LucideIcon,
} from 'lucide-react';
import { createContext, useContext, useState, type ReactNode } from 'react';
import { ToneChip, toneColor, useUiLanguage } from '../../app/blocks';
import {
  Initials,
  Meter,
  Panel,
  PanelBody,
  PanelHeader,
  RingMeter,
  Rule,
  StaticTable,
  Tag,
  type StaticColumn,
} from '../../app/blocks/StaticParts';
import { shownOfText } from '../reports/shownOf';
import { CountIcon, StatusChip } from '../shared';
import type { DashboardPeriod } from './dashboardLoad';
import {
  LENS_PARTS,
  initialsOf,
  isDashboardLens,
  kpiFamily,
  kpiIcon,
  stageHoverText,
  stageProgress,
  toneRing,
  periodText,
  urgentCount,
  type DashboardKpi,
  type DashboardLens,
  type DashboardModel,
  type FlowStage,
  type KpiIcon,
  type QueueItem,
} from './dashboardModel';

const ICONS: Record<KpiIcon, LucideIcon> = {
  dollar: CircleDollarSign,
  wallet: Wallet,
  gauge: Gauge,
  warning: AlertTriangle,
  activity: Activity,
};

function Cell({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div className="min-w-0 rounded-lg border border-divider bg-content2/40 px-3 py-2">
      <div className="text-[11px] uppercase tracking-wide text-default-500">{label}</div>
      <div className="truncate text-sm font-medium text-foreground">{children}</div>
    </div>
  );
}

/** A titled card of the dashboard, named by `data-dashboard-part`; `tag` is a chip beside the title. */
function PartCard({
  part,
  title,
  tag,
  bodyClassName = 'pt-0',
  children,
}: {
  part: string;
  title: ReactNode;
  tag?: ReactNode;
  bodyClassName?: string;
  children: ReactNode;
}) {
  return (
    <Panel data-dashboard-part={part}>
      <PanelHeader className={tag === undefined ? undefined : 'flex items-center justify-between'}>
        <h3 className="text-sm font-semibold">{title}</h3>
        {tag === undefined ? null : <Tag>{tag}</Tag>}
      </PanelHeader>
      <PanelBody className={bodyClassName}>{children}</PanelBody>
    </Panel>
  );
}

function CommandBar({ model }: { model: DashboardModel }) {
  const actions = useContext(DashboardActionsContext);
  const { command } = model;
  const language = useUiLanguage();
  const period = periodText(command.period, language);
  const urgent = urgentCount(model.queue);
  return (
    <Panel data-dashboard-part="command">
      <PanelBody className="flex flex-col gap-3">
        <div className="flex flex-wrap items-center justify-between gap-3">
          <div className="flex items-center gap-3">
            <CountIcon count={urgent} color={urgent > 0 ? 'warning' : 'success'}>
              <LayoutDashboard size={20} aria-hidden />
            </CountIcon>
            <div>
              <div className="flex items-center gap-2">
                <h2 className="text-lg font-semibold text-foreground">{command.roleLabel}</h2>
                {/* The flat primary ink is just under WCAG AA on its tint in the light theme: a darker one. */}
                <Tag color="primary" contentClassName="text-primary-700 dark:text-primary-600">
                  {command.scope}
                </Tag>
              </div>
              <div className="text-xs text-default-500">
                {period ? <span translate="no">{period}</span> : <span>Current period</span>} ·{' '}
                {command.basis} · <span translate="no">{command.currency}</span>
              </div>
            </div>
          </div>
          <div className="flex flex-wrap items-center gap-2">
            <Tabs
              aria-label="Dashboard lens"
              size="sm"
              variant="bordered"
              selectedKey={actions.lens ?? 'overview'}
              onSelectionChange={(key) => {
                if (isDashboardLens(key)) actions.chooseLens?.(key);
              }}
            >
              <Tab key="overview" title="Overview" />
              <Tab key="yield" title="Yield" />
              <Tab key="cash" title="Cash" />
              <Tab key="risk" title="Risk" />
            </Tabs>
            <ButtonGroup size="sm" variant="flat" aria-label="Dashboard period">
              {PERIOD_BUTTONS.map(([period, label]) => {
                const pressed = (actions.period ?? 'last30') === period;
                return (
                  <Button
                    key={period}
                    aria-pressed={pressed}
                    color={pressed ? 'primary' : 'default'}
                    // Pressed again, a period gives way to the default window, the last 30 days.
                    onPress={() => actions.choosePeriod?.(pressed ? 'last30' : period)}
                  >
                    {label}
                  </Button>
                );
              })}
            </ButtonGroup>
            <Select
              aria-label="Dashboard currency"
              size="sm"
              className="w-28"
              selectedKeys={[command.currency]}
              disallowEmptySelection
            >
              <SelectItem key={command.currency}>{command.currency}</SelectItem>
            </Select>
            <Dropdown>
              <DropdownTrigger>
                <Button isIconOnly size="sm" variant="flat" aria-label="Dashboard actions">
                  <MoreHorizontal size={16} aria-hidden />
                </Button>
              </DropdownTrigger>
              <DropdownMenu
                aria-label="Dashboard actions"
                items={model.menu}
                onAction={(key) => {
                  const item = model.menu.find((entry) => entry.key === key);
                  if (item?.to) actions.open?.(item.to);
                  else if (key === 'refresh') actions.refresh?.();
                }}
              >
                {(item) => <DropdownItem key={item.key}>{item.label}</DropdownItem>}
              </DropdownMenu>
            </Dropdown>
          </div>
        </div>
        <div className="grid grid-cols-2 gap-2 md:grid-cols-5">
          <Cell label="Freshness">{command.freshness}</Cell>
          <Cell label="Basis">{command.basis}</Cell>
          <Cell label="Scope">{command.scope}</Cell>
          <Cell label="Currency">
            <span translate="no">{command.currency}</span>
          </Cell>
          <Cell label="Actions">{urgent} urgent</Cell>
        </div>
      </PanelBody>
    </Panel>
  );
}

function KpiCard({ kpi }: { kpi: DashboardKpi }) {
  const Icon = ICONS[kpiIcon(kpi.label)];
  const color = toneColor(kpi.tone);
  return (
    <Panel data-kpi={kpi.label}>
      <PanelBody className="flex flex-col gap-2 p-3">
        <div className="flex items-center justify-between gap-2">
          <div className="flex min-w-0 items-center gap-1.5 text-xs text-default-600">
            <Icon size={14} aria-hidden />
            <span className="truncate">{kpi.label}</span>
          </div>
          <RingMeter
            label={`${kpi.label} ${kpi.tone}`}
            value={toneRing(kpi.tone)}
            color={color}
            svgClassName="h-6 w-6"
          />
        </div>
        <div className="truncate font-mono text-xl font-semibold tabular-nums text-foreground" translate="no">
          {kpi.value}
        </div>
        <div className="flex items-center gap-1.5">
          <Tag color={color} className="h-5 text-[11px]">
            {kpiFamily(kpi.label)}
          </Tag>
          <span className="truncate text-xs text-default-500">{kpi.delta}</span>
        </div>
      </PanelBody>
    </Panel>
  );
}

function DecisionRail({ queue, model }: { queue: QueueItem[]; model: DashboardModel }) {
  const actions = useContext(DashboardActionsContext);
  const [active, setActive] = useState<QueueItem | null>(null);
  const [open, setOpen] = useState(false);
  return (
    <Panel data-dashboard-part="decision-rail">
      <PanelHeader className="flex items-center justify-between">
        <h3 className="text-sm font-semibold">Decision rail</h3>
        <Tag>{queue.length}</Tag>
      </PanelHeader>
      <PanelBody className="pt-0">
        <Accordion selectionMode="multiple" defaultExpandedKeys={queue.length > 0 ? ['0'] : []} isCompact>
          {queue.map((item, index) => (
            <AccordionItem
              key={String(index)}
              aria-label={item.label}
              title={
                <span className="flex items-center gap-2 text-sm">
                  <Tag color={toneColor(item.severity)}>{item.object}</Tag>
                  {item.label}
                </span>
              }
            >
              <div className="flex items-center justify-between gap-2 pb-2">
                <span className="text-xs text-default-600">{item.impact}</span>
                <Button
                  size="sm"
                  variant="flat"
                  color={toneColor(item.severity) === 'default' ? 'primary' : toneColor(item.severity)}
                  onPress={() => {
                    setActive(item);
                    setOpen(true);
                  }}
                >
                  {item.action}
                </Button>
              </div>
            </AccordionItem>
          ))}
        </Accordion>
      </PanelBody>
      <Drawer isOpen={open} onOpenChange={setOpen} placement="right" size="sm">
        <DrawerContent>
          {(close) => (
            <>
              <DrawerHeader className="flex flex-col gap-0.5">
                <span>{active?.label ?? 'Action detail'}</span>
                <span className="text-xs font-normal text-default-500">
                  {active?.object ?? model.command.scope}
                </span>
              </DrawerHeader>
              <DrawerBody>
                <div className="rounded-lg border border-divider bg-content2/40 p-3">
                  <div className="text-xs text-default-500">Impact</div>
                  <div className="text-sm">{active?.impact ?? 'No active item.'}</div>
                </div>
                <div className="grid grid-cols-2 gap-2">
                  <Cell label="Scope">{model.command.scope}</Cell>
                  <Cell label="Freshness">{model.command.freshness}</Cell>
                </div>
              </DrawerBody>
              <DrawerFooter>
                <Button variant="light" onPress={close}>
                  Close
                </Button>
                {active?.to && actions.open ? (
                  <Button
                    color="primary"
                    onPress={() => {
                      close();
                      actions.open?.(active.to!);
                    }}
                  >
                    {active.action}
                  </Button>
                ) : null}
              </DrawerFooter>
            </>
          )}
        </DrawerContent>
      </Drawer>
    </Panel>
  );
}

function StageTile({ stage }: { stage: FlowStage }) {
  const color = toneColor(stage.tone);
  return (
    <Tooltip
      content={
        <div className="px-1 py-0.5">
          <div className="text-xs font-semibold">{stage.label}</div>
          <div className="text-xs">{stageHoverText(stage)}</div>
        </div>
      }
    >
      <div
        className="flex min-w-0 flex-col gap-1.5 rounded-lg border border-divider p-2.5"
        data-stage={stage.label}
      >
        <div className="flex items-center justify-between gap-1">
          <Tag color={color} className="h-5 text-[11px]" translate="no">
            {stage.rate}
          </Tag>
          <Tag
            variant="solid"
            color={stage.exceptions > 0 ? 'warning' : 'success'}
            className="h-5 min-w-5 text-[11px]"
          >
            {stage.exceptions}
          </Tag>
        </div>
        <div className="text-xs text-default-600">{stage.label}</div>
        <div className="truncate font-mono text-sm font-semibold tabular-nums" translate="no">
          {stage.value}
        </div>
        <Meter
          label={stage.label}
          value={stageProgress(stage)}
          color={color === 'default' ? 'primary' : color}
        />
      </div>
    </Tooltip>
  );
}

function FlowTrack({ model }: { model: DashboardModel }) {
  return (
    <PartCard
      part="flow"
      title={model.flow.title}
      tag="requests to cash"
      bodyClassName="grid grid-cols-2 gap-2 pt-0 sm:grid-cols-5"
    >
      {model.flow.stages.map((stage) => (
        <StageTile key={stage.label} stage={stage} />
      ))}
    </PartCard>
  );
}

function FinancialSnapshot({ model }: { model: DashboardModel }) {
  return (
    <PartCard part="financial" title="Financial snapshot">
      {model.financial.map((item, index) => (
        <div key={item.label}>
          {index > 0 ? <Rule className="my-2" /> : null}
          <div className="flex items-center justify-between gap-3">
            <div>
              <div className="text-sm text-foreground">{item.label}</div>
              <div className="text-xs text-default-500">{item.hint}</div>
            </div>
            <div className="font-mono text-sm font-semibold tabular-nums" translate="no">
              {item.value}
            </div>
          </div>
        </div>
      ))}
    </PartCard>
  );
}

type MixRow = DashboardModel['mix']['rows'][number];

/** The mix's columns: the name with its initials and tone, the status as a word, figures as they came. */
function mixColumns(mix: DashboardModel['mix']): StaticColumn<MixRow>[] {
  return mix.columns.map((title, column) =>
    column === 0
      ? {
          title,
          cell: (row) => (
            <div className="flex items-center gap-2">
              <Initials text={initialsOf(row.cells[0] ?? '')} className="h-7 w-7 text-[11px]" />
              <span className="truncate" translate="no">
                {row.cells[0]}
              </span>
              <ToneChip tone={row.tone} />
            </div>
          ),
        }
      : column === mix.statusColumn
        ? { title, cell: (row) => <StatusChip status={row.cells[column]} /> }
        : {
            title,
            data: true,
            className: 'font-mono tabular-nums',
            cell: (row) => row.cells[column] || '--',
          },
  );
}

function MixTable({ model }: { model: DashboardModel }) {
  const { mix } = model;
  const language = useUiLanguage();
  return (
    <PartCard
      part="mix"
      title={mix.title}
      tag={<span translate="no">{shownOfText(mix.rows.length, mix.total, 'rows', language)}</span>}
    >
      <StaticTable
        label={mix.title}
        columns={mixColumns(mix)}
        rows={mix.rows}
        rowKey={(row, index) => `${row.id}-${index}`}
        empty="No monetization rows for this scope."
      />
    </PartCard>
  );
}

function Opportunities({ model }: { model: DashboardModel }) {
  const { open } = useContext(DashboardActionsContext);
  return (
    <PartCard part="opportunities" title="Opportunities and risks">
      <Tabs aria-label="Opportunity lens" size="sm" variant="underlined">
        <Tab key="opportunities" title="Opportunities">
          <div className="flex flex-col gap-2">
            {model.opportunities.map((item) => (
              <div
                key={item.label}
                className="flex items-center justify-between gap-3 rounded-lg border border-divider p-2.5"
              >
                <div>
                  <div className="text-sm font-medium">{item.label}</div>
                  <div className="text-xs text-default-500">{item.detail}</div>
                </div>
                {item.to && open ? (
                  <Button size="sm" variant="flat" onPress={() => open(item.to!)}>
                    {item.action}
                  </Button>
                ) : null}
              </div>
            ))}
          </div>
        </Tab>
        <Tab key="risk" title="Risk">
          <p className="text-sm text-default-600">
            Review warnings from the decision rail before settlement close.
          </p>
        </Tab>
      </Tabs>
    </PartCard>
  );
}

function DataConfidence({ model }: { model: DashboardModel }) {
  return (
    <PartCard part="confidence" title="Data confidence">
      <Accordion
        selectionMode="multiple"
        defaultExpandedKeys={model.confidence.map((item) => item.label)}
        isCompact
      >
        {model.confidence.map((item) => (
          <AccordionItem
            key={item.label}
            aria-label={item.label}
            title={
              <span className="flex items-center justify-between gap-2 text-sm">
                {item.label}
                <Tag color={toneColor(item.tone)}>{item.value}</Tag>
              </span>
            }
          >
            <Meter
              label={item.label}
              value={toneRing(item.tone)}
              color={toneColor(item.tone) === 'default' ? 'primary' : toneColor(item.tone)}
              className="pb-2"
            />
          </AccordionItem>
        ))}
      </Accordion>
    </PartCard>
  );
}

export interface DashboardActions {
  /** Opens a console page (the cockpit's actions lead to the page that does the work). */
  open?: (path: string) => void;
  /** Loads the cockpit's figures again. */
  refresh?: () => void;
  /** The window the figures cover, and the way to choose another (the figures load again). */
  period?: DashboardPeriod;
  choosePeriod?: (period: DashboardPeriod) => void;
  /** Which cards show. */
  lens?: DashboardLens;
  chooseLens?: (lens: DashboardLens) => void;
}

const PERIOD_BUTTONS: readonly (readonly [DashboardPeriod, string])[] = [
  ['today', 'Today'],
  ['last7', '7D'],
  ['monthToDate', 'MTD'],
];

const DashboardActionsContext = createContext<DashboardActions>({});

export interface DashboardViewProps {
  model: DashboardModel;
  /** Without actions (the loading preview) the action buttons are not offered. */
  actions?: DashboardActions;
}

export function DashboardView({ model, actions = {} }: DashboardViewProps) {
  const parts = new Set(LENS_PARTS[actions.lens ?? 'overview']);
  const rail = parts.has('decision-rail');
  const flowOrCash = parts.has('flow') || parts.has('financial');
  const lower = parts.has('opportunities') || parts.has('confidence');
  return (
    <DashboardActionsContext.Provider value={actions}>
      <div className="flex flex-col gap-4" data-dashboard-role={model.command.roleLabel}>
        <CommandBar model={model} />
        {parts.has('kpis') ? (
          <div className="grid grid-cols-2 gap-3 md:grid-cols-4 2xl:grid-cols-7">
            {model.kpis.map((kpi) => (
              <KpiCard key={kpi.label} kpi={kpi} />
            ))}
          </div>
        ) : null}
        {rail || flowOrCash ? (
          <div
            className={`grid grid-cols-1 gap-4 ${rail && flowOrCash ? 'xl:grid-cols-[360px_minmax(0,1fr)]' : ''}`}
          >
            {rail ? <DecisionRail queue={model.queue} model={model} /> : null}
            {flowOrCash ? (
              <div className="flex min-w-0 flex-col gap-4">
                {parts.has('flow') ? <FlowTrack model={model} /> : null}
                {parts.has('financial') ? <FinancialSnapshot model={model} /> : null}
              </div>
            ) : null}
          </div>
        ) : null}
        {parts.has('mix') ? <MixTable model={model} /> : null}
        {lower ? (
          <div
            className={`grid grid-cols-1 gap-4 ${parts.has('opportunities') && parts.has('confidence') ? 'lg:grid-cols-2' : ''}`}
          >
            {parts.has('opportunities') ? <Opportunities model={model} /> : null}
            {parts.has('confidence') ? <DataConfidence model={model} /> : null}
          </div>
        ) : null}
      </div>
    </DashboardActionsContext.Provider>
  );
}

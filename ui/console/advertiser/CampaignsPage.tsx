// Campaigns: the launch flow (campaign, ad group, ad), recording spend and previewing direct fill.
import { Button, Card, CardBody, CardHeader, Divider } from '@heroui/react';
import { useCallback, useRef, useState, type ReactNode } from 'react';
import { EmptyCard, formatValue } from '../../app/blocks';
import { listOf } from '../api/normalize';
import type { AdGroup, Campaign, DirectAd } from '../api/types';
import type { ConsolePageProps } from '../pageContract';
import {
  ActionButtons,
  FormDialog,
  IdCell,
  MoneyCell,
  PageWriteStatus,
  PanelPage,
  StatusChip,
  usePageWrite,
  type FormField,
} from '../shared';
import { AdvertiserField, AdvertiserOwner, loadAdvertisers } from './AdvertiserChoice';
import {
  CAMPAIGN_FALLBACK,
  INITIAL_CAMPAIGN_STATE,
  LIST_ROWS,
  adForm,
  adGroupForm,
  answerId,
  campaignForm,
  campaignMetrics,
  campaignStrip,
  campaignSwitch,
  fillForm,
  fillPreviewPick,
  fillPreviewValue,
  formProblems,
  spendForm,
  wrapAnswer,
  type CampaignData,
  type CampaignState,
  type Checked,
} from './advertiserModel';
import { rememberOpened } from '../../shell/palette/recentObjects';

type LaunchStep = 'campaign' | 'adGroup' | 'ad' | 'fill' | 'spend';

/** The ids the launch flow has taken so far, each step's input for the next. */
const CURRENT_IDS: readonly [keyof CampaignState, string][] = [
  ['campaignId', '活动 ID'],
  ['adGroupId', '投放组 ID'],
  ['creativeId', '素材 ID'],
];

/** The launch flow's steps in order: the fields each sends and the step that follows it. */
const LAUNCH_STEPS: readonly {
  step: LaunchStep;
  title: string;
  submitLabel: string;
  fields: readonly FormField<keyof CampaignState>[];
}[] = [
  {
    step: 'campaign',
    title: '广告活动',
    submitLabel: '创建广告活动',
    fields: [
      { key: 'campaignName', label: '活动名称' },
      { key: 'bid', label: '出价', mono: true },
      { key: 'dailyBudget', label: '每日预算', mono: true },
      { key: 'totalBudget', label: '总预算', mono: true },
    ],
  },
  {
    step: 'adGroup',
    title: '投放组',
    submitLabel: '创建投放组',
    fields: [
      { key: 'campaignId', label: '活动 ID', mono: true },
      { key: 'adGroupName', label: '投放组名称' },
      { key: 'adGroupBid', label: '单独出价', mono: true },
    ],
  },
  {
    step: 'ad',
    title: '广告',
    submitLabel: '创建广告',
    fields: [
      { key: 'adGroupId', label: '投放组 ID', mono: true },
      { key: 'creativeId', label: '素材 ID', mono: true },
      { key: 'landingUrl', label: '落地页地址', type: 'url', mono: true },
    ],
  },
  {
    step: 'fill',
    title: '可投放检查',
    submitLabel: '预览可投放状态',
    fields: [{ key: 'adUnit', label: '广告位', mono: true }],
  },
  {
    step: 'spend',
    title: '记录消耗',
    submitLabel: '记录消耗',
    fields: [
      { key: 'adId', label: '广告 ID', mono: true },
      { key: 'spend', label: '消耗金额', mono: true },
    ],
  },
];

export default function CampaignsPage({ view, api }: ConsolePageProps) {
  const write = usePageWrite();
  const [state, setState] = useState<CampaignState>(INITIAL_CAMPAIGN_STATE);
  const [launchOpen, setLaunchOpen] = useState(false);
  const [step, setStep] = useState<LaunchStep>('campaign');
  const [preview, setPreview] = useState<Record<string, unknown> | null>(null);
  // The load reads the ids of this moment, including ones just taken from an answer.
  // Every change goes through here, so the ref is always the newest state, even before React renders.
  const current = useRef(state);

  const replace = useCallback((next: CampaignState) => {
    current.current = next;
    setState(next);
  }, []);
  const change = useCallback(
    (name: keyof CampaignState, value: string) => replace({ ...current.current, [name]: value }),
    [replace],
  );

  const load = useCallback(async (): Promise<CampaignData> => {
    const { campaignId, adGroupId } = current.current;
    const [campaigns, adGroups, ads, advertisers] = await Promise.all([
      api.listCampaigns({ limit: 20 }),
      api.listAdGroups({ campaignId: campaignId.trim() || undefined, limit: 20 }),
      api.listDirectAds({ adGroupId: adGroupId.trim() || undefined, limit: 20 }),
      // Only the platform chooses whom a campaign is for.
      loadAdvertisers(api, view),
    ]);
    return {
      campaigns: listOf<Campaign>(campaigns),
      adGroups: listOf<AdGroup>(adGroups),
      ads: listOf<DirectAd>(ads),
      advertisers,
    };
  }, [api, view]);

  const takeId = (name: 'campaignId' | 'adGroupId') => (answer: unknown) => {
    const id = answerId(answer);
    if (id !== undefined) change(name, id);
  };

  // What one step checks and sends; the body is only sent when the check found nothing.
  const stepWrite = (step: LaunchStep, form: CampaignState) => {
    const send = <T,>(checked: Checked<T>, statusText: string, write: (body: T) => Promise<unknown>) => ({
      checked,
      statusText,
      send: () => write(checked.body as T),
    });
    switch (step) {
      case 'campaign':
        return send(campaignForm(form, view), '正在创建广告活动', (body) =>
          api.createCampaign(body).then(takeId('campaignId')),
        );
      case 'adGroup':
        return send(adGroupForm(form), '正在创建投放组', (body) =>
          api.createAdGroup(body).then(takeId('adGroupId')),
        );
      case 'ad':
        return send(adForm(form), '正在创建广告', (body) => api.createAd(body));
      case 'fill':
        return send(fillForm(form), '正在检查可投放状态', (body) =>
          api.selectDirectFill(body).then((answer) => setPreview(wrapAnswer(answer))),
        );
      case 'spend':
        return send(spendForm(form), '正在记录消耗', (body) => api.deductDirectSpend(body));
    }
  };

  const submitStep = (form: CampaignState, reload: () => void) => {
    const { checked, statusText, send } = stepWrite(step, form);
    if (checked.body === undefined) return;
    // A new check never shows the last answer while it runs.
    if (step === 'fill') setPreview(null);
    return write.run(statusText, send, reload, CAMPAIGN_FALLBACK).then((ok) => {
      const next = LAUNCH_STEPS[LAUNCH_STEPS.findIndex((s) => s.step === step) + 1];
      if (ok && next && step !== 'fill') setStep(next.step);
    });
  };

  const shown = LAUNCH_STEPS.find((s) => s.step === step) ?? LAUNCH_STEPS[0]!;

  return (
    <PanelPage
      page="广告活动"
      view={view}
      // The strip follows the launch flow: which of its ids are set so far.
      focus={{ title: '广告活动', items: campaignStrip(state) }}
      title="广告活动"
      summary="管理投放活动、预算、素材和消耗。"
      mark="campaigns"
      load={load}
      metrics={campaignMetrics}
      render={(data, reload) => (
        <>
          <div className="flex items-center gap-2">
            <span className="text-sm font-semibold">广告上线操作</span>
            <Button size="sm" color="primary" onPress={() => setLaunchOpen(true)}>
              打开上线表单
            </Button>
          </div>
          <FormDialog
            isOpen={launchOpen}
            title="广告上线表单"
            fields={shown.fields}
            values={state}
            onValuesChange={replace}
            validate={(form) => formProblems(stepWrite(step, form).checked)}
            write={write}
            submitLabel={shown.submitLabel}
            onSubmit={(form) => submitStep(form, reload)}
            onClose={() => setLaunchOpen(false)}
          >
            <ActionButtons
              actions={LAUNCH_STEPS.map((s) => ({
                label: s.title,
                primary: s.step === step,
                onPress: () => setStep(s.step),
              }))}
            />
            {step === 'campaign' ? (
              <AdvertiserField
                view={view}
                name="advertiserId"
                advertisers={data.advertisers}
                value={state.advertiserId}
                onChange={(v) => change('advertiserId', v)}
              />
            ) : null}
          </FormDialog>
          <Card shadow="none" className="border border-divider">
            <CardHeader className="text-sm font-semibold">广告活动状态</CardHeader>
            <CardBody className="flex flex-col gap-2 pt-0 text-sm">
              {CURRENT_IDS.map(([key, label]) => (
                <div key={key}>
                  {label}:{' '}
                  <span data-current={key}>
                    <IdCell id={state[key]} label={label} />
                  </span>
                </div>
              ))}
              {preview ? (
                <div
                  className="rounded-lg border border-primary-200 bg-primary-50 px-3 py-2"
                  data-fill-preview=""
                >
                  可投放状态 <span translate="no">{fillPreviewValue(preview)}</span>
                  <FillPick pick={fillPreviewPick(preview)} />
                </div>
              ) : null}
              <PageWriteStatus write={write} />
              <Divider />
              <CampaignLists
                data={data}
                view={view}
                busy={write.busy}
                onSwitch={(id, next) =>
                  void write.run(
                    next === 'active' ? '正在启用投放' : '正在暂停投放',
                    () => api.setCampaignStatus(id, next),
                    reload,
                    CAMPAIGN_FALLBACK,
                  )
                }
                onCampaign={(id) => change('campaignId', id)}
                onAdGroup={(id) => {
                  change('adGroupId', id);
                  reload();
                }}
                onAd={(id) => change('adId', id)}
              />
            </CardBody>
          </Card>
        </>
      )}
    />
  );
}

function UseButton({ onPress }: { onPress: () => void }) {
  return (
    <Button size="sm" variant="light" onPress={onPress}>
      使用
    </Button>
  );
}

function FillPick({ pick }: { pick: { adId?: string; campaignId?: string } }) {
  return (
    <>
      {pick.adId ? (
        <span>
          {' · 广告 '}
          <span data-fill-ad="">
            <IdCell id={pick.adId} label="广告 ID" />
          </span>
        </span>
      ) : null}
      {pick.campaignId ? (
        <span>
          {' · 活动 '}
          <span data-fill-campaign="">
            <IdCell id={pick.campaignId} label="活动 ID" />
          </span>
        </span>
      ) : null}
    </>
  );
}

function SwitchButton({
  id,
  status,
  busy,
  onSwitch,
}: {
  id: string | undefined;
  status: unknown;
  busy: boolean;
  onSwitch: (id: string, next: 'active' | 'paused') => void;
}) {
  const offer = campaignSwitch(status);
  if (!offer || !id) return null;
  return (
    <Button
      size="sm"
      variant="flat"
      color={offer.next === 'active' ? 'success' : 'warning'}
      isDisabled={busy}
      data-switch={offer.next}
      onPress={() => onSwitch(id, offer.next)}
    >
      {offer.label}
    </Button>
  );
}

function CampaignLists({
  data,
  view,
  busy,
  onSwitch,
  onCampaign,
  onAdGroup,
  onAd,
}: {
  data: CampaignData;
  view: ConsolePageProps['view'];
  busy: boolean;
  onSwitch: (id: string, next: 'active' | 'paused') => void;
  onCampaign: (id: string) => void;
  onAdGroup: (id: string) => void;
  onAd: (id: string) => void;
}) {
  return (
    <div className="grid gap-4 lg:grid-cols-3">
      <RowList list="campaigns" empty="暂无广告活动" rows={data.campaigns}>
        {(c, i) => (
          <li key={c.id ?? i} className={ROW} data-campaign={c.id} data-campaign-status={c.status ?? ''}>
            <span translate="no" className="font-medium">
              {formatValue(c.name)}
            </span>
            <AdvertiserOwner view={view} advertisers={data.advertisers} id={c.enterprise_id} />
            <IdCell id={c.id ?? ''} label="活动 ID" />
            <StatusChip status={c.status} />
            <span className="text-xs text-default-500">
              出价 <MoneyCell amount={c.bid} />
            </span>
            <span className="text-xs text-default-500">
              消耗 <MoneyCell amount={c.today_spend} /> / <MoneyCell amount={c.total_spend ?? c.totalSpend} />
            </span>
            <SwitchButton id={c.id} status={c.status} busy={busy} onSwitch={onSwitch} />
            <UseButton
              onPress={() => {
                if (c.id)
                  rememberOpened({ kind: 'campaign', id: c.id, label: c.name || c.id, path: '/campaigns' });
                onCampaign(c.id ?? '');
              }}
            />
          </li>
        )}
      </RowList>
      <RowList list="ad-groups" empty="暂无投放组" rows={data.adGroups}>
        {(g, i) => (
          <li key={g.id ?? i} className={ROW} data-ad-group={g.id}>
            <span translate="no" className="font-medium">
              {formatValue(g.name)}
            </span>
            <IdCell id={g.id ?? ''} label="投放组 ID" />
            <span className="text-xs text-default-500">
              活动 <IdCell id={g.campaign_id ?? ''} label="活动 ID" />
            </span>
            <StatusChip status={g.status} />
            <UseButton onPress={() => onAdGroup(g.id ?? '')} />
          </li>
        )}
      </RowList>
      <RowList list="ads" empty="暂无广告" rows={data.ads}>
        {(a, i) => (
          <li key={a.id ?? i} className={ROW} data-ad={a.id}>
            <IdCell id={a.id ?? ''} label="广告 ID" />
            <span className="text-xs text-default-500">
              素材 <IdCell id={a.creative_id ?? ''} label="素材 ID" />
            </span>
            <span translate="no" className="max-w-56 truncate text-xs" title={a.landing_url}>
              {formatValue(a.landing_url)}
            </span>
            <StatusChip status={a.status} />
            <UseButton onPress={() => onAd(a.id ?? '')} />
          </li>
        )}
      </RowList>
    </div>
  );
}

const ROW = 'flex flex-wrap items-center gap-x-3 gap-y-1 py-1.5';

/** One of the three launch lists: its first rows in the order received, or its empty card. */
function RowList<T>({
  list,
  empty,
  rows,
  children,
}: {
  list: string;
  empty: string;
  rows: readonly T[];
  children: (row: T, index: number) => ReactNode;
}) {
  return (
    <section className="min-w-0" data-list={list}>
      {rows.length === 0 ? (
        <EmptyCard label={empty} />
      ) : (
        <ul className="divide-y divide-divider">
          {rows.slice(0, LIST_ROWS).map((row, i) => children(row, i))}
        </ul>
      )}
    </section>
  );
}

// Campaigns: the launch flow (campaign, ad group, ad), recording spend and previewing direct fill.
import {
  Button,
  Card,
  CardBody,
  CardHeader,
  Divider,
  Input,
  Link,
  Modal,
  ModalBody,
  ModalContent,
  ModalFooter,
  ModalHeader,
} from '@heroui/react';
import { useCallback, useRef, useState, type ReactNode } from 'react';
import { ControlStrip, DataPanel, EmptyCard, MetricStrip, PageFrame, formatValue } from '../../app/blocks';
import { PaintMark } from '../finance/PaintMark';
import { DomTranslator } from '../../app/i18n/DomTranslator';
import type { ConsolePageProps } from '../pageContract';
import { MoneyCell, PageWriteStatus, StatusChip, reportValidation, usePageWrite } from '../shared';
import { AdvertiserField, AdvertiserOwner, loadAdvertisers } from './AdvertiserChoice';
import {
  CAMPAIGN_FALLBACK,
  INITIAL_CAMPAIGN_STATE,
  LIST_ROWS,
  adForm,
  campaignSwitch,
  fillPreviewPick,
  adGroupForm,
  answerId,
  campaignForm,
  campaignMetrics,
  campaignStrip,
  fillForm,
  fillPreviewValue,
  spendForm,
  wrapAnswer,
  type CampaignData,
  type CampaignState,
  type Checked,
} from './advertiserModel';
import { rememberOpened } from '../../shell/palette/recentObjects';

function Field({
  label,
  name,
  value,
  onChange,
}: {
  label: string;
  name: keyof CampaignState;
  value: string;
  onChange: (name: keyof CampaignState, value: string) => void;
}) {
  return <Input size="sm" label={label} name={name} value={value} onValueChange={(v) => onChange(name, v)} />;
}

interface LaunchCard {
  title: string;
  fields: [label: string, name: keyof CampaignState][];
  actions: { label: string; run: () => void }[];
}

function FormCard({ title, children }: { title: string; children: ReactNode }) {
  return (
    <Card shadow="none" className="border border-divider">
      <CardHeader className="text-sm font-semibold">{title}</CardHeader>
      <CardBody className="flex flex-col gap-2 pt-0">{children}</CardBody>
    </Card>
  );
}

export default function CampaignsPage({ view, api }: ConsolePageProps) {
  const write = usePageWrite();
  const [state, setState] = useState<CampaignState>(INITIAL_CAMPAIGN_STATE);
  const [launchOpen, setLaunchOpen] = useState(false);
  const [preview, setPreview] = useState<Record<string, unknown> | null>(null);
  // The load reads the ids of this moment, including ones just taken from an answer.
  // Every change goes through here, so the ref is always the newest state, even before React renders.
  const current = useRef(state);

  const change = useCallback((name: keyof CampaignState, value: string) => {
    const next = { ...current.current, [name]: value };
    current.current = next;
    setState(next);
  }, []);

  const load = useCallback(async (): Promise<CampaignData> => {
    const { campaignId, adGroupId } = current.current;
    const [campaigns, adGroups, ads, advertisers] = await Promise.all([
      api.listCampaigns({ limit: 20 }),
      api.listAdGroups({ campaignId: campaignId.trim() || undefined, limit: 20 }),
      api.listDirectAds({ adGroupId: adGroupId.trim() || undefined, limit: 20 }),
      // Only the platform chooses whom a campaign is for.
      loadAdvertisers(api, view),
    ]);
    performance.mark('orvane:campaigns-data');
    return {
      campaigns: Array.isArray(campaigns) ? campaigns : [],
      adGroups: Array.isArray(adGroups) ? adGroups : [],
      ads: Array.isArray(ads) ? ads : [],
      advertisers,
    };
  }, [api, view]);

  function launch<T>(
    checkedForm: Checked<T>,
    fallback: string,
    statusText: string,
    send: (body: T) => Promise<unknown>,
    reload: () => void,
    onAnswer?: (answer: unknown) => void,
  ) {
    if (!reportValidation(checkedForm.errors, write.setError, fallback) || checkedForm.body === undefined)
      return;
    const body = checkedForm.body;
    void write.run(
      statusText,
      async () => {
        const answer = await send(body);
        onAnswer?.(answer);
      },
      reload,
      CAMPAIGN_FALLBACK,
    );
  }

  const takeId = (name: 'campaignId' | 'adGroupId') => (answer: unknown) => {
    const id = answerId(answer);
    if (id !== undefined) change(name, id);
  };

  // The launch flow's four steps, each a card of fields and the writes it sends.
  const launchCards = (reload: () => void): LaunchCard[] => [
    {
      title: '广告活动',
      fields: [
        ['活动名称', 'campaignName'],
        ['出价', 'bid'],
        ['每日预算', 'dailyBudget'],
        ['总预算', 'totalBudget'],
      ],
      actions: [
        {
          label: '创建广告活动',
          run: () =>
            launch(
              campaignForm(state, view),
              '广告活动信息不完整',
              '正在创建广告活动',
              (body) => api.createCampaign(body),
              reload,
              takeId('campaignId'),
            ),
        },
      ],
    },
    {
      title: '投放组',
      fields: [
        ['活动 ID', 'campaignId'],
        ['投放组名称', 'adGroupName'],
        ['单独出价', 'adGroupBid'],
      ],
      actions: [
        {
          label: '创建投放组',
          run: () =>
            launch(
              adGroupForm(state),
              '投放组信息不完整',
              '正在创建投放组',
              (body) => api.createAdGroup(body),
              reload,
              takeId('adGroupId'),
            ),
        },
      ],
    },
    {
      title: '广告',
      fields: [
        ['投放组 ID', 'adGroupId'],
        ['素材 ID', 'creativeId'],
        ['落地页地址', 'landingUrl'],
      ],
      actions: [
        {
          label: '创建广告',
          run: () =>
            launch(adForm(state), '广告信息不完整', '正在创建广告', (body) => api.createAd(body), reload),
        },
      ],
    },
    {
      title: '消耗和可投放检查',
      fields: [
        ['广告 ID', 'adId'],
        ['消耗金额', 'spend'],
        ['广告位', 'adUnit'],
      ],
      actions: [
        {
          label: '记录消耗',
          run: () =>
            launch(
              spendForm(state),
              '消耗信息不完整',
              '正在记录消耗',
              (body) => api.deductDirectSpend(body),
              reload,
            ),
        },
        {
          label: '预览可投放状态',
          run: () => {
            // A new check never shows the last answer while it runs.
            setPreview(null);
            launch(
              fillForm(state),
              '可投放检查信息不完整',
              '正在检查可投放状态',
              (body) => api.selectDirectFill(body),
              reload,
              (answer) => setPreview(wrapAnswer(answer)),
            );
          },
        },
      ],
    },
  ];

  return (
    <PageFrame title="广告活动" eyebrow={view}>
      <DataPanel
        title="广告活动"
        summary="管理投放活动、预算、素材和消耗。"
        prelude={<ControlStrip title="广告活动" items={campaignStrip(state)} />}
        load={load}
        render={(data, reload) => (
          <div className="flex flex-col gap-3">
            <MetricStrip items={campaignMetrics(data)} />
            <div className="flex items-center gap-2">
              <span className="text-sm font-semibold">广告上线操作</span>
              <Button size="sm" color="primary" onPress={() => setLaunchOpen(true)}>
                打开上线表单
              </Button>
            </div>
            <Modal
              isOpen={launchOpen}
              onOpenChange={setLaunchOpen}
              size="4xl"
              scrollBehavior="inside"
              placement="center"
            >
              <ModalContent>
                <DomTranslator>
                  <ModalHeader>广告上线表单</ModalHeader>
                  <ModalBody className="grid gap-3 md:grid-cols-2">
                    {launchCards(reload).map((card) => (
                      <FormCard key={card.title} title={card.title}>
                        {card.title === '广告活动' ? (
                          <AdvertiserField
                            view={view}
                            name="advertiserId"
                            advertisers={data.advertisers}
                            value={state.advertiserId}
                            onChange={(v) => change('advertiserId', v)}
                          />
                        ) : null}
                        {card.fields.map(([label, name]) => (
                          <Field key={name} label={label} name={name} value={state[name]} onChange={change} />
                        ))}
                        <div className="flex gap-2">
                          {card.actions.map((action, index) => (
                            <Button
                              key={action.label}
                              size="sm"
                              color={index === 0 ? 'primary' : 'default'}
                              variant={index === 0 ? 'solid' : 'flat'}
                              isDisabled={write.busy}
                              onPress={action.run}
                            >
                              {action.label}
                            </Button>
                          ))}
                        </div>
                      </FormCard>
                    ))}
                  </ModalBody>
                  <ModalFooter className="flex-col items-stretch">
                    <PageWriteStatus status={write.status} error={write.error} />
                  </ModalFooter>
                </DomTranslator>
              </ModalContent>
            </Modal>
            <Card shadow="none" className="border border-divider">
              <CardHeader className="text-sm font-semibold">广告活动状态</CardHeader>
              <CardBody className="flex flex-col gap-2 pt-0 text-sm">
                <div>
                  活动 ID:{' '}
                  <span translate="no" data-current="campaignId">
                    {formatValue(state.campaignId || null)}
                  </span>
                </div>
                <div>
                  投放组 ID:{' '}
                  <span translate="no" data-current="adGroupId">
                    {formatValue(state.adGroupId || null)}
                  </span>
                </div>
                <div>
                  素材 ID:{' '}
                  <span translate="no" data-current="creativeId">
                    {formatValue(state.creativeId || null)}
                  </span>
                </div>
                {preview ? (
                  <div
                    className="rounded-lg border border-primary-200 bg-primary-50 px-3 py-2"
                    data-fill-preview=""
                  >
                    可投放状态 <span translate="no">{fillPreviewValue(preview)}</span>
                    <FillPick pick={fillPreviewPick(preview)} />
                  </div>
                ) : null}
                <PageWriteStatus status={write.status} error={write.error} />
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
            <PaintMark name="orvane:campaigns-drawn" />
          </div>
        )}
      />
    </PageFrame>
  );
}

function UseButton({ onPress }: { onPress: () => void }) {
  return (
    <Button size="sm" variant="light" onPress={onPress}>
      使用
    </Button>
  );
}

function IdLink({ id, onPress }: { id: string | undefined; onPress: () => void }) {
  return (
    <Link as="button" size="sm" translate="no" onPress={onPress}>
      {formatValue(id)}
    </Link>
  );
}

function FillPick({ pick }: { pick: { adId?: string; campaignId?: string } }) {
  return (
    <>
      {pick.adId ? (
        <span>
          {' · 广告 '}
          <span translate="no" data-fill-ad="">
            {pick.adId}
          </span>
        </span>
      ) : null}
      {pick.campaignId ? (
        <span>
          {' · 活动 '}
          <span translate="no" data-fill-campaign="">
            {pick.campaignId}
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
            <IdLink
              id={c.id}
              onPress={() => {
                if (c.id) rememberOpened({ kind: 'campaign', id: c.id, label: c.name || c.id, path: '/campaigns' });
                onCampaign(c.id ?? '');
              }}
            />
            <StatusChip status={c.status} />
            <span className="text-xs text-default-500">
              出价 <MoneyCell amount={c.bid} />
            </span>
            <span className="text-xs text-default-500">
              消耗 <MoneyCell amount={c.today_spend} /> / <MoneyCell amount={c.total_spend ?? c.totalSpend} />
            </span>
            <SwitchButton id={c.id} status={c.status} busy={busy} onSwitch={onSwitch} />
            <UseButton onPress={() => onCampaign(c.id ?? '')} />
          </li>
        )}
      </RowList>
      <RowList list="ad-groups" empty="暂无投放组" rows={data.adGroups}>
        {(g, i) => (
          <li key={g.id ?? i} className={ROW} data-ad-group={g.id}>
            <span translate="no" className="font-medium">
              {formatValue(g.name)}
            </span>
            <IdLink id={g.id} onPress={() => onAdGroup(g.id ?? '')} />
            <span className="text-xs text-default-500">
              活动 <span translate="no">{formatValue(g.campaign_id)}</span>
            </span>
            <StatusChip status={g.status} />
            <UseButton onPress={() => onAdGroup(g.id ?? '')} />
          </li>
        )}
      </RowList>
      <RowList list="ads" empty="暂无广告" rows={data.ads}>
        {(a, i) => (
          <li key={a.id ?? i} className={ROW} data-ad={a.id}>
            <IdLink id={a.id} onPress={() => onAd(a.id ?? '')} />
            <span className="text-xs text-default-500">
              素材 <span translate="no">{formatValue(a.creative_id)}</span>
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

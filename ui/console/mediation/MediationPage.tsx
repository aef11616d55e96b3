// Mediation: the rule of one ad unit (which ad sources take part, the lowest eCPM accepted) and the
// server's ranking of ad sources for it, in the order received.
import { Button, Card, CardBody, CardHeader, Chip } from '@heroui/react';
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { EmptyCard } from '../../app/blocks';
import { listOf } from '../api/normalize';
import type { AdUnit, NetworkRank } from '../api/types';
import type { ConsolePageProps } from '../pageContract';
import { FormDialog, PageWriteStatus, PanelPage, TimeCell, usePageWrite, type FieldProblem } from '../shared';
import { UnitId } from '../inventory/UnitId';
import { ChoiceField } from '../supply/FormControls';
import {
  UNIT_CHOICES_ASKED,
  defaultMediationForm,
  effectiveAdUnit,
  rankingParams,
  rankingRows,
  ruleBody,
  ruleProblems,
  savedRule,
  submittedForm,
  unitChoices,
  type MediationForm,
  type RankingRow,
  type SavedRule,
} from './mediationModel';
import { rememberOpened } from '../../shell/palette/recentObjects';

interface MediationData {
  rule: SavedRule | null;
  ranking: RankingRow[];
}

function RankingCard({ rows }: { rows: readonly RankingRow[] }) {
  return (
    <Card shadow="none" className="border border-divider">
      <CardHeader className="text-sm font-semibold">广告源排序</CardHeader>
      <CardBody className="pt-0">
        {rows.length === 0 ? (
          <EmptyCard label="暂无排序数据" />
        ) : (
          <ol className="flex flex-col divide-y divide-divider" data-testid="ranking">
            {rows.map((row, index) => (
              <li
                key={`${row.network}-${index}`}
                className="flex items-center justify-between gap-3 py-2"
                data-rank={row.network}
              >
                <span className="font-medium" translate="no">
                  {row.network}
                </span>
                <span className="text-xs text-default-600">
                  eCPM <span translate="no">{row.ecpm}</span>
                </span>
                <span className="text-xs text-default-600">
                  填充率 <span translate="no">{row.fillRate}</span>
                </span>
                <Chip size="sm" variant="flat" color="primary">
                  评分 {row.score}
                </Chip>
              </li>
            ))}
          </ol>
        )}
      </CardBody>
    </Card>
  );
}

function SavedRuleBox({ rule }: { rule: SavedRule | null }) {
  if (rule === null) return <EmptyCard label="这个广告位还没有保存排序规则" />;
  return (
    <div className="flex flex-col gap-2 rounded-lg border border-divider p-3" data-testid="saved-rule">
      <div className="text-sm font-medium">已保存规则</div>
      <div className="flex flex-wrap gap-1">
        {rule.networks.map((network) => (
          <Chip key={network} size="sm" variant="flat" translate="no">
            {network}
          </Chip>
        ))}
      </div>
      <div className="text-xs text-default-500">
        最低 eCPM <span translate="no">{rule.floor ?? '--'}</span> / 更新时间{' '}
        <TimeCell value={rule.updatedAt} />
      </div>
    </div>
  );
}

/** The ad units to choose from; a failed list still leaves the unit the page is on. */
function useAdUnits(api: ConsolePageProps['api']) {
  const [units, setUnits] = useState<{ list: AdUnit[]; failed: boolean; cut: boolean } | null>(null);
  useEffect(() => {
    let live = true;
    api.listAdUnits({ limit: UNIT_CHOICES_ASKED }).then(
      (answer) => {
        const list = listOf<AdUnit>(answer);
        if (live) setUnits({ list, failed: false, cut: list.length >= UNIT_CHOICES_ASKED });
      },
      () => live && setUnits({ list: [], failed: true, cut: false }),
    );
    return () => {
      live = false;
    };
  }, [api]);
  return units;
}

export default function MediationPage({ view, api }: ConsolePageProps) {
  const [form, setForm] = useState<MediationForm>(defaultMediationForm);
  const [open, setOpen] = useState(false);
  // "重新排序" asks again for the same unit; choosing a unit loads that unit.
  const [round, setRound] = useState(0);
  const [loadedRule, setLoadedRule] = useState<SavedRule | null>(null);
  const write = usePageWrite();
  const units = useAdUnits(api);
  const unit = effectiveAdUnit(form.adUnit);
  const choices = unitChoices(units?.list ?? [], form.adUnit);
  // The ad unit a load reads is the chosen one at the moment of the load.
  const adUnitAtLoad = useRef(form.adUnit);
  useLayoutEffect(() => {
    adUnitAtLoad.current = form.adUnit;
  });

  const load = useCallback(async (): Promise<MediationData> => {
    const adUnit = adUnitAtLoad.current;
    // The dialog shows the rule of the unit last loaded; a failed load leaves none.
    setLoadedRule(null);
    const [rule, ranking] = await Promise.all([
      api.getMediationRule(effectiveAdUnit(adUnit)),
      api.rankMediationNetworks(rankingParams(adUnit)),
    ]);
    const shown = savedRule(rule);
    // An answer for a unit the user has since left is not that unit's rule.
    if (adUnitAtLoad.current === adUnit) setLoadedRule(shown);
    return { rule: shown, ranking: rankingRows(listOf<NetworkRank>(ranking)) };
  }, [api]);
  const reload = () => setRound((value) => value + 1);

  const save = (values: MediationForm) =>
    write.run(
      '正在保存',
      async () => {
        await api.saveMediationRule(ruleBody(submittedForm(values)));
        setOpen(false);
      },
      reload,
      '保存收益排序规则失败',
    );
  const chooser = (name: string) => (
    <ChoiceField
      label="广告位"
      name={name}
      value={unit}
      options={choices}
      onChange={(value) => {
        setForm((previous) => ({ ...previous, adUnit: value }));
        const chosen = units?.list.find((u) => u.id === value);
        if (chosen?.id)
          rememberOpened({
            kind: 'adUnit',
            id: chosen.id,
            label: chosen.name || chosen.id,
            path: '/mediation',
          });
      }}
      isDisabled={units === null}
      dataOptions
    />
  );

  // The chooser and the actions sit outside the panel's body: a unit whose data cannot be loaded
  // leaves them in place, so the user can choose another unit or try again.
  const controls = (
    <div
      className="flex flex-wrap items-end justify-between gap-3 rounded-xl border border-divider p-3"
      data-testid="mediation-controls"
    >
      <div className="flex min-w-0 flex-wrap items-end gap-2">
        <div className="min-w-64">{chooser('adUnit')}</div>
        <UnitId id={unit} />
        {units?.failed ? <span className="text-xs text-danger">广告位列表加载失败</span> : null}
        {units?.cut ? (
          <span className="text-xs text-default-500">仅列出前 {UNIT_CHOICES_ASKED} 个广告位</span>
        ) : null}
      </div>
      <div className="flex flex-col items-end gap-1">
        <span className="text-sm font-semibold">排序规则操作</span>
        <div className="flex gap-2">
          <Button
            color="primary"
            size="sm"
            onPress={() => {
              write.setError('');
              setOpen(true);
            }}
          >
            保存规则
          </Button>
          <Button size="sm" variant="flat" onPress={reload}>
            重新排序
          </Button>
        </div>
      </div>
    </div>
  );

  return (
    <PanelPage
      page="收益排序"
      view={view}
      focus="mediation"
      title="收益排序"
      summary="按收益表现调整广告源请求顺序和最低收益要求。"
      prelude={controls}
      mark="mediation"
      load={load}
      reloadKey={`${unit}#${round}`}
      render={(data) => <RankingCard rows={data.ranking} />}
    >
      {open ? null : <PageWriteStatus write={write} />}
      <FormDialog
        isOpen={open}
        title="收益排序规则"
        fields={[
          { key: 'networks', label: '参与排序的广告源', mono: true },
          { key: 'floor', label: '最低 eCPM' },
        ]}
        values={form}
        onValuesChange={setForm}
        validate={(values): readonly FieldProblem<'networks' | 'floor'>[] =>
          ruleProblems(submittedForm(values))
        }
        write={write}
        submitLabel="保存规则"
        onSubmit={save}
        onClose={() => setOpen(false)}
        footer={<SavedRuleBox rule={loadedRule} />}
      >
        {chooser('ruleAdUnit')}
      </FormDialog>
    </PanelPage>
  );
}

// Mediation: the rule of one ad unit (which ad sources take part, the lowest eCPM accepted) and the
// server's ranking of ad sources for it, in the order received.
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
} from '@heroui/react';
import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import { DataPanel, EmptyCard, PageFocus, PageFrame } from '../../app/blocks';
import { listOf } from '../api/normalize';
import type { NetworkRank } from '../api/types';
import type { ConsolePageProps } from '../pageContract';
import { PageWriteStatus, reportValidation, usePageWrite } from '../shared';
import { DrawnMark, markData } from '../supply/DrawnMark';
import { DialogError } from '../supply/FormControls';
import {
  defaultMediationForm,
  effectiveAdUnit,
  rankingParams,
  rankingRows,
  ruleBody,
  ruleErrors,
  savedRule,
  savedRuleLine,
  submittedForm,
  type MediationForm,
  type RankingRow,
  type SavedRule,
} from './mediationModel';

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
      <div className="text-xs text-default-500">{savedRuleLine(rule)}</div>
    </div>
  );
}

export default function MediationPage({ view, api }: ConsolePageProps) {
  const [form, setForm] = useState<MediationForm>(defaultMediationForm);
  const [open, setOpen] = useState(false);
  const write = usePageWrite();
  // The ad unit a load reads is the field's text at the moment of the load, not while typing.
  const adUnitAtLoad = useRef(form.adUnit);
  useLayoutEffect(() => {
    adUnitAtLoad.current = form.adUnit;
  });

  const load = useCallback(async (): Promise<MediationData> => {
    const adUnit = adUnitAtLoad.current;
    const [rule, ranking] = await Promise.all([
      api.getMediationRule(effectiveAdUnit(adUnit)),
      api.rankMediationNetworks(rankingParams(adUnit)),
    ]);
    return markData('mediation', {
      rule: savedRule(rule),
      ranking: rankingRows(listOf<NetworkRank>(ranking)),
    });
  }, [api]);

  const save = (reload: () => void) => {
    const sent = submittedForm(form);
    if (!reportValidation(ruleErrors(sent), write.setError, '收益排序规则不完整')) return;
    void write.run(
      '正在保存',
      async () => {
        await api.saveMediationRule(ruleBody(sent));
        setOpen(false);
      },
      reload,
      '保存收益排序规则失败',
    );
  };

  const field = (name: keyof MediationForm, label: string) => (
    <Input
      name={name}
      label={label}
      labelPlacement="outside"
      placeholder={name === 'adUnit' ? 'unit_1' : ' '}
      value={form[name]}
      onValueChange={(value) => setForm((previous) => ({ ...previous, [name]: value }))}
      autoComplete="off"
    />
  );

  return (
    <PageFrame title="收益排序" eyebrow={view}>
      <DataPanel
        title="收益排序"
        summary="按收益表现调整广告源请求顺序和最低收益要求。"
        prelude={<PageFocus kind="mediation" />}
        load={load}
        render={(data, reload) => (
          <div className="flex flex-col gap-3">
            <div className="flex flex-wrap items-center justify-between gap-3 rounded-xl border border-divider p-3">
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
            <RankingCard rows={data.ranking} />
            <PageWriteStatus status={write.status} error={write.error} />
            <Modal isOpen={open} onOpenChange={setOpen} size="lg" placement="center">
              <ModalContent>
                <ModalHeader>收益排序规则</ModalHeader>
                <ModalBody className="flex flex-col gap-3">
                  {field('adUnit', '广告位')}
                  {field('networks', '参与排序的广告源')}
                  {field('floor', '最低 eCPM')}
                  <DialogError>{write.error}</DialogError>
                  <Button color="primary" onPress={() => save(reload)} isDisabled={write.busy}>
                    保存规则
                  </Button>
                  <SavedRuleBox rule={data.rule} />
                </ModalBody>
                <ModalFooter />
              </ModalContent>
            </Modal>
            <DrawnMark name="mediation" />
          </div>
        )}
      />
    </PageFrame>
  );
}

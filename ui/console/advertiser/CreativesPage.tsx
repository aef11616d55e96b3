// Creatives: creating them and submitting them for review.
import { useCallback } from 'react';
import { formatValue } from '../../app/blocks';
import { listOf } from '../api/normalize';
import type { Creative } from '../api/types';
import type { ConsolePageProps } from '../pageContract';
import {
  ActionBar,
  ActionButtons,
  IdCell,
  ListCard,
  ListRow,
  PageWriteStatus,
  StatusChip,
  WordText,
  useDialogForm,
  usePageWrite,
  type FormField,
  PanelPage,
} from '../shared';
import { CREATIVE_ROWS, canSubmitReview, creativeForm } from './advertiserModel';
import { ForAdvertiserDialog, loadAdvertisers } from './AdvertiserChoice';

interface CreativeValues {
  'creative-type': string;
  'creative-ref': string;
}

const CREATIVE_FIELDS: readonly FormField<keyof CreativeValues>[] = [
  { key: 'creative-type', label: '素材类型', mono: true },
  { key: 'creative-ref', label: '素材地址或编号', mono: true },
];

const freshCreative = (): CreativeValues => ({ 'creative-type': 'image', 'creative-ref': '' });

export default function CreativesPage({ view, api }: ConsolePageProps) {
  const write = usePageWrite();
  const creating = useDialogForm(freshCreative);

  const load = useCallback(async () => {
    const [creatives, advertisers] = await Promise.all([
      api.listCreatives({ limit: 40 }),
      loadAdvertisers(api, view),
    ]);
    return { creatives: listOf<Creative>(creatives), advertisers };
  }, [api, view]);

  const check = (form: CreativeValues, advertiserId: string) =>
    creativeForm(form['creative-type'], form['creative-ref'], view, advertiserId);

  // The row's own word for its success rather than "已保存".
  const submitReview = (id: string, reload: () => void) =>
    write
      .run('正在提交审核', () => api.submitCreativeReview(id), reload, '提交素材审核失败')
      .then((ok) => ok && write.setStatus('已提交审核'));

  return (
    <PanelPage
      page="素材"
      view={view}
      focus="creatives"
      title="素材库"
      summary="提交和查看广告素材审核状态。"
      mark="creatives"
      load={load}
      render={({ creatives, advertisers }, reload) => (
        <div className="flex flex-col gap-3">
          <ActionBar
            title="素材操作"
            actions={[{ label: '打开素材表单', primary: true, onPress: () => creating.open() }]}
          />
          <ListCard title="素材库" empty="暂无素材" count={creatives.length}>
            {creatives.slice(0, CREATIVE_ROWS).map((creative, index) => {
              const id = creative.id ?? '';
              return (
                <ListRow
                  key={id || index}
                  layout="grid grid-cols-[minmax(10rem,1fr)_minmax(12rem,2fr)_auto_auto] gap-3 text-sm"
                  data-creative={id}
                >
                  <div className="min-w-0">
                    <IdCell id={id} label="素材 ID" />
                    <div className="text-xs text-default-500">
                      <WordText word={creative.type} />
                    </div>
                  </div>
                  <span
                    translate="no"
                    className="truncate text-xs text-default-600"
                    title={creative.material_ref}
                  >
                    {formatValue(creative.material_ref)}
                  </span>
                  <span data-review-status={creative.audit_status ?? ''}>
                    <StatusChip status={creative.audit_status} />
                  </span>
                  <ActionButtons
                    actions={[
                      {
                        label: '提交审核',
                        disabled: !canSubmitReview(creative.audit_status) || write.busy || id === '',
                        onPress: () => void submitReview(id, reload),
                      },
                    ]}
                  />
                </ListRow>
              );
            })}
          </ListCard>
          <PageWriteStatus write={write} />
          <ForAdvertiserDialog
            {...creating.dialog}
            title="素材信息"
            fields={CREATIVE_FIELDS}
            write={write}
            submitLabel="创建素材"
            view={view}
            advertisers={advertisers}
            name="creative-advertiser"
            check={check}
            onSend={(body) =>
              write
                .run('正在保存', () => api.createCreative(body), reload, '创建素材失败')
                .then(creating.settle)
            }
          />
        </div>
      )}
    />
  );
}

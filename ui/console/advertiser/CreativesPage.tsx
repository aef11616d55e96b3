// Creatives: creating them and submitting them for review.
import {
  Button,
  Card,
  CardBody,
  Divider,
  Input,
  Link,
  Modal,
  ModalBody,
  ModalContent,
  ModalHeader,
} from '@heroui/react';
import { useCallback, useState } from 'react';
import { DataPanel, EmptyCard, PageFocus, PageFrame, formatValue } from '../../app/blocks';
import type { Creative } from '../api/types';
import { PaintMark } from '../finance/PaintMark';
import { DomTranslator } from '../../app/i18n/DomTranslator';
import type { ConsolePageProps } from '../pageContract';
import { PageWriteStatus, StatusChip, reportValidation, usePageWrite } from '../shared';
import { CREATIVE_ROWS, answerId, canSubmitReview, creativeForm } from './advertiserModel';
import { AdvertiserField, loadAdvertisers } from './AdvertiserChoice';

export default function CreativesPage({ view, api }: ConsolePageProps) {
  const write = usePageWrite();
  const [open, setOpen] = useState(false);
  const [type, setType] = useState('image');
  const [materialRef, setMaterialRef] = useState('');
  const [creativeId, setCreativeId] = useState('');
  const [advertiserId, setAdvertiserId] = useState('');

  const load = useCallback(async () => {
    const [creatives, advertisers] = await Promise.all([
      api.listCreatives({ limit: 40 }),
      loadAdvertisers(api, view),
    ]);
    performance.mark('orvane:creatives-data');
    return { creatives: Array.isArray(creatives) ? creatives : ([] as Creative[]), advertisers };
  }, [api, view]);

  const create = (reload: () => void) => {
    const form = creativeForm(type, materialRef, view, advertiserId);
    if (!reportValidation(form.errors, write.setError, '素材信息不完整') || !form.body) return;
    const body = form.body;
    void write.run(
      '正在保存',
      async () => {
        const id = answerId(await api.createCreative(body));
        if (id !== undefined) setCreativeId(id);
        setMaterialRef('');
        setOpen(false);
      },
      reload,
      '创建素材失败',
    );
  };

  const submit = async (id: string, reload: () => void) => {
    if (id.trim() === '') {
      write.setError('请先填写素材 ID');
      return;
    }
    const ok = await write.run(
      '正在提交审核',
      async () => {
        await api.submitCreativeReview(id.trim());
        setOpen(false);
      },
      undefined,
      '提交素材审核失败',
    );
    if (ok) {
      write.setStatus('已提交审核');
      reload();
    }
  };

  return (
    <PageFrame title="素材" eyebrow={view}>
      <DataPanel
        title="素材库"
        summary="提交和查看广告素材审核状态。"
        prelude={<PageFocus kind="creatives" />}
        load={load}
        render={({ creatives, advertisers }, reload) => (
          <div className="flex flex-col gap-3">
            <div className="flex items-center gap-2">
              <span className="text-sm font-semibold">素材操作</span>
              <Button size="sm" color="primary" onPress={() => setOpen(true)}>
                打开素材表单
              </Button>
            </div>
            <Card shadow="none" className="border border-divider">
              <CardBody className="flex flex-col gap-2">
                {creatives.length === 0 ? (
                  <EmptyCard label="暂无素材" />
                ) : (
                  <ul className="flex flex-col divide-y divide-divider">
                    {creatives.slice(0, CREATIVE_ROWS).map((creative, index) => {
                      const id = creative.id ?? '';
                      const submittable = canSubmitReview(creative.audit_status);
                      return (
                        <li
                          key={id || index}
                          data-creative={id}
                          className="grid grid-cols-[minmax(10rem,1fr)_minmax(12rem,2fr)_auto_auto] items-center gap-3 py-2 text-sm"
                        >
                          <div className="min-w-0">
                            <Link
                              as="button"
                              size="sm"
                              translate="no"
                              onPress={() => {
                                setCreativeId(id);
                                setOpen(true);
                              }}
                            >
                              {formatValue(creative.id)}
                            </Link>
                            <div translate="no" className="text-xs text-default-500">
                              {formatValue(creative.type)}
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
                          <Button
                            size="sm"
                            variant="flat"
                            isDisabled={!submittable || write.busy}
                            onPress={() => {
                              setCreativeId(id);
                              void submit(id, reload);
                            }}
                          >
                            提交审核
                          </Button>
                        </li>
                      );
                    })}
                  </ul>
                )}
                <PageWriteStatus status={write.status} error={write.error} />
              </CardBody>
            </Card>
            <Modal isOpen={open} onOpenChange={setOpen} placement="center">
              <ModalContent>
                <DomTranslator>
                  <ModalHeader>素材信息</ModalHeader>
                  <ModalBody className="flex flex-col gap-3 pb-5">
                    <AdvertiserField
                      view={view}
                      name="creative-advertiser"
                      advertisers={advertisers}
                      value={advertiserId}
                      onChange={setAdvertiserId}
                    />
                    <Input label="素材类型" name="creative-type" value={type} onValueChange={setType} />
                    <Input
                      label="素材地址或编号"
                      name="creative-ref"
                      value={materialRef}
                      onValueChange={setMaterialRef}
                    />
                    <Button color="primary" isDisabled={write.busy} onPress={() => create(reload)}>
                      创建素材
                    </Button>
                    <Divider />
                    <Input
                      label="素材 ID"
                      name="creative-id"
                      value={creativeId}
                      onValueChange={setCreativeId}
                    />
                    <Button
                      variant="flat"
                      isDisabled={write.busy}
                      onPress={() => void submit(creativeId, reload)}
                    >
                      提交审核
                    </Button>
                    <PageWriteStatus status="" error={write.error} />
                  </ModalBody>
                </DomTranslator>
              </ModalContent>
            </Modal>
            <PaintMark name="orvane:creatives-drawn" />
          </div>
        )}
      />
    </PageFrame>
  );
}

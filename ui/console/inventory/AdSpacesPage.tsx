// Ad spaces: the placements inside media apps, with format, region and status.
import { Button, Chip, Input } from '@heroui/react';
import { useCallback, useState } from 'react';
import { DataPanel, EmptyCard, PageFocus, PageFrame } from '../../app/blocks';
import { listOf } from '../api/normalize';
import type { AdSpace, MediaApp } from '../api/types';
import type { ConsolePageProps } from '../pageContract';
import { PageWriteStatus, StatusChip, reportValidation, usePageWrite } from '../shared';
import { DrawnMark, markData } from '../supply/DrawnMark';
import { ChoiceField } from '../supply/FormControls';
import { AccessBox } from './AccessBox';
import { NamedId } from './NamedId';
import {
  AD_FORMAT_OPTIONS,
  AREA_OPTIONS,
  NO_SPACE_FILTER,
  SPACE_STATUS_OPTIONS,
  adSpaceBody,
  adSpaceErrors,
  defaultAppNote,
  filterSpaces,
  type SpaceFilter,
} from './adSpacesModel';
import { areaLabel, canCreateInventory, inventoryStatusLabel, textOf } from './inventoryModel';
import { inventoryWrite } from './inventoryWrite';

interface AdSpacesData {
  spaces: AdSpace[];
  apps: MediaApp[];
}

function SpaceTable({ spaces }: { spaces: readonly AdSpace[] }) {
  if (spaces.length === 0) return <EmptyCard label="暂无广告位" />;
  return (
    <div className="overflow-x-auto rounded-xl border border-divider">
      <table aria-label="广告管理" className="w-full min-w-[640px] text-left text-sm">
        <thead className="text-xs text-default-500">
          <tr>
            <th className="px-3 py-2 font-medium">广告位</th>
            <th className="px-3 py-2 font-medium">样式</th>
            <th className="px-3 py-2 font-medium">地域</th>
            <th className="px-3 py-2 font-medium">状态</th>
          </tr>
        </thead>
        <tbody>
          {spaces.map((space, index) => (
            <tr key={textOf(space.id) || index} className="border-t border-divider" data-space={space.id}>
              <td className="px-3 py-2">
                <NamedId name={space.name} id={space.id} label="广告位 ID" />
              </td>
              <td className="px-3 py-2">
                <StatusChip status={space.adFormat} />
              </td>
              <td className="px-3 py-2">{areaLabel(space.area)}</td>
              <td className="px-3 py-2">
                <div className="flex flex-wrap gap-1">
                  <Chip size="sm" variant="flat" color={space.enabled === true ? 'success' : 'default'}>
                    {space.enabled === true ? '已启用' : '已停用'}
                  </Chip>
                  <Chip size="sm" variant="flat">
                    {inventoryStatusLabel(space.status)}
                  </Chip>
                </div>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

export default function AdSpacesPage({ view, api, scopes }: ConsolePageProps) {
  const canCreate = canCreateInventory(scopes);
  const write = usePageWrite();
  const [name, setName] = useState('');
  const [filter, setFilter] = useState<SpaceFilter>(NO_SPACE_FILTER);

  const load = useCallback(async (): Promise<AdSpacesData> => {
    const spaces = listOf<AdSpace>(await api.listAdSpaces({ limit: 50 }));
    const apps = listOf<MediaApp>(await api.listMediaApps({ limit: 50 }));
    return markData('ad-spaces', { spaces, apps });
  }, [api]);

  const save = (apps: readonly MediaApp[], reload: () => void) => {
    if (!reportValidation(adSpaceErrors(apps, name), write.setError, '广告位信息不完整')) return;
    void inventoryWrite(
      write,
      { statusText: '正在保存广告位', doneText: '广告位已保存', fallback: '保存广告位失败' },
      () => api.createAdSpace(adSpaceBody(apps, name)),
      () => {
        setName('');
        reload();
      },
    );
  };

  const setChoice = (key: keyof SpaceFilter) => (value: string) =>
    setFilter((previous) => ({ ...previous, [key]: value }));

  return (
    <PageFrame title="广告管理" eyebrow={view}>
      <DataPanel
        title="广告位管理"
        summary="管理广告样式、地域、国家定向和频次控制。"
        prelude={
          <>
            <PageFocus kind="adUnits" />
            <AccessBox
              title="广告位接入"
              line="新增广告位后进入收益排序和 SDK 事件统计。"
              canCreate={canCreate}
              createLabel="新增广告位"
              readOnlyNote="当前账号仅可查看广告位。"
            />
          </>
        }
        load={load}
        render={(data, reload) => (
          <div className="flex flex-col gap-3">
            {canCreate ? (
              <div className="flex flex-wrap items-end gap-2" data-testid="create-space">
                <Input
                  name="spaceName"
                  label="新广告位名称"
                  labelPlacement="outside"
                  placeholder=" "
                  className="max-w-xs"
                  value={name}
                  onValueChange={setName}
                />
                <span className="pb-2 text-xs text-default-500">{defaultAppNote(data.apps)}</span>
                <Button color="primary" onPress={() => save(data.apps, reload)} isDisabled={write.busy}>
                  保存广告位
                </Button>
              </div>
            ) : (
              <div className="text-xs text-default-500">当前账号没有广告位创建权限，创建入口已隐藏。</div>
            )}
            <div className="grid grid-cols-1 gap-2 md:grid-cols-4" data-testid="space-filters">
              <Input
                name="filterName"
                label="广告位名称"
                labelPlacement="outside"
                placeholder=" "
                value={filter.name}
                onValueChange={setChoice('name')}
              />
              <ChoiceField
                label="广告样式"
                name="filterFormat"
                value={filter.adFormat}
                options={AD_FORMAT_OPTIONS}
                placeholder="全部"
                onChange={setChoice('adFormat')}
              />
              <ChoiceField
                label="地域"
                name="filterArea"
                value={filter.area}
                options={AREA_OPTIONS}
                placeholder="全部"
                onChange={setChoice('area')}
              />
              <ChoiceField
                label="状态"
                name="filterStatus"
                value={filter.status}
                options={SPACE_STATUS_OPTIONS}
                placeholder="全部"
                onChange={setChoice('status')}
              />
            </div>
            <SpaceTable spaces={filterSpaces(data.spaces, filter)} />
            <PageWriteStatus status={write.status} error={write.error} />
            <DrawnMark name="ad-spaces" />
          </div>
        )}
      />
    </PageFrame>
  );
}

// Ad spaces: the placements inside media apps, with format, region and status.
import { useCallback, useState } from 'react';
import { listOf } from '../api/normalize';
import type { AdSpace, MediaApp } from '../api/types';
import type { ConsolePageProps } from '../pageContract';
import {
  DataTable,
  PageWriteStatus,
  PanelPage,
  StatusChip,
  WordText,
  reportValidation,
  usePageWrite,
  type TableColumn,
} from '../shared';
import { AccessBox } from './AccessBox';
import { CreateRow } from './CreateRow';
import { NamedId } from './NamedId';
import { FilterRow } from './FilterRow';
import {
  NO_SPACE_FILTER,
  SPACE_CHOICES,
  adSpaceBody,
  adSpaceErrors,
  defaultAppNote,
  filterSpaces,
  type SpaceFilter,
} from './adSpacesModel';
import { AREA_LABELS, INVENTORY_STATUS_LABELS, canCreateInventory, textOf } from './inventoryModel';
import { inventoryWrite } from './inventoryWrite';

interface AdSpacesData {
  spaces: AdSpace[];
  apps: MediaApp[];
}

const SPACE_COLUMNS: readonly TableColumn<AdSpace>[] = [
  { title: '广告位', cell: (space) => <NamedId name={space.name} id={space.id} label="广告位 ID" /> },
  { title: '样式', cell: (space) => <StatusChip status={space.adFormat} /> },
  { title: '地域', cell: (space) => <WordText word={space.area} labels={AREA_LABELS} /> },
  {
    title: '状态',
    cell: (space) => (
      <div className="flex flex-wrap gap-1">
        <StatusChip status={space.enabled === true ? 'enabled' : 'disabled'} />
        <StatusChip status={space.status} labels={INVENTORY_STATUS_LABELS} />
      </div>
    ),
  },
];

export default function AdSpacesPage({ view, api, scopes }: ConsolePageProps) {
  const canCreate = canCreateInventory(scopes);
  const write = usePageWrite();
  const [name, setName] = useState('');
  const [filter, setFilter] = useState<SpaceFilter>(NO_SPACE_FILTER);

  const load = useCallback(async (): Promise<AdSpacesData> => {
    const spaces = listOf<AdSpace>(await api.listAdSpaces({ limit: 50 }));
    const apps = listOf<MediaApp>(await api.listMediaApps({ limit: 50 }));
    return { spaces, apps };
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

  return (
    <PanelPage
      page="广告管理"
      view={view}
      focus="adUnits"
      title="广告位管理"
      summary="管理广告样式、地域、国家定向和频次控制。"
      mark="ad-spaces"
      prelude={
        <AccessBox
          title="广告位接入"
          line="新增广告位后进入收益排序和 SDK 事件统计。"
          canCreate={canCreate}
          createLabel="新增广告位"
          readOnlyNote="当前账号仅可查看广告位。"
        />
      }
      load={load}
      render={(data, reload) => (
        <div className="flex flex-col gap-3">
          <CreateRow
            canCreate={canCreate}
            fields={[{ name: 'spaceName', label: '新广告位名称', value: name, onChange: setName }]}
            note={defaultAppNote(data.apps)}
            saveLabel="保存广告位"
            onSave={() => save(data.apps, reload)}
            busy={write.busy}
            hiddenNote="当前账号没有广告位创建权限，创建入口已隐藏。"
            testId="create-space"
          />
          <FilterRow
            nameLabel="广告位名称"
            choices={SPACE_CHOICES}
            filter={filter}
            onChange={setFilter}
            testId="space-filters"
          />
          <DataTable
            label="广告管理"
            columns={SPACE_COLUMNS}
            rows={filterSpaces(data.spaces, filter)}
            rowKey={(space, index) => textOf(space.id) || String(index)}
            rowData={(space) => ({ 'data-space': textOf(space.id) })}
            empty="暂无广告位"
          />
          <PageWriteStatus write={write} />
        </div>
      )}
    />
  );
}

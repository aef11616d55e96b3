// The ad source registry: what every supported ad source offers and what linking one asks for.
import { Chip } from '@heroui/react';
import { useCallback } from 'react';
import { listOf } from '../api/normalize';
import type { NetworkDescriptor } from '../api/types';
import type { ConsolePageProps } from '../pageContract';
import { currencyText, networkRows, registryMetrics, type NetworkRow } from './networksModel';
import { DataTable, PanelPage, StatusChip, type TableColumn } from '../shared';

const COLUMNS: readonly TableColumn<NetworkRow>[] = [
  {
    title: '广告源',
    data: true,
    cell: (row) => (
      <>
        <div className="font-medium">{row.network}</div>
        <div className="text-xs text-default-500">{row.granularity}</div>
      </>
    ),
  },
  { title: '授权方式', cell: (row) => <StatusChip status={row.authType} /> },
  {
    title: '可投放位置',
    cell: (row) => (
      <div className="flex flex-wrap gap-1">
        {row.placementChips.map((placement) => (
          <Chip key={placement} size="sm" variant="bordered">
            {placement}
          </Chip>
        ))}
      </div>
    ),
  },
  {
    title: '所需授权信息',
    cell: (row) => (
      <>
        <div>{row.fieldCount} 项信息</div>
        <div className="text-xs text-default-500">{row.requiredCount} 项必填</div>
      </>
    ),
  },
  { title: '币种', data: true, cell: currencyText },
];

export default function NetworksPage({ view, api }: ConsolePageProps) {
  const load = useCallback(
    async () => networkRows(listOf<NetworkDescriptor>(await api.listNetworks())),
    [api],
  );
  return (
    <PanelPage
      page="广告源库"
      view={view}
      focus="networks"
      title="广告源库"
      summary="查看可接入的广告源、支持能力和接入要求。"
      mark="networks"
      load={load}
      metrics={registryMetrics}
      render={(rows) => (
        <DataTable
          title="广告源接入能力"
          label="广告源库"
          columns={COLUMNS}
          rows={rows}
          rowKey={(row) => row.network}
          rowData={(row) => ({ 'data-network': row.network })}
          empty="暂无广告源"
        />
      )}
    />
  );
}

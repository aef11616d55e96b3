// The ad source registry: what every supported ad source offers and what linking one asks for.
import { Card, CardBody, CardHeader, Chip } from '@heroui/react';
import { useCallback } from 'react';
import { DataPanel, EmptyCard, MetricStrip, PageFocus, PageFrame } from '../../app/blocks';
import { listOf } from '../api/normalize';
import type { NetworkDescriptor } from '../api/types';
import type { ConsolePageProps } from '../pageContract';
import { DrawnMark, markData } from './DrawnMark';
import { currencyText, networkRows, registryMetrics, type NetworkRow } from './networksModel';
import { StatusChip } from '../shared';

function RegistryTable({ rows }: { rows: readonly NetworkRow[] }) {
  return (
    <Card shadow="none" className="border border-divider">
      <CardHeader className="text-sm font-semibold">广告源接入能力</CardHeader>
      <CardBody className="overflow-x-auto pt-0">
        <table aria-label="广告源库" className="w-full min-w-[640px] text-left text-sm">
          <thead className="text-xs text-default-500">
            <tr>
              <th className="py-2 font-medium">广告源</th>
              <th className="py-2 font-medium">授权方式</th>
              <th className="py-2 font-medium">可投放位置</th>
              <th className="py-2 font-medium">所需授权信息</th>
              <th className="py-2 font-medium">币种</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => (
              <tr key={row.network} className="border-t border-divider align-top" data-network={row.network}>
                <td className="py-2">
                  <div className="font-medium" translate="no">
                    {row.network}
                  </div>
                  <div className="text-xs text-default-500" translate="no">
                    {row.granularity}
                  </div>
                </td>
                <td className="py-2">
                  <StatusChip status={row.authType} />
                </td>
                <td className="py-2">
                  <div className="flex flex-wrap gap-1">
                    {row.placementChips.map((placement) => (
                      <Chip key={placement} size="sm" variant="bordered">
                        {placement}
                      </Chip>
                    ))}
                  </div>
                </td>
                <td className="py-2">
                  <div>{row.fieldCount} 项信息</div>
                  <div className="text-xs text-default-500">{row.requiredCount} 项必填</div>
                </td>
                <td className="py-2" translate="no">
                  {currencyText(row)}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </CardBody>
    </Card>
  );
}

export default function NetworksPage({ view, api }: ConsolePageProps) {
  const load = useCallback(
    async () => markData('networks', networkRows(listOf<NetworkDescriptor>(await api.listNetworks()))),
    [api],
  );
  return (
    <PageFrame title="广告源库" eyebrow={view}>
      <DataPanel
        title="广告源库"
        summary="查看可接入的广告源、支持能力和接入要求。"
        prelude={<PageFocus kind="networks" />}
        load={load}
        render={(rows) => (
          <div className="flex flex-col gap-3">
            <MetricStrip items={registryMetrics(rows)} />
            {rows.length === 0 ? <EmptyCard label="暂无广告源" /> : <RegistryTable rows={rows} />}
            <DrawnMark name="networks" />
          </div>
        )}
      />
    </PageFrame>
  );
}

import { Button } from '@heroui/react';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { ThemeSwitch } from '../../shell/theme/ThemeSwitch';
import { useTheme } from '../../shell/theme/ThemeProvider';
import { PageWriteStatus } from '../../console/shared/PageWriteStatus';
import { StatusChip } from '../../console/shared/ValueCells';
import { MonetizationApiError } from '../api/monetizationCore';
import { BarChart } from '../blocks/BarChart';
import { Callout } from '../blocks/Callout';
import { ControlStrip, PageFocus } from '../blocks/ControlStrip';
import { DataPanel } from '../blocks/DataPanel';
import { EmptyCard } from '../blocks/EmptyCard';
import { cellText, columnLabel, formatDateTime } from '../blocks/formatters';
import { MetricStrip } from '../blocks/MetricStrip';
import { PageFrame } from '../blocks/PageFrame';
import type { Tone } from '../blocks/tone';
import { DomTranslator } from '../i18n/DomTranslator';
import { otherLanguage } from '../i18n/language';

const TONES: Tone[] = ['good', 'neutral', 'warning', 'danger'];
const STATUSES = [
  'requested',
  'approved',
  'paid',
  'rejected',
  'cancelled',
  'active',
  'revoked',
  'expired',
  'pending',
  'failed',
  'success',
  'enabled',
  'disabled',
  'draft',
  'paused',
  'changes_requested',
  'unknown',
];
const COLUMNS = [
  'date',
  'network',
  'quantity_request',
  'quantity_fill',
  'gross_revenue',
  'fee_received',
  'cpm',
  'gross_revenue_prev',
];
const ROWS: Record<string, unknown>[] = [
  {
    date: '2026-12-01',
    network: 'pangle',
    quantity_request: 182340,
    quantity_fill: 150221,
    gross_revenue: '1834.5',
    fee_received: 1467.6,
    cpm: 12.21,
    gross_revenue_prev: '1702.11',
  },
  {
    date: '2026-12-02',
    network: 'admob',
    quantity_request: 90210,
    quantity_fill: 61002,
    gross_revenue: '612.3',
    fee_received: 489.84,
    cpm: 10.04,
    gross_revenue_prev: null,
  },
];
const never = () => new Promise<never>(() => undefined);

/** Every block in every tone, for looking at them in both languages and themes (development only). */
export default function BlocksPreview() {
  const { i18n } = useTranslation();
  const { resolved } = useTheme();
  const chartSeries = useMemo(
    () => [
      {
        name: 'Gross revenue',
        values: [1834, 612, 1290, 980, 1502],
        color: resolved === 'dark' ? '#D8C18B' : '#75602F',
      },
      {
        name: 'Net revenue',
        values: [1467, 489, 1032, 784, 1201],
        color: resolved === 'dark' ? '#748391' : '#BAC5CE',
      },
    ],
    [resolved],
  );

  return (
    <div className="min-h-screen bg-background p-6 text-foreground">
      <div className="mb-4 flex items-center gap-3">
        <span className="text-xs text-default-500">
          Blocks · {i18n.language} · {resolved}
        </span>
        <Button
          size="sm"
          variant="flat"
          onPress={() => void i18n.changeLanguage(otherLanguage(i18n.language))}
        >
          {i18n.language === 'zh-CN' ? 'English' : '中文'}
        </Button>
        <ThemeSwitch />
      </div>
      <DomTranslator>
        <PageFrame title="Revenue report" eyebrow="platform">
          <MetricStrip
            items={[
              { label: 'Gross revenue', value: '12,840.20', hint: 'all supply', tone: 'good' },
              { label: 'Fill rate', value: '82.4%', hint: 'fills / requests', tone: 'neutral' },
              { label: 'Net payable', value: '9,310.00', hint: 'payee share', tone: 'warning' },
              { label: 'Open exceptions', value: '3', hint: 'needs review', tone: 'danger' },
              { label: 'Avg eCPM', value: '11.62' },
            ]}
          />
          <div className="grid grid-cols-1 gap-3 md:grid-cols-2 xl:grid-cols-4">
            {TONES.map((tone) => (
              <Callout
                key={tone}
                tone={tone}
                title="Protect delivery"
                description="Recharge before prepaid balance blocks spend."
              />
            ))}
          </div>
          <ControlStrip
            title="Operational controls"
            items={TONES.map((tone, i) => ({
              title: ['Credential check', 'Account mapping', 'Revenue fetch', 'Variance review'][i]!,
              status: ['ready', 'queued', 'pending', 'blocking'][i]!,
              tone,
              description: i === 1 ? undefined : 'Open placements below target.',
            }))}
          />
          <DataPanel
            title="Revenue report"
            summary="date / network"
            prelude={<PageFocus kind="report" />}
            load={async () => ROWS}
            render={(rows) => (
              <div className="overflow-x-auto">
                <table data-slot="table" className="w-full text-left text-xs">
                  <thead className="text-default-500">
                    <tr>
                      {COLUMNS.map((key) => (
                        <th key={key} className="px-2 py-1.5 font-medium">
                          {columnLabel(key)}
                        </th>
                      ))}
                    </tr>
                  </thead>
                  <tbody>
                    {rows.map((row, i) => (
                      <tr key={i} className="border-t border-divider">
                        {COLUMNS.map((key) => (
                          <td key={key} className="px-2 py-1.5 tabular-nums">
                            {cellText(row[key], key)}
                          </td>
                        ))}
                      </tr>
                    ))}
                  </tbody>
                </table>
              </div>
            )}
          />
          <div className="grid grid-cols-1 gap-4 lg:grid-cols-3">
            <DataPanel title="Alert rules" load={never} render={() => null} />
            <DataPanel
              title="Settlements"
              load={() =>
                Promise.reject(
                  new MonetizationApiError('Monetization API request failed with HTTP 503', 503, null),
                )
              }
              render={() => null}
            />
            <DataPanel title="Creatives" load={async () => null} render={() => null} />
          </div>
          <DataPanel
            title="Network mix"
            frame={false}
            load={async () => ['Mon', 'Tue', 'Wed', 'Thu', 'Fri']}
            render={(days) => (
              <BarChart
                categories={days}
                series={chartSeries}
                textColor={resolved === 'dark' ? '#A3AFBA' : '#5E6C79'}
              />
            )}
          />
          <div className="flex flex-wrap gap-2">
            {STATUSES.map((status) => (
              <StatusChip key={status} status={status} />
            ))}
          </div>
          <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
            <div className="flex flex-col gap-2">
              <PageWriteStatus status="Save rule" error="" />
              <PageWriteStatus status="" error="Monetization API request failed with HTTP 422" />
              <span className="text-xs text-default-500">{formatDateTime('2026-12-12T06:30:00Z')}</span>
            </div>
            <EmptyCard label="No saved views yet" />
          </div>
          <PageFocus kind="aiCopilot" />
        </PageFrame>
      </DomTranslator>
    </div>
  );
}

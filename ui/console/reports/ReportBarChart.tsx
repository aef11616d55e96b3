// The report's bar chart: the first metric per row, coloured from the product palette.
import { BarChart as EBarChart } from 'echarts/charts';
import { GridComponent, TooltipComponent } from 'echarts/components';
import * as echarts from 'echarts/core';
import { CanvasRenderer } from 'echarts/renderers';
import { useEffect, useRef, useState } from 'react';
import { PRODUCT_PALETTES } from '../../shell/theme';
import type { ChartData } from './reportModel';

// Only the bar chart and what it needs, keeping the chart's chunk small.
echarts.use([EBarChart, GridComponent, TooltipComponent, CanvasRenderer]);

const PALETTE = PRODUCT_PALETTES.monetization;

export function chartColors(dark: boolean): { bar: string; text: string; line: string } {
  return dark
    ? { bar: PALETTE.bright, text: '#A1A1AA', line: '#3F3F46' }
    : { bar: PALETTE.identity, text: '#71717A', line: '#E4E4E7' };
}

function isDark(): boolean {
  return document.documentElement.classList.contains('dark');
}

/** Follows the theme class on the root element, so a theme switch recolours the chart. */
function useDarkTheme(): boolean {
  const [dark, setDark] = useState(isDark);
  useEffect(() => {
    const observer = new MutationObserver(() => setDark(isDark()));
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ['class'] });
    return () => observer.disconnect();
  }, []);
  return dark;
}

export function ReportBarChart({ data }: { data: ChartData }) {
  const ref = useRef<HTMLDivElement>(null);
  const dark = useDarkTheme();

  useEffect(() => {
    const element = ref.current;
    if (!element) return undefined;
    const colors = chartColors(dark);
    const chart = echarts.init(element, undefined, { renderer: 'canvas' });
    chart.setOption({
      animation: false,
      grid: { top: 20, left: 48, right: 24, bottom: 34 },
      tooltip: { trigger: 'axis' },
      xAxis: {
        type: 'category',
        data: data.categories,
        axisLabel: { color: colors.text },
        axisLine: { lineStyle: { color: colors.line } },
      },
      yAxis: {
        type: 'value',
        axisLabel: { color: colors.text },
        splitLine: { lineStyle: { color: colors.line } },
      },
      series: [{ type: 'bar', name: data.seriesName, data: data.values, itemStyle: { color: colors.bar } }],
    });
    const resize = () => chart.resize();
    window.addEventListener('resize', resize);
    return () => {
      window.removeEventListener('resize', resize);
      chart.dispose();
    };
  }, [data, dark]);

  return (
    <div
      ref={ref}
      data-report-chart=""
      style={{ height: 260, width: '100%' }}
      role="img"
      aria-label={data.seriesName}
    />
  );
}

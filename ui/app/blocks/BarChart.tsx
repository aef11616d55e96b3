import { BarChart as EBarChart } from 'echarts/charts';
import { GridComponent, TooltipComponent } from 'echarts/components';
import * as echarts from 'echarts/core';
import { CanvasRenderer } from 'echarts/renderers';
import { useEffect, useRef } from 'react';

// Only the bar chart and what it needs are registered, keeping the chart chunk small.
echarts.use([EBarChart, GridComponent, TooltipComponent, CanvasRenderer]);

export interface BarSeries {
  name: string;
  values: readonly number[];
  color?: string;
}

export interface BarChartProps {
  categories: readonly string[];
  series: readonly BarSeries[];
  height?: number;
  /** Axis and label colour; pass the theme's muted text colour. */
  textColor?: string;
}

export function BarChart({ categories, series, height = 220, textColor = '#7B8996' }: BarChartProps) {
  const ref = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const element = ref.current;
    if (!element) return undefined;
    const chart = echarts.init(element, undefined, { renderer: 'canvas' });
    chart.setOption({
      animation: false,
      grid: { left: 40, right: 12, top: 16, bottom: 28 },
      tooltip: { trigger: 'axis' },
      xAxis: { type: 'category', data: [...categories], axisLabel: { color: textColor } },
      yAxis: { type: 'value', axisLabel: { color: textColor }, splitLine: { lineStyle: { opacity: 0.2 } } },
      series: series.map((s) => ({
        type: 'bar',
        name: s.name,
        data: [...s.values],
        itemStyle: s.color ? { color: s.color } : undefined,
      })),
    });
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(() => chart.resize()) : null;
    observer?.observe(element);
    return () => {
      observer?.disconnect();
      chart.dispose();
    };
  }, [categories, series, textColor]);

  return (
    <div
      ref={ref}
      style={{ height, width: '100%' }}
      role="img"
      aria-label={series.map((s) => s.name).join(' / ')}
    />
  );
}

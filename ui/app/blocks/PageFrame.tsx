import type { ReactNode } from 'react';
import { Rule, Tag } from './StaticParts';

const EYEBROW_LABELS: Readonly<Record<string, string>> = {
  platform: '平台视角',
  agent: '代理视角',
  advertiser: '投放视角',
  merchant: '商户视角',
};

export function eyebrowLabel(eyebrow: string): string {
  return EYEBROW_LABELS[eyebrow] ?? eyebrow;
}

export interface PageFrameProps {
  title: string;
  eyebrow: string;
  children?: ReactNode;
}

export function PageFrame({ title, eyebrow, children }: PageFrameProps) {
  return (
    <section
      data-product-frame="page-shell"
      aria-label={`${eyebrow} ${title}`}
      className="flex flex-col gap-4"
    >
      <div
        data-page-visual="page-command-strip"
        className="flex flex-wrap items-center gap-3 rounded-xl border border-divider bg-content1 px-4 py-2.5"
      >
        <Tag color="primary">{eyebrowLabel(eyebrow)}</Tag>
        <h1 className="text-base font-semibold text-foreground">{title}</h1>
        <Rule orientation="vertical" className="h-4" />
        <span className="text-xs text-default-500">优先处理异常</span>
        <Rule orientation="vertical" className="h-4" />
        <span className="text-xs text-default-500">记录可导出</span>
      </div>
      {children}
    </section>
  );
}

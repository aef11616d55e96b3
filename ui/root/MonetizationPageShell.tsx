// Every console page sits in this shell: title, role chip, the global strip and the page card.
import { Spinner } from '@heroui/react';
import {
  createElement,
  Suspense,
  useMemo,
  type ComponentType,
  type ReactNode,
} from 'react';
import type { ConsolePageProps, MonetizationApi } from '../console/pageContract';
import { CONSOLE_PAGES, type ConsolePageRow } from '../console/pages';
import { roleViewOf, type RoleView } from '../app/access/access';
import { resolveRoleRoute } from '../app/access/navigation';
import { createMonetizationApi } from '../console/api/monetizationApi';
import { DomTranslator } from '../app/i18n/DomTranslator';
import NotBuiltPage from './NotBuiltPage';
import { preloadable } from './preloadable';

const ROLE_CHIP: Record<RoleView, { label: string; scope: string; color: string }> = {
  platform: { label: '平台视角', scope: '平台可查看全部变现数据', color: 'primary' },
  agent: { label: '代理视角', scope: '只看当前代理和下游伙伴', color: 'secondary' },
  advertiser: { label: '投放视角', scope: '只看投放和预算', color: 'warning' },
  merchant: { label: '商户视角', scope: '只看本商户收益', color: 'success' },
};

function Chip({ color, children }: { color: string; children: ReactNode }) {
  return (
    <span
      className="inline-flex items-center whitespace-nowrap rounded-full px-2 py-0.5 text-xs font-medium"
      style={{ background: `var(--color-${color}-100)`, color: `var(--color-${color}-700)` }}
    >
      {children}
    </span>
  );
}

function Divider() {
  return <span aria-hidden className="h-3.5 w-px bg-divider" />;
}

export type LazyConsolePage = ComponentType<ConsolePageProps>;

/**
 * One code-split component per built page, keyed by path; each page loads as its own chunk, and renders
 * at once when that chunk was prefetched (root/preloadable.tsx).
 */
export function lazyPagesOf(rows: readonly ConsolePageRow[]): ReadonlyMap<string, LazyConsolePage> {
  const pages = new Map<string, LazyConsolePage>();
  for (const row of rows) if (row.load) pages.set(row.path, preloadable(row.load));
  return pages;
}

/** Built pages; every other route shows that it is not built yet. */
export const PAGES: ReadonlyMap<string, LazyConsolePage> = lazyPagesOf(CONSOLE_PAGES);

function PageLoading() {
  return (
    <div className="flex h-28 items-center justify-center" data-testid="page-loading">
      <Spinner size="sm" aria-label="加载中" />
    </div>
  );
}

export interface MonetizationPageShellProps {
  scopes: readonly string[];
  payeeRole?: string | null;
  apiBase: string;
  getAccessToken: () => string | null;
  activePath: string;
  className?: string;
  api?: MonetizationApi;
  fetchImpl?: typeof fetch;
  /** The built pages by path (tests give their own). */
  pages?: ReadonlyMap<string, ComponentType<ConsolePageProps>>;
}

export function MonetizationPageShell({
  scopes,
  payeeRole,
  apiBase,
  getAccessToken,
  activePath,
  className,
  api: givenApi,
  fetchImpl,
  pages = PAGES,
}: MonetizationPageShellProps) {
  const view = roleViewOf(scopes, payeeRole);
  const route = resolveRoleRoute(view, activePath);
  const Page = pages.get(route.path);
  const made = useMemo(
    () => createMonetizationApi({ apiBase, getAccessToken, ...(fetchImpl ? { fetch: fetchImpl } : {}) }),
    [apiBase, fetchImpl, getAccessToken],
  );
  const api = givenApi ?? made;
  const chip = ROLE_CHIP[view];
  const advertiser = view === 'advertiser';

  return (
    <DomTranslator>
      <section
        data-testid="monetization-page-shell"
        data-role-view={view}
        data-page-path={route.path}
        className={`flex flex-col gap-4 ${className ?? ''}`}
      >
        <div className="flex items-center justify-between gap-4">
          <h1 className="text-xl font-semibold text-foreground">{route.label}</h1>
          <span data-testid="role-chip">
            <Chip color={chip.color}>{chip.label}</Chip>
          </span>
        </div>
        <div
          data-monetization-global="alert-banner"
          className="flex flex-wrap items-center gap-2 rounded-xl border px-3 py-2 text-sm"
          style={{
            background: 'var(--color-warning-50)',
            borderColor: 'var(--color-warning-200)',
            color: 'var(--color-warning-700)',
          }}
        >
          <Chip color="warning">{advertiser ? '预充值余额' : '本期结算'}</Chip>
          <span>本期还有待确认事项</span>
          <Chip color="warning">{advertiser ? '素材待审核' : '授权连接'}</Chip>
          <span>2 项需要处理</span>
          <span className="ml-auto text-xs">12 分钟前更新</span>
        </div>
        <div
          data-monetization-global="context-bar"
          className="flex flex-wrap items-center gap-3 rounded-xl border border-divider bg-content1 px-3 py-2 text-xs text-default-600"
        >
          <Chip color={chip.color}>{chip.scope}</Chip>
          <Divider />
          <span>{route.label}</span>
          <Divider />
          <span>USD</span>
          <Divider />
          <span>{advertiser ? '按消耗统计' : '按预估收益统计'}</span>
          <Divider />
          <span>数据已更新</span>
        </div>
        <div className="rounded-2xl border border-divider bg-content1 p-4">
          {Page ? (
            <Suspense fallback={<PageLoading />}>
              {/* Page components are made once per registry row (PAGES), never during render. */}
              {createElement(Page, { view, apiBase, api, scopes })}
            </Suspense>
          ) : (
            <NotBuiltPage label={route.label} />
          )}
        </div>
      </section>
    </DomTranslator>
  );
}

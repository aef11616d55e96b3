import { act, render, screen } from '@testing-library/react';
import i18next from 'i18next';
import { ChartColumn } from 'lucide-react';
import { I18nextProvider, initReactI18next } from 'react-i18next';
import { describe, expect, it, vi } from 'vitest';
import { createMonetizationApi } from '../console/api/monetizationApi';
import type { ConsolePageProps } from '../console/pageContract';
import type { ConsolePageRow } from '../console/pages';
import { lazyPagesOf, MonetizationPageShell } from './MonetizationPageShell';

async function renderShell(ui: React.ReactElement, lng = 'zh-CN') {
  const i18n = i18next.createInstance();
  await i18n.use(initReactI18next).init({ lng, resources: {}, react: { useSuspense: false } });
  const view = render(<I18nextProvider i18n={i18n}>{ui}</I18nextProvider>);
  return {
    rerender: (next: React.ReactElement) =>
      view.rerender(<I18nextProvider i18n={i18n}>{next}</I18nextProvider>),
  };
}

// Prints its props as data, which pages keep out of the screen translation.
function FakeReport({ view, apiBase, scopes }: ConsolePageProps) {
  return <p data-testid="fake-report" translate="no">{`${view} ${apiBase} ${scopes.join(',')}`}</p>;
}

function row(path: string, load?: ConsolePageRow['load']): ConsolePageRow {
  return {
    path,
    labelKey: 'items.x',
    label: path,
    group: 'overview',
    icon: ChartColumn,
    views: ['platform'],
    ...(load ? { load } : {}),
  };
}

// The pages here never call it; a client over a transport that answers null.
const api = createMonetizationApi({
  apiBase: 'http://api.test/api/v1',
  fetch: vi.fn(async () => new Response('')) as unknown as typeof fetch,
});

describe('MonetizationPageShell', () => {
  it('loads a built page lazily, once, and hands it the page props', async () => {
    let resolveModule!: (module: { default: typeof FakeReport }) => void;
    const load = vi.fn(
      () => new Promise<{ default: typeof FakeReport }>((resolve) => (resolveModule = resolve)),
    );
    const pages = lazyPagesOf([row('/report', load), row('/networks')]);
    expect([...pages.keys()]).toEqual(['/report']);

    const shell = (path: string) => (
      <MonetizationPageShell
        scopes={['platform:monetization:read']}
        apiBase="http://api.test/api/v1"
        getAccessToken={() => 'token'}
        activePath={path}
        api={api}
        pages={pages}
      />
    );
    const { rerender } = await renderShell(shell('/report'));
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('报表');
    expect(screen.getByTestId('page-loading')).toBeInTheDocument();

    await act(async () => resolveModule({ default: FakeReport }));
    expect(await screen.findByTestId('fake-report')).toHaveTextContent(
      'platform http://api.test/api/v1 platform:monetization:read',
    );

    rerender(shell('/report'));
    expect(screen.getByTestId('fake-report')).toBeInTheDocument();
    expect(load).toHaveBeenCalledTimes(1);
  });

  // zh-CN screens keep the titles as written; en-US screens show them in English.
  it.each([
    ['a route without a page', 'zh-CN', ['platform:monetization:read'], '/networks', '广告源库'],
    ['a route without a page', 'en-US', ['platform:monetization:read'], '/networks', 'Ad Source Registry'],
    ['a path the role view does not open shows its home', 'zh-CN', ['monetization:revenue:read'], '/networks', '首页'],
    ['a path the role view does not open shows its home', 'en-US', ['monetization:revenue:read'], '/networks', 'Home'],
  ])('%s (%s) shows the not-built placeholder under its title', async (_case, lng, scopes, path, title) => {
    await renderShell(
      <MonetizationPageShell
        scopes={scopes}
        apiBase="http://api.test/api/v1"
        getAccessToken={() => null}
        activePath={path}
        api={api}
        pages={new Map()}
      />,
      lng,
    );
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent(title);
    expect(screen.getByTestId('page-not-built')).toHaveTextContent(title);
  });
});

import { act, render, screen } from '@testing-library/react';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { I18nextProvider, useTranslation } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createI18n, I18N_NAMESPACES } from './i18n';
import { LANGUAGE_STORAGE_KEY, readStoredLanguage } from './language';
import { useLanguageSwitch } from './useLanguageSwitch';

const LOCALES = resolve(import.meta.dirname, '../../assets/locales');
const requested: string[] = [];

// Serves /locales/{lng}/{ns}.json from the files the host embeds.
function serveLocales() {
  vi.stubGlobal(
    'fetch',
    vi.fn(async (input: RequestInfo | URL) => {
      const url = String(input);
      requested.push(url);
      const match = /\/locales\/([^/]+)\/([^/]+)\.json$/.exec(url);
      try {
        return new Response(readFileSync(resolve(LOCALES, match![1]!, `${match![2]}.json`), 'utf8'), {
          status: 200,
        });
      } catch {
        return new Response('not found', { status: 404 });
      }
    }),
  );
}

beforeEach(() => {
  requested.length = 0;
  serveLocales();
});
afterEach(() => vi.unstubAllGlobals());

describe('stored language', () => {
  it.each([
    [null, 'zh-CN'],
    ['en-US', 'en-US'],
    ['en', 'zh-CN'],
    ['EN-US', 'zh-CN'],
    ['zh-CN', 'zh-CN'],
  ])('%j starts the UI in %s', (stored, language) => {
    if (stored !== null) localStorage.setItem(LANGUAGE_STORAGE_KEY, stored);
    expect(readStoredLanguage()).toBe(language);
  });

  it('falls back to zh-CN when storage throws', () => {
    const broken = {
      getItem: () => {
        throw new Error('denied');
      },
    } as unknown as Storage;
    expect(readStoredLanguage(broken)).toBe('zh-CN');
  });
});

function Texts() {
  const { t } = useTranslation('common');
  return (
    <ul>
      <li data-testid="subtitle">{t('app.subtitle')}</li>
      <li data-testid="nav">{t('nav:items.report')}</li>
      <li data-testid="default">{t('noSuchKey', { defaultValue: '浅色' })}</li>
      <li data-testid="bare">{t('noSuchKey')}</li>
    </ul>
  );
}

function Switch({ notify }: { notify: (message: string) => void }) {
  const { label, toggle } = useLanguageSwitch(notify);
  return <button onClick={() => void toggle()}>{label}</button>;
}

/** A fresh i18n instance, once its resources have loaded, rendering `ui`. */
async function renderWithI18n(ui: React.ReactElement) {
  const { instance, ready } = createI18n();
  await ready;
  render(<I18nextProvider i18n={instance}>{ui}</I18nextProvider>);
  return instance;
}

describe('i18n set-up', () => {
  it('loads the exact language from the resource path and shows keys, defaults and bare keys', async () => {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, 'en-US');
    const instance = await renderWithI18n(<Texts />);
    expect(instance.language).toBe('en-US');
    for (const ns of I18N_NAMESPACES) expect(requested).toContain(`/locales/en-US/${ns}.json`);
    // The fallback language may load too, but never a reduced code such as "en".
    expect(requested.filter((url) => !/^\/locales\/(en-US|zh-CN)\//.test(url))).toEqual([]);
    expect(screen.getByTestId('subtitle')).toHaveTextContent('Ads monetization operations');
    expect(screen.getByTestId('nav')).toHaveTextContent('Reports');
    expect(screen.getByTestId('default')).toHaveTextContent('浅色');
    expect(screen.getByTestId('bare')).toHaveTextContent('noSuchKey');
  });

  it('switches both ways with the right labels, toasts and stored value', async () => {
    const notify = vi.fn();
    await renderWithI18n(
      <>
        <Switch notify={notify} />
        <Texts />
      </>,
    );
    expect(screen.getByTestId('subtitle')).toHaveTextContent('广告变现运营平台');
    await act(async () => screen.getByText('Switch to English').click());
    await screen.findByText('切换为中文');
    expect(notify).toHaveBeenLastCalledWith('Switched to English');
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe('en-US');
    expect(screen.getByTestId('subtitle')).toHaveTextContent('Ads monetization operations');

    await act(async () => screen.getByText('切换为中文').click());
    await screen.findByText('Switch to English');
    expect(notify).toHaveBeenLastCalledWith('已切换为中文');
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe('zh-CN');
  });

  it('still starts when a resource file cannot be loaded, showing defaults', async () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => new Response('', { status: 500 })),
    );
    await renderWithI18n(<Texts />);
    expect(screen.getByTestId('default')).toHaveTextContent('浅色');
    expect(screen.getByTestId('subtitle')).toHaveTextContent('app.subtitle');
  });
});

describe('resource files', () => {
  function flatten(value: unknown, prefix = ''): string[] {
    return Object.entries(value as Record<string, unknown>).flatMap(([key, inner]) =>
      typeof inner === 'object' && inner !== null ? flatten(inner, `${prefix}${key}.`) : [`${prefix}${key}`],
    );
  }

  it.each(I18N_NAMESPACES)('%s has the same keys in both languages', (ns) => {
    const read = (lng: string) =>
      JSON.parse(readFileSync(resolve(LOCALES, lng, `${ns}.json`), 'utf8')) as unknown;
    expect(flatten(read('en-US')).sort()).toEqual(flatten(read('zh-CN')).sort());
  });

  it.each([
    // The shell's own texts (theme switch, bell, centre, update badge, avatar dialog, rail) are keys too,
    // with the same Chinese as their built-in defaults.
    ['common', 50],
    ['nav', 44],
    ['auth', 13],
    ['errors', 0],
    ['monetization', 0],
  ])('%s holds %i keys', (ns, count) => {
    const data = JSON.parse(readFileSync(resolve(LOCALES, 'zh-CN', `${ns}.json`), 'utf8')) as unknown;
    expect(flatten(data)).toHaveLength(count);
  });
});

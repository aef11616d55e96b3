import { act, render, screen } from '@testing-library/react';
import i18next from 'i18next';
import { describe, expect, it } from 'vitest';
import { AppRoot } from './AppRoot';

describe('AppRoot', () => {
  it.each([
    ['load', (resolve: () => void) => resolve()],
    ['fail', (_resolve: () => void, reject: (e: Error) => void) => reject(new Error('offline'))],
  ])('shows Loading... until the language resources %s, then the routes', async (_case, settle) => {
    let resolve!: () => void;
    let reject!: (e: Error) => void;
    const ready = new Promise<void>((res, rej) => {
      resolve = res;
      reject = rej;
    });
    ready.catch(() => undefined);
    render(
      <AppRoot i18n={i18next.createInstance()} ready={ready}>
        <p>routes</p>
      </AppRoot>,
    );
    expect(screen.getByText('Loading...')).toBeInTheDocument();
    expect(screen.queryByText('routes')).toBeNull();
    await act(async () => {
      settle(resolve, reject);
      await ready.catch(() => undefined);
    });
    expect(await screen.findByText('routes')).toBeInTheDocument();
  });
});

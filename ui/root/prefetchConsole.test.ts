import { beforeEach, describe, expect, it, vi } from 'vitest';

const loads = vi.hoisted(() => ({ home: vi.fn(), report: vi.fn(), signIn: vi.fn() }));

vi.mock('../console/pages', () => ({
  CONSOLE_PAGES: [
    { path: '/', load: loads.home },
    { path: '/report', load: loads.report },
  ],
}));
vi.mock('./ConsoleGate', () => ({ default: () => null }));
vi.mock('./ConsoleFrame', () => ({ default: () => null }));
vi.mock('./ConsolePage', () => ({ default: () => null }));
vi.mock('./LoginScreen', () => {
  loads.signIn();
  return { default: () => null };
});

import {
  consoleCode,
  prefetchConsole,
  prefetchSignIn,
  resetConsolePrefetchForTests,
} from './prefetchConsole';

describe('prefetchConsole', () => {
  beforeEach(() => {
    resetConsolePrefetchForTests();
    loads.home.mockReset().mockResolvedValue({});
    loads.report.mockReset().mockResolvedValue({});
  });

  it.each([
    ['/report', 'report'],
    ['/', 'home'],
    ['/no-such-page', 'home'],
  ] as const)('for %s loads the %s page once, however often it is asked', (path, page) => {
    prefetchConsole(path);
    prefetchConsole('/report');
    expect(loads[page]).toHaveBeenCalledTimes(1);
    expect(loads[page === 'home' ? 'report' : 'home']).not.toHaveBeenCalled();
  });

  it('swallows a chunk that fails to load (the page reports it where it renders)', async () => {
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    loads.home.mockRejectedValue(new Error('chunk gone'));
    prefetchConsole('/');
    await new Promise((resolve) => setTimeout(resolve, 0));
    process.off('unhandledRejection', unhandled);
    expect(unhandled).not.toHaveBeenCalled();
  });

  it('starts loading the sign-in screen before anything renders it', async () => {
    expect(loads.signIn).not.toHaveBeenCalled();
    prefetchSignIn();
    await vi.waitFor(() => expect(loads.signIn).toHaveBeenCalledTimes(1));
  });

  it("tells when the console's first code is in, a failed chunk included, and starts it if no prefetch did", async () => {
    let arrive!: () => void;
    loads.report.mockReturnValue(new Promise<void>((resolve) => (arrive = resolve)).then(() => ({})));
    loads.home.mockRejectedValue(new Error('chunk gone'));
    const first = consoleCode('/report');
    expect(loads.report).toHaveBeenCalledTimes(1);
    expect(first.loaded).toBe(false);
    arrive();
    await first.settled;
    expect(consoleCode('/report').loaded).toBe(true);

    resetConsolePrefetchForTests();
    const failing = consoleCode('/');
    await failing.settled;
    expect(consoleCode('/').loaded).toBe(true);
  });
});

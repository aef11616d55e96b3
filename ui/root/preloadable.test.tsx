import { act, render, screen } from '@testing-library/react';
import { Suspense, useState } from 'react';
import { describe, expect, it } from 'vitest';
import { preload, preloadable } from './preloadable';

function Counter({ label }: { label: string }) {
  const [n, setN] = useState(0);
  return (
    <button type="button" onClick={() => setN(n + 1)}>
      {label} {n}
    </button>
  );
}

function deferredModule() {
  let resolve!: (module: { default: typeof Counter }) => void;
  const promise = new Promise<{ default: typeof Counter }>((r) => (resolve = r));
  return { load: () => promise, resolve: () => resolve({ default: Counter }) };
}

describe('preloadable parts', () => {
  it('render on the first pass, without the fallback, once their module was preloaded', async () => {
    const { load, resolve } = deferredModule();
    const Part = preloadable(load);
    const loading = preload(load);
    resolve();
    await loading;
    render(
      <Suspense fallback={<p>fallback</p>}>
        <Part label="ready" />
      </Suspense>,
    );
    // Synchronously in the document: a lazy component would show the fallback here.
    expect(screen.getByRole('button')).toHaveTextContent('ready 0');
    expect(screen.queryByText('fallback')).toBeNull();
  });

  it('show the fallback while loading, then keep their state through later renders', async () => {
    const { load, resolve } = deferredModule();
    const Part = preloadable(load);
    const view = render(
      <Suspense fallback={<p>fallback</p>}>
        <Part label="late" />
      </Suspense>,
    );
    expect(screen.getByText('fallback')).toBeInTheDocument();
    await act(async () => resolve());
    const button = await screen.findByRole('button');
    act(() => button.click());
    expect(button).toHaveTextContent('late 1');
    // A render after the module is in must not swap the element type (which would remount the part).
    view.rerender(
      <Suspense fallback={<p>fallback</p>}>
        <Part label="again" />
      </Suspense>,
    );
    expect(screen.getByRole('button')).toHaveTextContent('again 1');
  });

  it('load once however often they are asked, and answer a failure to every caller', async () => {
    let calls = 0;
    const load = () => {
      calls += 1;
      return Promise.reject(new Error('chunk gone'));
    };
    await expect(preload(load)).rejects.toThrow('chunk gone');
    await expect(preload(load)).rejects.toThrow('chunk gone');
    expect(calls).toBe(1);
  });
});

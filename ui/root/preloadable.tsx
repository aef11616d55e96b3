// Code-split parts that render at once when their chunk is already in.
//
// React.lazy suspends on its first render even when the module was fetched long before (its loader's
// promise settles only in a later microtask), and React then holds the reveal of a Suspense boundary
// for about 300 ms after its fallback was shown. Every lazy part on the start-up path cost that much.
// A part made here renders its module's component directly once `preload` has brought it in, and falls
// back to React.lazy (and the Suspense boundary around it) only while the chunk is still on its way.
import { createElement, lazy, useState, type ComponentType } from 'react';

// eslint-disable-next-line @typescript-eslint/no-explicit-any -- one cache for components of any props
type AnyModule = { default: ComponentType<any> };
export type ModuleLoader<M extends AnyModule = AnyModule> = () => Promise<M>;

interface Entry {
  promise?: Promise<AnyModule>;
  component?: AnyModule['default'];
}

// Keyed by the loader itself: a part and every prefetch of it share one loader function.
let entries = new WeakMap<ModuleLoader, Entry>();

function entryOf(load: ModuleLoader): Entry {
  let entry = entries.get(load);
  if (!entry) {
    entry = {};
    entries.set(load, entry);
  }
  return entry;
}

/** Starts loading once; a failure is answered to every caller and kept, as a failed import is. */
export function preload<M extends AnyModule>(load: ModuleLoader<M>): Promise<M> {
  const entry = entryOf(load);
  entry.promise ??= load().then((module) => {
    entry.component = module.default;
    return module;
  });
  return entry.promise as Promise<M>;
}

/** A component that renders `load`'s default export: directly when loaded, through React.lazy before. */
export function preloadable<P extends object>(
  load: ModuleLoader<{ default: ComponentType<P> }>,
): ComponentType<P> {
  const Lazy = lazy(() => preload(load));
  function Part(props: P) {
    // Chosen once per instance: switching from the lazy wrapper to the component later would be a
    // different element type, and React would remount the part and lose its state.
    const [type] = useState(() => (entries.get(load)?.component as ComponentType<P> | undefined) ?? Lazy);
    return createElement(type, props);
  }
  return Part;
}

/** For tests: forgets every load, as a fresh page would. */
export function forgetPreloadsForTests(): void {
  entries = new WeakMap();
}

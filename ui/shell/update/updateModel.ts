// Release trains: version parsing, the upgrade tier, the train request and the launcher's link.

export type Version = readonly [number, number, number];

/** Digits from the first one on, up to a "+" or "-"; three dotted numbers, missing or unreadable ones 0. */
export function parseVersion(text: string | null | undefined): Version {
  const source = text ?? '0.0.0';
  const first = source.search(/[0-9]/);
  const rest = first < 0 ? '' : source.slice(first);
  const core = rest.split(/[+-]/, 1)[0] ?? '';
  const parts = core.split('.');
  const num = (i: number) => {
    const n = Number.parseInt(parts[i] ?? '', 10);
    return Number.isFinite(n) ? n : 0;
  };
  return [num(0), num(1), num(2)];
}

export function compareVersions(a: Version, b: Version): number {
  for (let i = 0; i < 3; i += 1) if (a[i] !== b[i]) return a[i]! < b[i]! ? -1 : 1;
  return 0;
}

export interface TrainComponent {
  component: string;
  componentType?: string;
  version: string;
  minVersion?: string;
  enforcement?: string;
}

export interface ReleaseTrain {
  train: string;
  components: TrainComponent[];
}

export type UpgradeTier = 'uptodate' | 'optional' | 'recommended' | 'forced';

export function upgradeTier(installed: string | null | undefined, component: TrainComponent): UpgradeTier {
  if (installed == null || installed === '')
    return component.enforcement === 'forced' ? 'forced' : 'optional';
  const have = parseVersion(installed);
  if (compareVersions(have, parseVersion(component.version)) >= 0) return 'uptodate';
  if (component.minVersion && compareVersions(have, parseVersion(component.minVersion)) < 0) return 'forced';
  if (component.enforcement === 'forced') return 'forced';
  if (component.enforcement === 'recommended') return 'recommended';
  return 'optional';
}

/** The first non-service component of this product. */
export function productComponent(train: unknown, productId: string): TrainComponent | null {
  const components = (train as { components?: unknown } | null)?.components;
  if (!Array.isArray(components)) return null;
  for (const c of components) {
    if (!c || typeof c !== 'object') continue;
    const r = c as Record<string, unknown>;
    if (r.component !== productId || r.componentType === 'service' || typeof r.version !== 'string') continue;
    const out: TrainComponent = { component: productId, version: r.version };
    if (typeof r.componentType === 'string') out.componentType = r.componentType;
    if (typeof r.minVersion === 'string') out.minVersion = r.minVersion;
    if (typeof r.enforcement === 'string') out.enforcement = r.enforcement;
    return out;
  }
  return null;
}

export const LOCAL_DEVELOPMENT_ORIGIN = 'http://localhost:4200';

export function trainOrigin(apiBase: string | undefined): string {
  if (!apiBase) return LOCAL_DEVELOPMENT_ORIGIN;
  return apiBase.replace(/\/$/, '').replace(/\/api\/v1$/, '');
}

export function releaseTrainUrl(apiBase: string | undefined, channel: string): string {
  return `${trainOrigin(apiBase)}/api/v1/platform/release-train/current?channel=${encodeURIComponent(channel)}`;
}

export async function fetchReleaseTrain(
  apiBase: string | undefined,
  token: string,
  channel: string,
  fetchImpl: typeof fetch = fetch,
): Promise<unknown> {
  const response = await fetchImpl(releaseTrainUrl(apiBase, channel), {
    headers: { Authorization: `Bearer ${token}` },
    credentials: 'omit',
  });
  if (!response.ok) throw new Error(`release-train ${response.status}`);
  return response.json();
}

export function launcherUpgradeUrl(productId: string): string {
  return `orvane-launcher://product/${encodeURIComponent(productId)}?action=upgrade`;
}

export interface BadgeState {
  tier: Exclude<UpgradeTier, 'uptodate'>;
  version: string;
  train: string;
}

/**
 * One check: the badge to show (null hides it) or `undefined` to keep the current state (no token,
 * no component of this product). Any failure hides it.
 */
export async function checkForUpdate(options: {
  productId: string;
  apiBase: string | undefined;
  channel: string;
  getAccessToken: () => string | null | undefined | Promise<string | null | undefined>;
  installedVersion: () => Promise<string | null | undefined>;
  fetchImpl?: typeof fetch;
}): Promise<BadgeState | null | undefined> {
  const token = await options.getAccessToken();
  if (!token) return undefined;
  try {
    const [train, installed] = await Promise.all([
      fetchReleaseTrain(options.apiBase, token, options.channel, options.fetchImpl),
      options.installedVersion(),
    ]);
    const component = productComponent(train, options.productId);
    if (!component) return undefined;
    const tier = upgradeTier(installed, component);
    if (tier === 'uptodate') return null;
    const name = (train as { train?: unknown }).train;
    return { tier, version: component.version, train: typeof name === 'string' ? name : '' };
  } catch {
    return null;
  }
}

// Media apps: the new-app form, the app table with its filters, and the app-market install.
import type { InstallPlatform, MediaApp, MediaAppInput } from '../api/types';
import { INVENTORY_STATUS_LABELS, filterByChoices, textOf, type FilterChoice } from './inventoryModel';

export interface NewAppForm {
  name: string;
  packageName: string;
}

export function appErrors(form: NewAppForm): string[] {
  if (form.name.trim() === '') return ['应用名称不能为空'];
  if (form.packageName.trim() === '') return ['Android 应用必须填写包名'];
  return [];
}

export function appBody(form: NewAppForm): MediaAppInput {
  return {
    name: form.name.trim(),
    packageName: form.packageName.trim(),
    platform: 'android',
    status: 'pending',
  };
}

export const APP_CHOICES: readonly FilterChoice<'platform' | 'status'>[] = [
  { key: 'platform', name: 'filterType', label: '类型', words: ['android', 'ios', 'web', 'h5'] },
  {
    key: 'status',
    name: 'filterStatus',
    label: '状态',
    words: ['approved', 'pending', 'disabled'],
    labels: INVENTORY_STATUS_LABELS,
  },
];

/** An app's status chip is green when it is enabled and amber in every other case. */
export function appStatusColor(status: unknown): 'success' | 'warning' {
  return status === 'enabled' ? 'success' : 'warning';
}

export interface AppFilter {
  name: string;
  platform: string;
  status: string;
}

export const NO_APP_FILTER: AppFilter = { name: '', platform: '', status: '' };

export function filterApps(apps: readonly MediaApp[], filter: AppFilter): MediaApp[] {
  return filterByChoices(apps, (app) => textOf(app.name), filter, APP_CHOICES);
}

/** A key cut to its first `length` characters for display; the copy control copies the whole key. */
export function keyPreview(key: unknown, length: number): string | null {
  const text = textOf(key).trim();
  if (text === '') return null;
  return `${text.slice(0, length)}…`;
}

export function installPlatformLabel(platform: InstallPlatform): string {
  return platform === 'shopify' ? 'Shopify 安装' : 'Shoplazza 安装';
}

export type InstallTarget = { ok: true; url: string } | { ok: false; error: string };

export const INSTALL_FAILED = '获取安装链接失败';

/**
 * Only an https address from the server may leave for the user's browser; anything else (http,
 * javascript:, a relative path, no address at all) is refused.
 */
export function installTarget(answer: unknown): InstallTarget {
  const url = typeof answer === 'object' && answer !== null ? (answer as { url?: unknown }).url : undefined;
  if (typeof url !== 'string') return { ok: false, error: INSTALL_FAILED };
  try {
    const parsed = new URL(url.trim());
    if (parsed.protocol !== 'https:' || parsed.hostname === '') return { ok: false, error: INSTALL_FAILED };
    return { ok: true, url: parsed.href };
  } catch {
    return { ok: false, error: INSTALL_FAILED };
  }
}

// Credential routes and aggregator credentials: the page state both dialogs share, validation in
// its fixed order, the request bodies (blank optional members left out) and the route list.
import type { MetricItem } from '../../app/blocks';
import { normalizeIntegrationSetting } from '../api/normalize';
import type { IntegrationCredentialInput, IntegrationSetting, IntegrationSettingInput } from '../api/types';

export interface SettingsForm {
  routeNetwork: string;
  credentialRef: string;
  provider: string;
  mode: string;
  credType: string;
  aggregatorNetwork: string;
  apiKey: string;
  apiSecret: string;
  reportEndpoint: string;
  /** What the user typed into "适用对象"; only the exact word "platform" means the platform. */
  ownerText: string;
  externalAccountId: string;
  apiVersion: string;
  enabled: boolean;
}

export function defaultSettingsForm(): SettingsForm {
  return {
    routeNetwork: 'adsense',
    credentialRef: '',
    provider: 'google',
    mode: 'oauth',
    credType: 'oauth2',
    aggregatorNetwork: 'aggregator_x',
    apiKey: '',
    apiSecret: '',
    reportEndpoint: '',
    ownerText: 'enterprise',
    externalAccountId: '',
    apiVersion: '',
    enabled: true,
  };
}

/** The form with every secret the aggregator dialog holds emptied. */
export function withoutSecrets(form: SettingsForm): SettingsForm {
  return { ...form, apiKey: '', apiSecret: '', reportEndpoint: '' };
}

export function ownerTypeOf(text: string): 'platform' | 'enterprise' {
  return text === 'platform' ? 'platform' : 'enterprise';
}

export function ownerLabel(owner: string): string {
  if (owner === 'platform') return '平台默认授权';
  if (owner === 'enterprise') return '商户单独授权';
  return owner;
}

/** True when the text parses as an absolute URL whose scheme is https. */
export function isHttpsUrl(text: string): boolean {
  try {
    return new URL(text.trim()).protocol === 'https:';
  } catch {
    return false;
  }
}

function optional(text: string): string | undefined {
  const trimmed = text.trim();
  return trimmed === '' ? undefined : trimmed;
}

export function routeErrors(form: SettingsForm): string[] {
  const errors: string[] = [];
  if (form.routeNetwork.trim() === '') errors.push('Network is required');
  if (form.credentialRef.trim() === '') errors.push('Credential ref is required');
  return errors;
}

export function routeBody(form: SettingsForm): IntegrationSettingInput {
  const body: IntegrationSettingInput = {
    ownerType: ownerTypeOf(form.ownerText),
    network: form.routeNetwork.trim(),
    credentialRef: form.credentialRef.trim(),
    enabled: form.enabled,
  };
  const optionals = {
    provider: optional(form.provider),
    mode: optional(form.mode),
    credType: optional(form.credType),
    externalAccountId: optional(form.externalAccountId),
    apiVersion: optional(form.apiVersion),
  };
  for (const [key, value] of Object.entries(optionals)) {
    if (value !== undefined) Object.assign(body, { [key]: value });
  }
  return body;
}

export function aggregatorErrors(form: SettingsForm): string[] {
  const errors: string[] = [];
  if (form.aggregatorNetwork.trim() === '') errors.push('Network is required');
  if (form.apiKey.trim() === '') errors.push('API key is required');
  if (!isHttpsUrl(form.reportEndpoint)) errors.push('HTTPS report endpoint is required');
  return errors;
}

export function aggregatorBody(form: SettingsForm): IntegrationCredentialInput {
  const body: IntegrationCredentialInput = {
    ownerType: ownerTypeOf(form.ownerText),
    network: form.aggregatorNetwork.trim(),
    apiKey: form.apiKey.trim(),
    enabled: form.enabled,
    reportEndpoint: form.reportEndpoint.trim(),
  };
  const secret = optional(form.apiSecret);
  const external = optional(form.externalAccountId);
  const version = optional(form.apiVersion);
  if (secret !== undefined) body.apiSecret = secret;
  if (external !== undefined) body.externalAccountId = external;
  if (version !== undefined) body.apiVersion = version;
  return body;
}

export interface RouteRow {
  id: string;
  ownerType: string;
  network: string;
  credentialRef: string;
  provider: string;
  mode: string;
  credType: string;
  enabled: boolean;
}

function shown(value: string | undefined, fallback: string): string {
  return value === undefined || value.trim() === '' ? fallback : value;
}

export function routeRows(settings: readonly IntegrationSetting[]): RouteRow[] {
  return settings.map((setting, index) => {
    const record = normalizeIntegrationSetting(setting);
    return {
      id: shown(record.id, `setting-${index + 1}`),
      ownerType: shown(record.ownerType, 'enterprise'),
      network: shown(record.network, 'unknown'),
      credentialRef: shown(record.credentialRef, '--'),
      provider: shown(record.provider, '--'),
      mode: shown(record.mode, '--'),
      credType: shown(record.credType, '--'),
      enabled: record.enabled,
    };
  });
}

export function settingsMetrics(rows: readonly RouteRow[]): MetricItem[] {
  const enabled = rows.filter((row) => row.enabled).length;
  return [
    { label: '授权连接', value: String(rows.length), hint: '已保存授权' },
    {
      label: '可拉取收益',
      value: String(enabled),
      hint: '已启用连接',
      tone: enabled > 0 ? 'good' : 'warning',
    },
    {
      label: '平台默认',
      value: String(rows.filter((row) => row.ownerType === 'platform').length),
      hint: '默认授权',
    },
    {
      label: '商户',
      value: String(rows.filter((row) => row.ownerType === 'enterprise').length),
      hint: '商户单独授权',
    },
    { label: '广告源', value: String(new Set(rows.map((row) => row.network)).size), hint: '已覆盖广告源' },
  ];
}

export const SETTINGS_STRIP = {
  title: '授权连接',
  items: [
    {
      title: '授权覆盖',
      status: '必需',
      tone: 'warning',
      description: '每个启用的广告源都需要平台默认授权，或商户自己的授权。',
    },
    {
      title: '授权优先级',
      status: '平台优先',
      tone: 'good',
      description: '平台授权作为默认连接；商户自己的授权只影响自己的账号。',
    },
    {
      title: '保存授权',
      status: '已校验',
      tone: 'good',
      description: '保存前确认广告源、已保存授权、供应商和适用对象。',
    },
  ],
} as const;

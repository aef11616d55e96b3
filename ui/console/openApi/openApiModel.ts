// Everything the developer access page decides: keys, webhooks and deliveries as shown (a key's
// status worked out from its times), the two forms with their checks and bodies, and the figures.
import type { MetricItem } from '../../app/blocks/MetricStrip';
import { numberOf } from '../../app/blocks/formatters';
import { firstPresent, listOf } from '../api/normalize';
import type {
  OpenApiKey,
  OpenApiKeyInput,
  WebhookDelivery,
  WebhookInput,
  WebhookSubscription,
} from '../api/types';
import { nonBlank, nonBlankStrings, wordList } from '../shared/fieldText';
import type { FieldProblem } from '../shared/formModel';
import { wordView, type StatusColor } from '../shared/vocabulary';

export const OPEN_API_FALLBACK = '接口与通知操作失败';
export const KEY_FORM_FALLBACK = 'API Key 信息不完整';
export const WEBHOOK_FORM_FALLBACK = '通知地址信息不完整';
export const DELIVERY_FALLBACK = '加载投递记录失败';
/** Deliveries come newest first, a page at a time ("load more"): the endpoint takes only a limit. */
export const DELIVERY_PAGE = 25;

export type KeyStatus = 'active' | 'expired' | 'revoked';

export interface ApiKeyView {
  id: string;
  name: string;
  keyPrefix: string;
  scopes: string[];
  status: KeyStatus;
  expiresAt: string | undefined;
  createdAt: string | undefined;
}

/**
 * Worked out here rather than taken from the server: revoked wins, then an expiry in the past. An
 * expiry that is not a date never expires the key.
 */
export function keyStatus(key: OpenApiKey, now: Date): KeyStatus {
  if (nonBlank(firstPresent(key, 'revokedAt', 'revoked_at')) || key.status === 'revoked') return 'revoked';
  const expiry = nonBlank(firstPresent(key, 'expiresAt', 'expires_at'));
  if (expiry !== undefined) {
    const at = Date.parse(expiry);
    if (!Number.isNaN(at) && at < now.getTime()) return 'expired';
  }
  return 'active';
}

export function apiKeysOf(payload: unknown, now: Date): ApiKeyView[] {
  return listOf<OpenApiKey>(payload).map((key, index) => ({
    id: nonBlank(key.id) ?? `key-${index + 1}`,
    name: nonBlank(key.name) ?? 'Unnamed key',
    keyPrefix: nonBlank(firstPresent(key, 'keyPrefix', 'key_prefix')) ?? '--',
    scopes: nonBlankStrings(key.scopes),
    status: keyStatus(key, now),
    expiresAt: nonBlank(firstPresent(key, 'expiresAt', 'expires_at')),
    createdAt: nonBlank(firstPresent(key, 'createdAt', 'created_at')),
  }));
}

/** Chip colour of a key's status, from the one vocabulary (the audit page lists keys too). */
export function keyStatusColor(status: KeyStatus): StatusColor {
  return wordView(status, 'zh-CN').tone;
}

export interface WebhookView {
  id: string;
  url: string;
  events: string[];
  isActive: boolean;
  status: 'active' | 'disabled';
  createdAt: string | undefined;
  updatedAt: string | undefined;
}

export function webhooksOf(payload: unknown): WebhookView[] {
  return listOf<WebhookSubscription>(payload).map((hook, index) => {
    const isActive = firstPresent(hook, 'isActive', 'is_active') !== false;
    return {
      id: nonBlank(hook.id) ?? `webhook-${index + 1}`,
      url: nonBlank(hook.url) ?? '--',
      events: nonBlankStrings(hook.events),
      isActive,
      status: isActive ? 'active' : 'disabled',
      createdAt: nonBlank(firstPresent(hook, 'createdAt', 'created_at')),
      updatedAt: nonBlank(firstPresent(hook, 'updatedAt', 'updated_at')),
    };
  });
}

export interface DeliveryView {
  id: string;
  event: string;
  status: string;
  attempts: number;
  statusCode: number | undefined;
  createdAt: string | undefined;
}

export function deliveriesOf(payload: unknown): DeliveryView[] {
  return listOf<WebhookDelivery>(payload).map((delivery, index) => {
    const code = firstPresent(delivery, 'statusCode', 'status_code');
    return {
      id: nonBlank(delivery.id) ?? `delivery-${index + 1}`,
      event: nonBlank(delivery.event) ?? '--',
      status: nonBlank(delivery.status) ?? 'unknown',
      attempts: numberOf(delivery.attempts),
      statusCode: typeof code === 'number' && Number.isFinite(code) ? code : undefined,
      createdAt: nonBlank(firstPresent(delivery, 'createdAt', 'created_at')),
    };
  });
}

export interface KeyForm {
  name: string;
  scopesText: string;
  expiresText: string;
}

export function defaultKeyForm(): KeyForm {
  return { name: 'Reporting key', scopesText: 'monetization:revenue:read', expiresText: '' };
}

export type KeyField = 'name' | 'scopesText' | 'expiresText';

export function keyProblems(form: KeyForm): FieldProblem<KeyField>[] {
  const problems: FieldProblem<KeyField>[] = [];
  if (form.name.trim() === '') problems.push({ field: 'name', message: 'Name is required' });
  if (wordList(form.scopesText).length === 0)
    problems.push({ field: 'scopesText', message: 'At least one scope is required' });
  return problems;
}

export function keyBody(form: KeyForm): OpenApiKeyInput {
  const expiresAt = form.expiresText.trim();
  return {
    name: form.name.trim(),
    scopes: wordList(form.scopesText),
    ...(expiresAt ? { expiresAt } : {}),
  };
}

/**
 * The full key from the answer to its creation, when the server sends it (it does so once). Shown
 * once in its own dialog and dropped when that closes.
 */
export function issuedKeyOf(answer: unknown): string | undefined {
  return nonBlank(firstPresent(answer, 'apiKey', 'api_key', 'key'));
}

export interface WebhookForm {
  url: string;
  eventsText: string;
  secret: string;
  isActive: boolean;
  /** The webhook being edited; absent while adding. */
  editingId?: string;
}

export function defaultWebhookForm(): WebhookForm {
  return { url: '', eventsText: 'monetization.revenue.available', secret: '', isActive: true };
}

/** Loads a webhook for editing; the secret is never sent back, so it starts empty. */
export function webhookFormOf(hook: WebhookView): WebhookForm {
  return {
    url: hook.url === '--' ? '' : hook.url,
    eventsText: hook.events.join(', '),
    secret: '',
    isActive: hook.isActive,
    editingId: hook.id,
  };
}

export type WebhookField = 'url' | 'eventsText' | 'secret';

export function webhookProblems(form: WebhookForm): FieldProblem<WebhookField>[] {
  const problems: FieldProblem<WebhookField>[] = [];
  if (!/^https?:\/\//.test(form.url.trim()))
    problems.push({ field: 'url', message: 'Webhook URL must start with http:// or https://' });
  if (wordList(form.eventsText).length === 0)
    problems.push({ field: 'eventsText', message: 'At least one event is required' });
  return problems;
}

/** A blank secret is left out, so saving an edit without typing one keeps the stored secret. */
export function webhookBody(form: WebhookForm): WebhookInput {
  const secret = form.secret.trim();
  return {
    url: form.url.trim(),
    events: wordList(form.eventsText),
    isActive: form.isActive,
    ...(secret ? { secret } : {}),
  };
}

export function openApiMetrics(
  keys: readonly ApiKeyView[],
  hooks: readonly WebhookView[],
  deliveriesLoaded: number,
  webhookChosen: boolean,
): MetricItem[] {
  const active = hooks.filter((hook) => hook.isActive).length;
  return [
    { label: '访问凭证', value: String(keys.length), hint: 'API Key' },
    {
      label: '通知地址',
      value: `${active}/${hooks.length}`,
      hint: '有效地址',
      tone: active > 0 ? 'good' : 'warning',
    },
    {
      label: '投递记录',
      value: String(deliveriesLoaded),
      hint: webhookChosen ? '已选择通知地址' : '选择通知地址',
    },
    // A word, not a figure: it is translated like the page's other texts.
    { label: '写入权限', value: '受限', valueIsText: true, hint: '仅开放已授权操作', tone: 'warning' },
  ];
}

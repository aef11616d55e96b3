import { formatValue } from '../../app/blocks/formatters';

export type StatusColor = 'success' | 'warning' | 'danger' | 'default';

const STATUS: Readonly<Record<string, readonly [label: string, color: StatusColor]>> = {
  requested: ['待处理', 'warning'],
  approved: ['已通过', 'success'],
  paid: ['已付款', 'success'],
  rejected: ['已拒绝', 'danger'],
  cancelled: ['已取消', 'default'],
  active: ['有效', 'success'],
  revoked: ['已停用', 'danger'],
  expired: ['已过期', 'warning'],
  pending: ['待处理', 'warning'],
  failed: ['失败', 'danger'],
  success: ['成功', 'default'],
  enabled: ['已启用', 'default'],
  disabled: ['已停用', 'default'],
  draft: ['草稿', 'default'],
  paused: ['已暂停', 'default'],
  changes_requested: ['需修改', 'default'],
};

function known(status: unknown): readonly [string, StatusColor] | undefined {
  return typeof status === 'string' && Object.hasOwn(STATUS, status) ? STATUS[status] : undefined;
}

/** The Chinese label of a record status; other words as they are ("--" when missing). */
export function statusLabel(status: unknown): string {
  return known(status)?.[0] ?? formatValue(status);
}

export function statusTone(status: unknown): StatusColor {
  return known(status)?.[1] ?? 'default';
}

export function enabledLabel(enabled: boolean): string {
  return enabled ? '已启用' : '已停用';
}

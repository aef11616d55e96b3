// Ad spaces: the one-field create row (the rest of the body is fixed) and the filtered table.
import type { AdSpace, AdSpaceInput, MediaApp } from '../api/types';
import {
  AREA_LABELS,
  INVENTORY_STATUS_LABELS,
  filterByChoices,
  textOf,
  type FilterChoice,
} from './inventoryModel';

export const ALL_COUNTRIES: readonly string[] = ['ALL'];

export function defaultAppNote(apps: readonly MediaApp[]): string {
  const first = apps[0];
  const name = first ? textOf(first.name) || textOf(first.id) || '未加载' : '未加载';
  return `默认应用 ${name}，信息流，海外全部国家，日频控 20 次。`;
}

export function adSpaceErrors(
  apps: readonly MediaApp[],
  name: string,
  countries: readonly string[] = ALL_COUNTRIES,
): string[] {
  const errors: string[] = [];
  if (textOf(apps[0]?.id).trim() === '') errors.push('请选择所属应用');
  if (name.trim() === '') errors.push('广告位名称不能为空');
  if (countries.length === 0) errors.push('海外广告位至少选择一个国家或全部');
  return errors;
}

export function adSpaceBody(apps: readonly MediaApp[], name: string): AdSpaceInput {
  return {
    appId: textOf(apps[0]?.id),
    name: name.trim(),
    adFormat: 'feed',
    area: 'overseas',
    countries: [...ALL_COUNTRIES],
    frequencyDaily: 20,
  };
}

export const SPACE_CHOICES: readonly FilterChoice<'adFormat' | 'area' | 'status'>[] = [
  {
    key: 'adFormat',
    name: 'filterFormat',
    label: '广告样式',
    words: ['feed', 'splash', 'banner', 'interstitial'],
  },
  {
    key: 'area',
    name: 'filterArea',
    label: '地域',
    words: ['overseas', 'domestic', 'global'],
    labels: AREA_LABELS,
  },
  {
    key: 'status',
    name: 'filterStatus',
    label: '状态',
    words: ['approved', 'pending'],
    labels: INVENTORY_STATUS_LABELS,
  },
];

export interface SpaceFilter {
  name: string;
  adFormat: string;
  area: string;
  status: string;
}

export const NO_SPACE_FILTER: SpaceFilter = { name: '', adFormat: '', area: '', status: '' };

export function filterSpaces(spaces: readonly AdSpace[], filter: SpaceFilter): AdSpace[] {
  return filterByChoices(spaces, (space) => textOf(space.name), filter, SPACE_CHOICES);
}

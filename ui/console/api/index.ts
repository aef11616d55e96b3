export { createMonetizationApi, type MonetizationApi, type MonetizationApiConfig } from './monetizationApi';
export { MonetizationApiError } from '../../app/api/monetizationCore';
export * from './normalize';
export type * from './types';

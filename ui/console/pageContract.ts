// What every console page receives from the page shell.
import type { RoleView } from '../app/access/access';
import type { MonetizationApi } from './api/monetizationApi';

export type { MonetizationApi };

export interface ConsolePageProps {
  view: RoleView;
  apiBase: string;
  api: MonetizationApi;
  scopes: readonly string[];
}

// What every console page receives from the page shell.
import type { RoleView } from '../app/access/access';
import type { MonetizationRequest } from '../app/api/monetizationCore';

// Until the console's client with one method per operation lands, pages get its request core.
export type MonetizationApi = MonetizationRequest;

export interface ConsolePageProps {
  view: RoleView;
  apiBase: string;
  api: MonetizationApi;
  scopes: readonly string[];
}

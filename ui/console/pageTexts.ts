// The page groups' text tables, handed to the in-place translator by the root before the first screen
// (the translator's own module knows no page). Beside the page registry rather than in it: the
// navigation reads the registry, and it has no use for page texts.
import type { TextTables } from '../app/i18n/translate';
import { ADVERTISER_TEXT_EN } from './advertiser/textEn';
import { ADVERTISER_TEXT_ZH } from './advertiser/textZh';
import { AI_TEXT_EN } from './ai/textEn';
import { ALERTS_TEXT_EN } from './alerts/textEn';
import { ALERTS_TEXT_ZH } from './alerts/textZh';
import { AUDIT_TEXT_EN } from './audit/textEn';
import { DASHBOARD_TEXT_EN } from './dashboard/textEn';
import { DISTRIBUTION_TEXT_EN } from './distribution/textEn';
import { DISTRIBUTION_TEXT_ZH } from './distribution/textZh';
import { FINANCE_TEXT_EN } from './finance/textEn';
import { FINANCE_TEXT_ZH } from './finance/textZh';
import { INVENTORY_TEXT_EN } from './inventory/textEn';
import { INVENTORY_TEXT_ZH } from './inventory/textZh';
import { MEDIATION_TEXT_EN } from './mediation/textEn';
import { MEDIATION_TEXT_ZH } from './mediation/textZh';
import { OPEN_API_TEXT_EN } from './openApi/textEn';
import { OPEN_API_TEXT_ZH } from './openApi/textZh';
import { REPORTS_TEXT_EN } from './reports/textEn';
import { SUPPLY_TEXT_EN } from './supply/textEn';
import { SUPPLY_TEXT_ZH } from './supply/textZh';

/** In this order: a later group's Chinese for a shared English text wins, as it always has. */
export const PAGE_TEXT_TABLES: readonly TextTables[] = [
  { zh: ALERTS_TEXT_ZH, en: ALERTS_TEXT_EN },
  { zh: OPEN_API_TEXT_ZH, en: OPEN_API_TEXT_EN },
  { zh: SUPPLY_TEXT_ZH, en: SUPPLY_TEXT_EN },
  { zh: INVENTORY_TEXT_ZH, en: INVENTORY_TEXT_EN },
  { zh: MEDIATION_TEXT_ZH, en: MEDIATION_TEXT_EN },
  { zh: DISTRIBUTION_TEXT_ZH, en: DISTRIBUTION_TEXT_EN },
  { zh: FINANCE_TEXT_ZH, en: FINANCE_TEXT_EN },
  { zh: ADVERTISER_TEXT_ZH, en: ADVERTISER_TEXT_EN },
  { en: DASHBOARD_TEXT_EN },
  { en: REPORTS_TEXT_EN },
  { en: AI_TEXT_EN },
  { en: AUDIT_TEXT_EN },
];

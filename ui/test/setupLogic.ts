import { installTextTables } from '../app/i18n/translate';
import { PAGE_TEXT_TABLES } from '../console/pageTexts';

// Tests of pure logic run without a DOM; they still see the console's text tables, as the root installs
// them before its first screen.
installTextTables(PAGE_TEXT_TABLES);

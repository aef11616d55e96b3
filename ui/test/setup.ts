import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';
import { installTextTables } from '../app/i18n/translate';
import { PAGE_TEXT_TABLES } from '../console/pageTexts';

// As the console's root does before its first screen.
installTextTables(PAGE_TEXT_TABLES);

// findBy and waitFor wait for a condition; on a loaded 2-core machine a dialog's exit can take seconds.
configure({ asyncUtilTimeout: 8000 });

afterEach(() => {
  cleanup();
  localStorage.clear();
});

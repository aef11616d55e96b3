import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';
import { installTextTables } from '../app/i18n/translate';
import { PAGE_TEXT_TABLES } from '../console/pageTexts';

// As the console's root does before its first screen.
installTextTables(PAGE_TEXT_TABLES);

afterEach(() => {
  cleanup();
  localStorage.clear();
});

import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

const FOLDERS = '{app,shell,console,auth,root,test}';

// Tests of pure logic (*.test.ts) run in Node without a DOM, which spares each file a jsdom of its own;
// components (*.test.tsx) and the few logic tests that reach for the DOM, storage or a fake host run in
// jsdom.
const LOGIC_TESTS_WITH_A_DOM = [
  'app/api/consoleApiFetch.test.ts',
  'app/blocks/formatters.test.ts',
  'app/i18n/subtreeTranslator.test.ts',
  'auth/hostBridge.test.ts',
  'auth/hostSession.test.ts',
  'auth/loginHistory.test.ts',
  'auth/passwordLogin.test.ts',
  'auth/renewal.test.ts',
  'auth/tokenStore.test.ts',
  'console/inventory/embedModel.test.ts',
  'console/shared/useDialogForm.test.ts',
  'root/ConsoleFrame.test.ts',
  'shell/theme/firstFrameTheme.test.ts',
  'shell/theme/palette.test.ts',
];

export default defineConfig({
  plugins: [react()],
  test: {
    // The CI machine is a loaded 2-core box.
    testTimeout: 20000,
    pool: 'threads',
    // Vitest keeps one core free by default, which on two cores means one worker.
    maxWorkers: 2,
    projects: [
      {
        extends: true,
        test: {
          name: 'dom',
          environment: 'jsdom',
          include: [`${FOLDERS}/**/*.test.tsx`, ...LOGIC_TESTS_WITH_A_DOM],
          setupFiles: ['./test/setup.ts'],
        },
      },
      {
        extends: true,
        test: {
          name: 'logic',
          environment: 'node',
          include: [`${FOLDERS}/**/*.test.ts`],
          exclude: LOGIC_TESTS_WITH_A_DOM,
          setupFiles: ['./test/setupLogic.ts'],
        },
      },
    ],
  },
});

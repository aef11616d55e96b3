import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  plugins: [react()],
  test: {
    environment: 'jsdom',
    include: ['{app,shell,console,auth,test}/**/*.test.{ts,tsx}'],
    setupFiles: ['./test/setup.ts'],
    // The CI machine is a loaded 2-core box.
    testTimeout: 20000,
    pool: 'threads',
  },
});

// The end-to-end helpers, pointed at the programs of one build. They read those paths from the
// environment when they load, so they are loaded here after the paths are set; a path the environment
// already names is kept.
import path from 'node:path';

export async function e2eHelpers(build) {
  const env = process.env;
  env.ORVANE_E2E_BUILD_DIR ??= build;
  env.ORVANE_E2E_REAL_PROGRAM ??= path.join(build, 'host/orvane_monetization');
  env.ORVANE_E2E_SESSION_TOOL ??= path.join(build, 'session/orvane-session');
  env.ORVANE_E2E_SANDBOX ??= path.join(build, 'platform_sandbox/orvane-platform-sandbox');
  env.ORVANE_E2E_SCREEN_SETTLE ??= path.join(build, 'bench/host/screen_settle');
  return { ...(await import('../../e2e/lib/harness.js')), ...(await import('../../e2e/lib/auth-helpers.js')) };
}

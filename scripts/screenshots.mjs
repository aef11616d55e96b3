// Pictures of the product for the README and for looking over a change: the sign-in screen and the tour's
// pages (home, the report, one page of each navigation group) in zh-CN and en-US, light and dark, taken
// from the real program on a private virtual display against a private stand-in server.
//   node scripts/screenshots.mjs <build dir> <screens dir>     (scripts/screenshots builds and calls it)
// The stand-in server listens on the port the UI is built for (4200), which must be free.
// Files: <screens dir>/<page>-<language>-<theme>.png, such as home-en-US-dark.png.
import fs from 'node:fs';
import path from 'node:path';

const [buildDir, screens] = process.argv.slice(2);
if (!buildDir || !screens) {
  console.error('usage: node scripts/screenshots.mjs <build dir> <screens dir>');
  process.exit(2);
}
// The e2e helpers find the programs from the build directory when they are loaded.
process.env.ORVANE_E2E_BUILD_DIR = path.resolve(buildDir);
const { Stage } = await import('../e2e/lib/harness.js');
const { ACCOUNTS, DEMO_PASSWORD, programs, startRealProgram, startSandbox, waitForLoginScreen } =
  await import('../e2e/lib/auth-helpers.js');
const { LANGUAGES, THEMES, TOUR_PAGES, openPage, settle, shoot, signInFromScreen, usePreferences } =
  await import('../e2e/lib/tour.js');

for (const program of [programs.real, programs.sandbox]) {
  if (!fs.existsSync(program)) {
    console.error(`screenshots: no ${program}; build it first (scripts/screenshots does)`);
    process.exit(2);
  }
}

const combos = LANGUAGES.flatMap((language) => THEMES.map((theme) => ({ language, theme })));
const stage = new Stage();
let failed = false;
let count = 0;
const saved = async (driver, name, { language, theme }) => {
  const file = await shoot(driver, screens, `${name}-${language}-${theme}`);
  count += 1;
  console.log(`screenshots: saved ${path.relative(process.cwd(), file) || file}`);
};
try {
  await stage.startDisplay({ width: 1440, height: 900 });
  await startSandbox(stage);
  const { driver } = await startRealProgram(stage);
  fs.rmSync(screens, { recursive: true, force: true });
  fs.mkdirSync(screens, { recursive: true });

  for (const combo of combos) {
    await usePreferences(driver, combo);
    await waitForLoginScreen(driver);
    await settle(driver, 'the sign-in screen to settle');
    await saved(driver, 'signin', combo);
  }
  await signInFromScreen(driver, ACCOUNTS.platform, DEMO_PASSWORD);
  for (const combo of combos) {
    await usePreferences(driver, combo);
    for (const page of TOUR_PAGES) {
      await openPage(driver, page);
      await saved(driver, page.name, combo);
    }
  }
  console.log(`screenshots: ${count} pictures in ${screens}`);
} catch (e) {
  failed = true;
  console.error(`screenshots: stopped after ${count} pictures: ${e.message}`);
} finally {
  await stage.close();
}
process.exit(failed ? 1 : 0);

// Enterprise SSO in the real program: the provider buttons through the stand-in provider page, the
// failure reasons, and results that arrive as deep links through a second launch of the program.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { By } from 'selenium-webdriver';

import { waitFor } from '../lib/harness.js';
import {
  API_BASE,
  bodyText,
  css,
  exists,
  programs,
  readSession,
  roleView,
  text,
  waitForConsole,
  waitForLoginScreen,
  waitForText,
  logoutThroughMenu,
  ACCOUNTS,
  signIn,
} from '../lib/auth-helpers.js';
import { useRealProgram } from '../lib/real-program.js';

// What the result page asks before it takes a result that this window did not start.
const CONFIRM_PROMPT = '此 SSO 登录结果不是从本窗口发起的。只有您本人刚刚发起了这次登录时,才继续登录。';

async function confirmForeignResult(driver) {
  await waitForText(driver, CONFIRM_PROMPT);
  await driver.findElement(By.xpath('//main//button[normalize-space(.)="继续登录"]')).click();
}

// Runs the stand-in provider's flow without a browser and answers the result query it ends with.
async function providerResult(provider, company, employee) {
  const start = await fetch(
    `${API_BASE}/auth/sso/${provider}/authorize?returnTo=${encodeURIComponent('orvane://localhost')}&slug=${encodeURIComponent(company)}&app=monetization`,
    { redirect: 'manual' });
  assert.equal(start.status, 200);
  const html = await start.text();
  const link = [...html.matchAll(/href="([^"]+)"/g)].map((m) => m[1].replace(/&amp;/g, '&'))
    .find((href) => href.includes(`employee=${employee}`));
  assert.ok(link, `no employee ${employee} on the provider page`);
  const done = await fetch(new URL(link, API_BASE).href, { redirect: 'manual' });
  assert.equal(done.status, 302);
  return new URL(done.headers.get('location')).search.slice(1);
}

async function typeCompany(driver, company) {
  const field = await driver.findElement(css('input[name="company"]'));
  await field.clear();
  await field.sendKeys(company);
}

// The provider's last hop is an HTTP redirect to orvane://localhost/sso/result?...; WebKitGTK refuses to
// follow a redirect from http into another scheme, and the program then loads that address itself.
async function finishProviderRedirect(driver) {
  await waitFor(async () => {
    const url = await driver.getCurrentUrl();
    return url.startsWith('orvane://localhost/sso/result') &&
      (await driver.executeScript('return !!document.getElementById("root")'));
  }, { what: 'the result page after the redirect back' });
}

describe('enterprise SSO', () => {
  const app = useRealProgram();

  it('asks for the company before leaving for the provider', async () => {
    const { driver } = app;
    await waitForLoginScreen(driver);
    await driver.findElement(css('button[aria-label="使用飞书登录"]')).click();
    await waitForText(driver, '请先输入公司名称,再使用第三方账号登录');
    assert.equal(await driver.executeScript('return location.origin'), 'orvane://localhost');
  });

  it('hides the password for an enforced company, signs in through the provider page and lands in the console', async () => {
    const { driver } = app;
    await typeCompany(driver, 'sso-only');
    await waitForText(driver, '该企业已启用强制 SSO 登录,请使用下方第三方账号登录');
    assert.equal(await exists(driver, 'input[name="password"]'), false);
    await driver.findElement(css('button[aria-label="使用飞书登录"]')).click();
    await waitFor(async () => (await driver.getCurrentUrl()).startsWith(`${API_BASE}/auth/sso/feishu/authorize`),
      { what: 'the provider page' });
    await driver.findElement(css('a.employee[href*="employee=emp_mei"]')).click();
    await finishProviderRedirect(driver);
    await waitForConsole(driver);
    assert.equal(await roleView(driver), 'merchant');
    assert.equal(await driver.executeScript('return location.pathname'), '/');
    assert.equal(readSession(app.stage).updatedBy, 'localhost');
    await logoutThroughMenu(driver);
  });

  for (const [employee, reason, shown] of [
    ['emp_left', 'left', '员工已离职,无权登录'],
    ['emp_notfound', 'not_found', '该邮箱未加入企业花名册,请联系管理员添加员工后再登录'],
    ['emp_linked', 'linked', '飞书绑定成功'],
  ]) {
    it(`shows the text of "${reason}" on the result page`, async () => {
      const { driver } = app;
      await typeCompany(driver, 'sso-only');
      await driver.findElement(css('button[aria-label="使用飞书登录"]')).click();
      await waitFor(() => exists(driver, `a.employee[href*="employee=${employee}"]`), { what: 'the provider page' });
      await driver.findElement(css(`a.employee[href*="employee=${employee}"]`)).click();
      await finishProviderRedirect(driver);
      await waitFor(async () => (await driver.executeScript('return location.pathname')) === '/sso/result',
        { what: 'the result page' });
      await waitForText(driver, shown);
      assert.equal(readSession(app.stage), null);
      const back = reason === 'linked' ? '返回' : '返回登录';
      assert.equal((await text(driver, 'main button')).trim(), back);
      await driver.findElement(css('main button')).click();
      await waitForLoginScreen(driver);
    });
  }

  it('shows "no company" for a provider the company does not use', async () => {
    const { driver } = app;
    await typeCompany(driver, 'lumen-games');
    await driver.findElement(css('button[aria-label="使用企业微信登录"]')).click();
    await finishProviderRedirect(driver);
    await waitForText(driver, '未找到该公司或企业未启用 SSO,请在登录页核对公司名称后重试');
    await driver.findElement(css('main button')).click();
    await waitForLoginScreen(driver);
  });

  it('follows the provider\'s redirect back to the result page by itself', async () => {
    const { driver } = app;
    await waitForLoginScreen(driver);
    await typeCompany(driver, 'lumen-games');
    await driver.findElement(css('button[aria-label="使用飞书登录"]')).click();
    await waitFor(() => exists(driver, 'a.employee[href*="employee=emp_publisher"]'), { what: 'the provider page' });
    await driver.findElement(css('a.employee[href*="employee=emp_publisher"]')).click();
    await waitForConsole(driver);
    assert.equal(await roleView(driver), 'merchant');
    await logoutThroughMenu(driver);
  });

  it('takes a deep-link result this window did not start only after the user confirms, and exchanges a repeated ticket once', async () => {
    const { driver } = app;
    const query = await providerResult('feishu', 'lumen-games', 'emp_publisher');
    assert.match(query, /ok=1&/);
    const link = `orvane-monetization://sso/result?${query}`;
    assert.equal((await app.stage.launch([link], { program: programs.real })).status, 0);
    // Nobody started an SSO sign-in here: nothing is exchanged or written until the user agrees.
    await waitForText(driver, CONFIRM_PROMPT);
    assert.equal(readSession(app.stage), null);
    await confirmForeignResult(driver);
    await waitForConsole(driver);
    assert.equal(await roleView(driver), 'merchant');
    const first = readSession(app.stage);
    // The page took the host's queue after the event: a later page load does not replay the result.
    await waitFor(async () => (await app.page.value('take_pending_sso_results')).length === 0, { what: 'the queue to be taken' });

    // The same link again: the memo answers, the server is not asked a second time (it would refuse).
    // Start from another page: a successful second result page moves on to "/" again, a failed one stays.
    await driver.executeScript(`window.__sameDocument = true;
      history.pushState({}, '', '/report'); dispatchEvent(new PopStateEvent('popstate'));`);
    await waitFor(async () => (await driver.executeScript('return location.pathname')) === '/report', { what: '/report' });
    await app.page.recordEvents(['sso-result']);
    assert.equal((await app.stage.launch([link], { program: programs.real })).status, 0);
    await app.page.waitForEvent((e) => e.event === 'sso-result' && e.payload === query, 'the second arrival');
    await waitFor(async () => (await driver.executeScript('return location.pathname')) === '/', {
      what: 'the second result page to move on to the console',
    });
    await waitForConsole(driver);
    assert.equal(await driver.executeScript('return window.__sameDocument'), true);
    assert.ok(!(await bodyText(driver)).includes('SSO ticket is unknown'), 'the ticket was exchanged once');
    assert.equal(readSession(app.stage).accessToken, first.accessToken);
  });

  it('leaves the signed-in user in place when a result for another account arrives by deep link', async () => {
    const { driver } = app;
    await logoutThroughMenu(driver);
    await signIn(driver, ACCOUNTS.platform);
    const before = readSession(app.stage);
    const query = await providerResult('feishu', 'lumen-games', 'emp_publisher');
    assert.equal((await app.stage.launch([`orvane-monetization://sso/result?${query}`], { program: programs.real })).status, 0);
    await waitForText(driver, '已有账号登录,此 SSO 登录结果不是从本窗口发起的,已忽略。');
    assert.equal(readSession(app.stage).accessToken, before.accessToken);
    await driver.findElement(css('main button')).click();
    await waitForConsole(driver);
    assert.equal(await roleView(driver), 'platform');
  });

  it('shows the server\'s refusal for an expired or used ticket, in Chinese', async () => {
    const { driver } = app;
    await logoutThroughMenu(driver);
    await driver.get('orvane://localhost/sso/result?ok=1&ticket=0123456789abcdef0123456789abcdef');
    await confirmForeignResult(driver);
    await waitForText(driver, 'SSO 登录凭据无效、已使用或已过期,请重新发起 SSO 登录');
    assert.equal(readSession(app.stage), null);
  });
});

import { afterEach, describe, expect, it } from 'vitest';
import { isTranslatable, PortalTranslator, SubtreeTranslator, translateSubtree } from './subtreeTranslator';

// MutationObserver callbacks run as microtasks; let them (and any pass they cause) settle.
async function settle(): Promise<void> {
  for (let i = 0; i < 5; i += 1) await Promise.resolve();
  await new Promise((resolve) => setTimeout(resolve, 0));
}

function mount(html: string): HTMLElement {
  const root = document.createElement('div');
  root.innerHTML = html;
  document.body.append(root);
  return root;
}

afterEach(() => {
  document.body.innerHTML = '';
});

describe('translateSubtree', () => {
  it('translates texts and the four attributes, and restores them in en-US', () => {
    const root = mount(
      `<h2>Gross revenue</h2><p>广告源 已接入</p><span>42</span>` +
        `<button aria-label="Export report" title="Close">Export</button>` +
        `<input placeholder="Campaign name"><div emptyContent="No rows"></div>`,
    );
    root.setAttribute('title', 'Settlements');
    translateSubtree(root, 'zh-CN');
    expect(root.querySelector('h2')!.textContent).toBe('总收入');
    expect(root.querySelector('p')!.textContent).toBe('广告源 已接入');
    expect(root.querySelector('span')!.textContent).toBe('42');
    const button = root.querySelector('button')!;
    expect(button.getAttribute('aria-label')).toBe('导出报表');
    expect(button.getAttribute('title')).toBe('关闭');
    expect(button.textContent).toBe('导出');
    expect(root.querySelector('input')!.getAttribute('placeholder')).toBe('活动名称');
    expect(root.querySelector('div')!.getAttribute('emptyContent')).toBe('暂无记录');
    expect(root.getAttribute('title')).toBe('结算单');

    translateSubtree(root, 'en-US');
    expect(root.querySelector('h2')!.textContent).toBe('Gross revenue');
    // Written in Chinese: English in en-US, phrase by phrase.
    expect(root.querySelector('p')!.textContent).toBe('Network Connected');
    expect(button.getAttribute('aria-label')).toBe('Export report');
    expect(button.getAttribute('title')).toBe('Close');
    expect(root.querySelector('input')!.getAttribute('placeholder')).toBe('Campaign name');
    expect(root.getAttribute('title')).toBe('Settlements');

    translateSubtree(root, 'zh-CN');
    expect(root.querySelector('h2')!.textContent).toBe('总收入');
    expect(root.querySelector('p')!.textContent).toBe('广告源 已接入');
  });

  it('is idempotent: a second pass changes nothing', () => {
    const root = mount('<p>Fill rate</p><p>Webhook health</p><p>3 rows</p>');
    expect(translateSubtree(root, 'zh-CN')).toBe(3);
    expect(translateSubtree(root, 'zh-CN')).toBe(0);
  });

  it('leaves texts first seen in en-US alone', () => {
    const root = mount('<p>Fill rate</p>');
    expect(translateSubtree(root, 'en-US')).toBe(0);
    expect(root.textContent).toBe('Fill rate');
  });

  it.each([
    ['en-US', 'Rows', '4 rows', '4 rows', '4 行'],
    ['zh-CN', 'Rows', '4 rows', '4 行', '4 rows'],
    // A status that turns into a Chinese literal is the new source: Chinese in zh-CN, English in en-US.
    ['zh-CN', 'Saving rule', '已保存', '已保存', 'Saved'],
    ['en-US', 'Saving rule', '已保存', 'Saved', '已保存'],
    // A Chinese-written text is English in en-US and back in zh-CN.
    ['en-US', '已保存', '暂无数据', 'No data', '暂无数据'],
  ])(
    'in %s an application-written text becomes the new source',
    (language, first, written, shown, afterSwitch) => {
      const root = mount(`<p>${first}</p>`);
      const text = root.querySelector('p')!.firstChild!;
      translateSubtree(root, 'zh-CN');
      translateSubtree(root, language);
      text.nodeValue = written;
      translateSubtree(root, language);
      expect(text.nodeValue).toBe(shown);
      translateSubtree(root, language === 'zh-CN' ? 'en-US' : 'zh-CN');
      expect(text.nodeValue).toBe(afterSwitch);
    },
  );

  it('takes a new source for an attribute the application changes', () => {
    const root = mount('<button title="Edit">x</button>');
    const button = root.querySelector('button')!;
    translateSubtree(root, 'zh-CN');
    expect(button.title).toBe('编辑');
    button.title = 'Delete';
    translateSubtree(root, 'zh-CN');
    expect(button.title).toBe('删除');
    translateSubtree(root, 'en-US');
    expect(button.title).toBe('Delete');
  });
});

describe('the translate attribute', () => {
  // [markup, the text of #t in zh-CN, its title]: data marked translate="no" is never rewritten.
  it.each([
    ['<p id="t" title="Home">Home Depot</p>', '首页 Depot', '首页'],
    ['<p id="t" translate="no" title="Home">Home Depot</p>', 'Home Depot', 'Home'],
    ['<div translate="no"><span><b id="t" title="Home">Home Depot</b></span></div>', 'Home Depot', 'Home'],
    ['<div translate="NO"><b id="t">Home Depot</b></div>', 'Home Depot', null],
    ['<div translate="no"><b id="t" translate="yes">Home Depot</b></div>', '首页 Depot', null],
    ['<div translate="no"><b id="t" translate="">Home Depot</b></div>', '首页 Depot', null],
    ['<div translate="no"><b id="t" translate="maybe">Home Depot</b></div>', 'Home Depot', null],
    ['<div translate="yes"><b id="t">Home Depot</b></div>', '首页 Depot', null],
  ])('%s', (html, text, title) => {
    const root = mount(html);
    translateSubtree(root, 'zh-CN');
    const target = root.querySelector('#t')!;
    expect(target.textContent).toBe(text);
    expect(target.getAttribute('title')).toBe(title);
  });

  it('honours a translate="no" above the wrapper itself', () => {
    const outer = mount('<section translate="no"><div id="w"><p>Home</p></div></section>');
    const wrapper = outer.querySelector('#w')!;
    expect(isTranslatable(wrapper)).toBe(false);
    expect(translateSubtree(wrapper, 'zh-CN')).toBe(0);
    expect(wrapper.textContent).toBe('Home');
  });

  it('a server name rendered later into a translate="no" cell stays as sent', async () => {
    const root = mount('<table><tr><th>Name</th><td translate="no"></td></tr></table>');
    const translator = new SubtreeTranslator(root, 'zh-CN');
    translator.start();
    root.querySelector('td')!.textContent = 'Home Depot';
    await settle();
    expect(root.querySelector('td')!.textContent).toBe('Home Depot');
    expect(root.querySelector('th')!.textContent).not.toBe('Name');
    translator.stop();
  });

  it('sees a cell marked translate="no" after it was translated: new texts in it are left alone', async () => {
    const root = mount('<p id="t"></p>');
    const translator = new SubtreeTranslator(root, 'zh-CN');
    translator.start();
    const cell = root.querySelector('#t')!;
    cell.setAttribute('translate', 'no');
    cell.textContent = 'Home';
    await settle();
    expect(cell.textContent).toBe('Home');
    translator.stop();
  });
});

describe('PortalTranslator', () => {
  it('translates body children added and changed later, never the application root, and stops', async () => {
    const app = mount('<p>Home</p>');
    app.id = 'root';
    const existing = mount('<div role="tooltip">Close</div>');
    const portals = new PortalTranslator(document.body, (e) => e.id === 'root', 'zh-CN');
    portals.start();
    expect(existing.textContent).toBe('关闭');
    expect(app.textContent).toBe('Home');

    const dialog = document.createElement('div');
    dialog.innerHTML =
      '<section role="dialog" aria-label="Delete"><button>Cancel</button><b translate="no">Home Depot</b></section>';
    document.body.append(dialog);
    await settle();
    expect(dialog.querySelector('button')!.textContent).toBe('取消');
    expect(dialog.querySelector('section')!.getAttribute('aria-label')).toBe('删除');
    expect(dialog.querySelector('b')!.textContent).toBe('Home Depot');

    // Content the kit writes into an open portal later.
    const row = document.createElement('p');
    row.textContent = 'Home';
    dialog.querySelector('section')!.append(row);
    await settle();
    expect(row.textContent).toBe('首页');

    portals.setLanguage('en-US');
    expect(dialog.querySelector('button')!.textContent).toBe('Cancel');
    expect(existing.textContent).toBe('Close');

    portals.stop();
    const late = document.createElement('div');
    late.textContent = 'Close';
    document.body.append(late);
    portals.setLanguage('zh-CN');
    await settle();
    expect(late.textContent).toBe('Close');
  });

  it('stops translating a portal once it leaves the body', async () => {
    const portals = new PortalTranslator(document.body, () => false, 'zh-CN');
    portals.start();
    const pop = document.createElement('div');
    pop.textContent = 'Close';
    document.body.append(pop);
    await settle();
    expect(pop.textContent).toBe('关闭');
    pop.remove();
    await settle();
    pop.textContent = 'Home';
    document.body.append(document.createElement('span'));
    await settle();
    expect(pop.textContent).toBe('Home');
    portals.stop();
  });
});

describe('SubtreeTranslator', () => {
  it('re-translates what is added or changed later, and switches both ways', async () => {
    const root = mount('<h1>Alerts</h1>');
    const translator = new SubtreeTranslator(root, 'zh-CN');
    translator.start();
    expect(root.querySelector('h1')!.textContent).toBe('预警');

    const added = document.createElement('button');
    added.textContent = 'Create rule';
    added.setAttribute('aria-label', 'Run scan');
    root.append(added);
    await settle();
    expect(added.textContent).toBe('创建规则');
    expect(added.getAttribute('aria-label')).toBe('执行检查');

    added.firstChild!.nodeValue = 'Disable';
    await settle();
    expect(added.textContent).toBe('停用');

    added.setAttribute('title', 'Threshold');
    await settle();
    expect(added.getAttribute('title')).toBe('阈值');

    translator.setLanguage('en-US');
    expect(root.querySelector('h1')!.textContent).toBe('Alerts');
    expect(added.textContent).toBe('Disable');
    added.firstChild!.nodeValue = 'Run scan';
    await settle();
    expect(added.textContent).toBe('Run scan');

    translator.setLanguage('zh-CN');
    expect(added.textContent).toBe('执行检查');

    translator.stop();
    added.firstChild!.nodeValue = 'Metric';
    await settle();
    expect(added.textContent).toBe('Metric');
  });

  it('nested translators share the remembered sources', async () => {
    const outer = mount('<section><p>Prepay</p></section>');
    const inner = outer.querySelector('section')!;
    const a = new SubtreeTranslator(outer, 'zh-CN');
    const b = new SubtreeTranslator(inner, 'zh-CN');
    a.start();
    b.start();
    expect(inner.textContent).toBe('预充值');
    b.setLanguage('en-US');
    a.setLanguage('en-US');
    await settle();
    expect(inner.textContent).toBe('Prepay');
    a.stop();
    b.stop();
  });
});

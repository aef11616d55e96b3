import { act, render, screen } from '@testing-library/react';
import i18next from 'i18next';
import { HeroUIProvider, Modal, ModalBody, ModalContent, ModalHeader } from '@heroui/react';
import { useState } from 'react';
import { I18nextProvider, initReactI18next } from 'react-i18next';
import { describe, expect, it } from 'vitest';
import { DomTranslator } from './DomTranslator';

async function makeI18n(lng: string) {
  const instance = i18next.createInstance();
  await instance.use(initReactI18next).init({ lng, resources: {}, react: { useSuspense: false } });
  return instance;
}

function Counter() {
  const [rows, setRows] = useState(3);
  return (
    <button title="Refresh rows" onClick={() => setRows((n) => n + 1)}>
      {`${rows} rows`}
    </button>
  );
}

describe('DomTranslator', () => {
  it('follows the i18n language and keeps application updates', async () => {
    const i18n = await makeI18n('zh-CN');
    const { container } = render(
      <I18nextProvider i18n={i18n}>
        <DomTranslator>
          <h1>Mediation controls</h1>
          <p>收益排序</p>
          <Counter />
        </DomTranslator>
      </I18nextProvider>,
    );
    const wrapper = container.querySelector('[data-dom-translator]') as HTMLElement;
    expect(wrapper.style.display).toBe('contents');
    expect(screen.getByRole('heading')).toHaveTextContent('收益排序控制');
    const button = screen.getByRole('button');
    expect(button).toHaveTextContent('3 行');

    await act(async () => button.click());
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(button).toHaveTextContent('4 行');

    await act(async () => {
      await i18n.changeLanguage('en-US');
    });
    expect(screen.getByRole('heading')).toHaveTextContent('Mediation controls');
    expect(button).toHaveTextContent('4 rows');
    // Written in Chinese: English too.
    expect(screen.getByText('Mediation')).toBeInTheDocument();

    await act(async () => button.click());
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(button).toHaveTextContent('5 rows');

    await act(async () => {
      await i18n.changeLanguage('zh-CN');
    });
    expect(button).toHaveTextContent('5 行');
  });
});

describe('DomTranslator with portals', () => {
  function Screen({ portals }: { portals: boolean }) {
    return (
      <HeroUIProvider>
        <DomTranslator portals={portals}>
          <p>Home</p>
          <Modal isOpen disableAnimation>
            <ModalContent>
              <ModalHeader>Delete</ModalHeader>
              <ModalBody>
                <span>Cancel</span>
                <span translate="no">Home Depot</span>
              </ModalBody>
            </ModalContent>
          </Modal>
        </DomTranslator>
      </HeroUIProvider>
    );
  }

  it.each([
    // [portals, the modal header in zh-CN, after switching to en-US]
    [true, '删除', 'Delete'],
    [false, 'Delete', 'Delete'],
  ])('portals=%s: the kit modal header reads %s', async (portals, zh, en) => {
    const i18n = await makeI18n('zh-CN');
    const view = render(
      <I18nextProvider i18n={i18n}>
        <Screen portals={portals} />
      </I18nextProvider>,
    );
    const dialog = await screen.findByRole('dialog');
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    // Rendered into the body, outside the wrapper.
    expect(view.container.contains(dialog)).toBe(false);
    expect(screen.getByText(zh)).toBeInTheDocument();
    expect(screen.getByText('Home Depot')).toBeInTheDocument();
    expect(screen.getByText('首页')).toBeInTheDocument();
    await act(async () => {
      await i18n.changeLanguage('en-US');
    });
    expect(screen.getByText(en)).toBeInTheDocument();
    view.unmount();
  });
});

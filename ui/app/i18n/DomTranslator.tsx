import { useEffect, useRef, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { SubtreeTranslator } from './subtreeTranslator';

export interface DomTranslatorProps {
  children?: ReactNode;
  /** Overrides the i18n language (the blocks preview shows both side by side). */
  language?: string;
}

/** A layout-neutral wrapper that shows the English texts below it in Chinese while the language is zh-CN. */
export function DomTranslator({ children, language }: DomTranslatorProps) {
  const { i18n } = useTranslation();
  const lang = language ?? i18n.language;
  const ref = useRef<HTMLDivElement>(null);
  const translator = useRef<SubtreeTranslator | null>(null);

  useEffect(() => {
    const root = ref.current;
    if (!root) return undefined;
    const instance = new SubtreeTranslator(root, lang);
    translator.current = instance;
    instance.start();
    return () => {
      instance.stop();
      translator.current = null;
    };
    // Created once per mounted wrapper; language changes go through setLanguage below.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    translator.current?.setLanguage(lang);
  }, [lang]);

  return (
    <div ref={ref} style={{ display: 'contents' }} data-dom-translator="">
      {children}
    </div>
  );
}

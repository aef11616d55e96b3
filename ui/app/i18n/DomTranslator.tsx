import { useEffect, useRef, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { PortalTranslator, SubtreeTranslator } from './subtreeTranslator';

export interface DomTranslatorProps {
  children?: ReactNode;
  /** Overrides the i18n language (the blocks preview shows both side by side). */
  language?: string;
  /**
   * Also translate what the component kit renders into the document body (modals, drawers,
   * popovers, tooltips) while this wrapper is mounted. Only the outermost wrapper of a screen sets it.
   */
  portals?: boolean;
}

/** Body children that are not portals: the application root has wrappers of its own. */
const notAPortal = (element: Element) =>
  element.id === 'root' || element.contains(document.getElementById('root'));

/** A layout-neutral wrapper that shows the English texts below it in Chinese while the language is zh-CN. */
export function DomTranslator({ children, language, portals = false }: DomTranslatorProps) {
  const { i18n } = useTranslation();
  const lang = language ?? i18n.language;
  const ref = useRef<HTMLDivElement>(null);
  const translators = useRef<{ setLanguage(language: string): void }[]>([]);

  useEffect(() => {
    const root = ref.current;
    if (!root) return undefined;
    const own = new SubtreeTranslator(root, lang);
    const portal = portals
      ? new PortalTranslator(document.body, (e) => notAPortal(e) || e.contains(root), lang)
      : null;
    translators.current = portal ? [own, portal] : [own];
    own.start();
    portal?.start();
    return () => {
      own.stop();
      portal?.stop();
      translators.current = [];
    };
    // Created once per mounted wrapper; language changes go through setLanguage below.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    for (const translator of translators.current) translator.setLanguage(lang);
  }, [lang]);

  return (
    <div ref={ref} style={{ display: 'contents' }} data-dom-translator="">
      {children}
    </div>
  );
}

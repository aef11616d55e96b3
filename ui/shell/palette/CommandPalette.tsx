// Ctrl+K (or the top bar's button): find a page, an action a page declares, or an object opened lately,
// and go there without the mouse.
import { Modal, ModalBody, ModalContent } from '@heroui/react';
import { Search } from 'lucide-react';
import { useId, useMemo, useState, type KeyboardEvent } from 'react';
import { rankPalette, type PaletteEntry, type PaletteLanguage } from './paletteModel';

const TEXT = {
  'zh-CN': {
    placeholder: '搜索页面、操作或最近打开的对象',
    empty: '没有匹配的结果',
    kinds: { page: '页面', action: '操作', recent: '最近' },
    button: '命令面板',
  },
  'en-US': {
    placeholder: 'Search pages, actions or recently opened items',
    empty: 'No matches',
    kinds: { page: 'Page', action: 'Action', recent: 'Recent' },
    button: 'Command palette',
  },
} as const;

export function paletteButtonLabel(language: PaletteLanguage): string {
  return TEXT[language].button;
}

/** Ctrl+K and Cmd+K, whatever has focus. */
export function isPaletteShortcut(
  event: Pick<globalThis.KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'>,
) {
  return (
    (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey && event.key.toLowerCase() === 'k'
  );
}

export interface CommandPaletteProps {
  isOpen: boolean;
  onOpenChange: (open: boolean) => void;
  /** Worked out when the palette opens: the user's access may have changed since. */
  entries: () => readonly PaletteEntry[];
  language: PaletteLanguage;
  onChoose: (entry: PaletteEntry) => void;
}

export function CommandPalette({ isOpen, onOpenChange, entries, language, onChoose }: CommandPaletteProps) {
  return (
    <Modal
      isOpen={isOpen}
      onOpenChange={onOpenChange}
      placement="top"
      size="xl"
      hideCloseButton
      aria-label={TEXT[language].button}
      data-testid="command-palette"
    >
      <ModalContent>
        {/* Mounted with each opening: a fresh query over the entries of that moment. */}
        <PaletteBody
          entries={entries}
          language={language}
          onChoose={(entry) => {
            onOpenChange(false);
            onChoose(entry);
          }}
        />
      </ModalContent>
    </Modal>
  );
}

function PaletteBody({
  entries,
  language,
  onChoose,
}: Pick<CommandPaletteProps, 'entries' | 'language' | 'onChoose'>) {
  const text = TEXT[language];
  const [query, setQuery] = useState('');
  const [active, setActive] = useState(0);
  const [all] = useState<readonly PaletteEntry[]>(entries);
  const listId = useId();

  const shown = useMemo(() => rankPalette(all, query), [all, query]);
  const current = shown[Math.min(active, shown.length - 1)];

  const choose = (entry: PaletteEntry | undefined) => {
    if (entry) onChoose(entry);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown') {
      event.preventDefault();
      setActive((i) => (shown.length === 0 ? 0 : (i + 1) % shown.length));
    } else if (event.key === 'ArrowUp') {
      event.preventDefault();
      setActive((i) => (shown.length === 0 ? 0 : (i - 1 + shown.length) % shown.length));
    } else if (event.key === 'Enter') {
      event.preventDefault();
      choose(current);
    }
  };

  const optionId = (entry: PaletteEntry) => `${listId}-${entry.key.replace(/[^A-Za-z0-9_-]/g, '_')}`;

  return (
    <ModalBody className="p-0">
      <div className="flex items-center gap-2 border-b border-default-200 px-4 py-3">
        <Search size={18} aria-hidden className="text-default-400" />
        <input
          autoFocus
          value={query}
          onChange={(event) => {
            setQuery(event.target.value);
            setActive(0);
          }}
          onKeyDown={onKeyDown}
          placeholder={text.placeholder}
          aria-label={text.placeholder}
          role="combobox"
          aria-expanded="true"
          aria-controls={listId}
          aria-activedescendant={current ? optionId(current) : undefined}
          aria-autocomplete="list"
          translate="no"
          className="w-full bg-transparent text-medium outline-none"
          data-testid="command-palette-input"
        />
      </div>
      <ul
        id={listId}
        role="listbox"
        aria-label={text.button}
        className="max-h-96 overflow-y-auto p-2"
        translate="no"
      >
        {shown.length === 0 ? (
          <li role="presentation" className="px-3 py-6 text-center text-small text-default-500">
            {text.empty}
          </li>
        ) : (
          shown.map((entry) => {
            const selected = entry === current;
            return (
              <li
                key={entry.key}
                id={optionId(entry)}
                role="option"
                aria-selected={selected}
                data-palette-kind={entry.kind}
                onMouseDown={(event) => event.preventDefault()}
                onClick={() => choose(entry)}
                className={`flex cursor-pointer items-center justify-between gap-3 rounded-medium px-3 py-2 ${
                  selected
                    ? 'bg-primary-50 text-primary-700 dark:bg-primary-100/20 dark:text-primary-300'
                    : ''
                }`}
              >
                <span className="truncate">{entry.label}</span>
                <span className="shrink-0 text-tiny text-default-500">
                  {entry.context ? `${entry.context} · ` : ''}
                  {text.kinds[entry.kind]}
                </span>
              </li>
            );
          })
        )}
      </ul>
    </ModalBody>
  );
}

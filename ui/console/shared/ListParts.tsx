// The pieces every record list is made of: a card with its rows, a row, a bar of actions.
import { Button, Dropdown, DropdownItem, DropdownMenu, DropdownTrigger } from '@heroui/react';
import { MoreHorizontal } from 'lucide-react';
import type { ReactNode } from 'react';
import { EmptyCard } from '../../app/blocks/EmptyCard';
import { Panel, PanelBody, PanelHeader, Tag } from '../../app/blocks/StaticParts';
import type { PageWrite } from './pageAction';
import { PageWriteStatus } from './PageWriteStatus';
import { IdCell } from './ValueCells';

/** A card of rows, titled when `title` is given; the empty card instead when there are none. */
export function ListCard({
  title,
  empty,
  count,
  children,
  ...attributes
}: {
  title?: ReactNode;
  empty: string;
  count: number;
  children: ReactNode;
} & Record<`data-${string}`, string>) {
  if (count === 0) return <EmptyCard label={empty} />;
  return (
    <Panel {...attributes}>
      {title ? (
        <PanelHeader className="flex flex-col items-start gap-0.5 text-sm font-semibold">{title}</PanelHeader>
      ) : null}
      <PanelBody className={title ? 'pt-0' : undefined}>{children}</PanelBody>
    </Panel>
  );
}

/** One record in a ListCard; `layout` adds the row's own grid or flex classes. */
export function ListRow({
  layout,
  children,
  ...attributes
}: { layout: string; children: ReactNode } & Record<`data-${string}`, string | undefined>) {
  return (
    <div
      className={`items-center gap-2 border-b border-divider py-2 last:border-b-0 ${layout}`}
      {...attributes}
    >
      {children}
    </div>
  );
}

/** An action as data: what a row or a page offers, decided by the model, drawn here. */
export interface PageAction {
  label: string;
  onPress: () => void;
  primary?: boolean;
  /** Irreversible actions (delete, revoke): drawn in the danger colour; they ask first. */
  danger?: boolean;
  /** A switch: its colour says which way it goes. */
  tone?: 'success' | 'warning';
  disabled?: boolean;
}

// The kit's flat danger text is too faint on its tint in the light theme.
const DANGER_TEXT = 'text-danger-700 dark:text-danger-500';

export function ActionButtons({ actions }: { actions: readonly PageAction[] }) {
  return (
    <div className="flex flex-wrap gap-1">
      {actions.map((action) => (
        <Button
          key={action.label}
          size="sm"
          variant={action.primary ? 'solid' : 'flat'}
          color={action.primary ? 'primary' : action.danger ? 'danger' : (action.tone ?? 'default')}
          className={action.danger ? DANGER_TEXT : undefined}
          isDisabled={action.disabled}
          onPress={action.onPress}
        >
          {action.label}
        </Button>
      ))}
    </div>
  );
}

/** More of what a row or a page offers, behind a "…" button named `label`; each item is its label. */
export function ActionMenu({
  label,
  actions,
  isDisabled,
  variant = 'flat',
}: {
  label: string;
  actions: readonly PageAction[];
  isDisabled?: boolean;
  variant?: 'flat' | 'light';
}) {
  return (
    <Dropdown isDisabled={isDisabled}>
      <DropdownTrigger>
        <Button isIconOnly size="sm" variant={variant} aria-label={label}>
          <MoreHorizontal size={16} aria-hidden />
        </Button>
      </DropdownTrigger>
      <DropdownMenu
        aria-label={label}
        disabledKeys={actions.filter((action) => action.disabled).map((action) => action.label)}
        onAction={(key) => actions.find((action) => action.label === key)?.onPress()}
      >
        {actions.map((action) => (
          <DropdownItem
            key={action.label}
            className={action.danger ? 'text-danger' : undefined}
            color={action.danger ? 'danger' : 'default'}
          >
            {action.label}
          </DropdownItem>
        ))}
      </DropdownMenu>
    </Dropdown>
  );
}

/** The bar above a page's lists: what the page is about and what it offers. */
export function ActionBar({
  title,
  description,
  actions,
}: {
  title: string;
  description?: string;
  actions: readonly PageAction[];
}) {
  return (
    <div className="flex flex-wrap items-center justify-between gap-2">
      <div>
        <div className="text-sm font-semibold">{title}</div>
        {description ? <div className="text-xs text-default-500">{description}</div> : null}
      </div>
      <ActionButtons actions={actions} />
    </div>
  );
}

/**
 * A record's name (data) over its id with a copy button: the first cell of most rows. `line` is a line
 * of the record's own words under the name (data too); `idKind` marks the id for pages that find it.
 */
export function RecordHead({
  name,
  id,
  idLabel,
  line,
  idKind,
}: {
  name: string;
  id?: string;
  idLabel?: string;
  line?: string;
  idKind?: string;
}) {
  return (
    <div className="min-w-0">
      <div className="truncate text-sm font-medium" translate="no">
        {name}
      </div>
      {line !== undefined ? (
        <div className="truncate text-xs text-default-500" translate="no">
          {line}
        </div>
      ) : null}
      {id ? (
        <span data-copy-id={idKind} className="inline-flex">
          <IdCell id={id} label={idLabel ?? ''} className="text-default-500" />
        </span>
      ) : null}
    </div>
  );
}

/**
 * The box above a list that offers to create a record in a dialog: its title (with a word of data beside
 * it), the write's status while the dialog is closed (the open dialog shows it), and the opening button.
 */
export function CreateBox({
  title,
  tag,
  write,
  dialogOpen,
  action,
  disabled,
  onOpen,
}: {
  title: string;
  tag?: string;
  write: Pick<PageWrite, 'status' | 'error' | 'errorFromServer' | 'setError'>;
  dialogOpen: boolean;
  action: string;
  disabled: boolean;
  onOpen: () => void;
}) {
  return (
    <div className="flex flex-wrap items-center justify-between gap-3 rounded-xl border border-divider p-3">
      <div className="flex flex-col gap-1">
        <div className="flex items-center gap-2">
          <span className="text-sm font-semibold">{title}</span>
          {tag ? <Tag translate="no">{tag}</Tag> : null}
        </div>
        {dialogOpen ? null : <PageWriteStatus write={write} />}
      </div>
      <Button
        color="primary"
        size="sm"
        isDisabled={disabled}
        onPress={() => {
          write.setError('');
          onOpen();
        }}
      >
        {action}
      </Button>
    </div>
  );
}

import { Button, Input, Textarea, ModalBody, ModalContent, ModalFooter, ModalHeader } from '@heroui/react';
import { useEffect, useRef, useState, type FormEvent, type ReactNode } from 'react';
import { refusalText } from '../../app/blocks/refusals';
import { pickText, useUiLanguage } from '../../app/blocks/uiLanguage';
import {
  fieldOfRefusal,
  generalProblems,
  problemsByField,
  submitGate,
  submitOnce,
  type FieldProblem,
} from './formModel';
import type { PageWrite } from './pageAction';
import { DialogShell, type DialogPlacement } from './DialogShell';
import { PageWriteStatus } from './PageWriteStatus';
import { wordView } from './vocabulary';

type TextKeys<V> = { [K in keyof V]: V[K] extends string | boolean ? K : never }[keyof V] & string;

export interface FormField<K extends string> {
  key: K;
  label: string;
  /**
   * `switch` is an on/off value (a boolean), labelled with the vocabulary words `on` and `off`;
   * `multiline` a text of a few lines (a note, a reason).
   */
  type?: 'text' | 'password' | 'url' | 'email' | 'number' | 'switch' | 'multiline';
  on?: string;
  off?: string;
  placeholder?: string;
  description?: string;
  autoComplete?: string;
  /** Ids, URLs and codes: monospace and never translated. */
  mono?: boolean;
  /** The name the server gives this field in its refusals, when it is not `key`. */
  serverName?: string;
}

export interface FormDialogProps<V extends object> {
  isOpen: boolean;
  title: string;
  /** A line under the title (may hold data marked translate="no"). */
  description?: ReactNode;
  fields: readonly FormField<TextKeys<V>>[];
  values: V;
  onValuesChange: (values: V) => void;
  /** Checks before sending: problems naming a field show under it, the others in the error box. */
  validate?: (values: V) => readonly FieldProblem<TextKeys<V>>[];
  /**
   * Problems shown while the user types (an amount over the balance); submit stays disabled while
   * there are any. One with an empty message holds submit back without marking its field (an
   * amount not typed yet).
   */
  live?: (values: V) => readonly FieldProblem<TextKeys<V>>[];
  /** The page's write state: its status line and error box show in the dialog, and it is busy meanwhile. */
  write: Pick<PageWrite, 'status' | 'error' | 'errorFromServer' | 'busy' | 'setError'>;
  submitLabel: string;
  /** Sends the form; called once at a time, and only when `validate` found nothing. */
  onSubmit: (values: V) => unknown;
  onClose: () => void;
  /** Opened to ask for what an action lacks: the error that says so stays (others are cleared on open). */
  keepErrorOnOpen?: boolean;
  /** Content above the fields (a note, a list the form adds to). */
  children?: ReactNode;
  /** Content under the fields (pickers and lists that follow the form's own fields). */
  below?: ReactNode;
  /** Extra footer buttons, before the submit button (a reset). */
  footer?: ReactNode;
  /** Wide dialogs for forms built mostly of `children` (pickers, saved lists). */
  size?: 'lg' | '3xl';
  /** The close button's label: "取消" for a form that sends, "关闭" where closing keeps the changes. */
  closeLabel?: readonly [string, string];
  /** `right`: a drawer sliding in from the right (settings beside the page they change). */
  placement?: DialogPlacement;
}

const CANCEL = ['取消', 'Cancel'] as const;

/**
 * A form in a dialog: fields with their own errors, the write's status line, one submission at a
 * time. The page keeps the values, so a failed submission leaves every typed value in place.
 */
export function FormDialog<V extends object>({
  isOpen,
  title,
  description,
  fields,
  values,
  onValuesChange,
  validate,
  live,
  write,
  submitLabel,
  onSubmit,
  onClose,
  keepErrorOnOpen = false,
  children,
  below,
  footer,
  size = 'lg',
  closeLabel = CANCEL,
  placement = 'center',
}: FormDialogProps<V>) {
  const language = useUiLanguage();
  const gate = useRef(submitGate());
  const [sending, setSending] = useState(false);
  const [problems, setProblems] = useState<readonly FieldProblem<TextKeys<V>>[]>([]);
  const busy = sending || write.busy;
  const { setError } = write;

  // A dialog opens without the error of an earlier write.
  useEffect(() => {
    if (isOpen && !keepErrorOnOpen) setError('');
  }, [isOpen, keepErrorOnOpen, setError]);

  const refusalField = write.error
    ? fieldOfRefusal(refusalText(write.error, language).field, fields)
    : undefined;
  const liveProblems = live?.(values) ?? [];
  const shown = [...liveProblems.filter((problem) => problem.message !== ''), ...problems];
  const byField = problemsByField(shown);
  const general = generalProblems(shown);
  const held = liveProblems.length > 0;

  const submit = (event?: FormEvent) => {
    event?.preventDefault();
    if (gate.current.busy || write.busy || held) return;
    const found = validate?.(values) ?? [];
    setProblems(found);
    if (found.length > 0) {
      write.setError('');
      return;
    }
    setSending(true);
    void submitOnce(gate.current, () => onSubmit(values)).finally(() => setSending(false));
  };

  const change = (key: TextKeys<V>, value: string | boolean) => {
    setProblems((previous) => previous.filter((problem) => problem.field !== key));
    onValuesChange({ ...values, [key]: value });
  };

  return (
    <DialogShell isOpen={isOpen} onClose={onClose} placement={placement} size={size}>
      <ModalContent>
        <form onSubmit={submit} noValidate data-form-dialog="" className="flex min-h-0 flex-1 flex-col">
          <ModalHeader className="flex flex-col gap-0.5">
            <span>{title}</span>
            {description ? <span className="text-xs font-normal text-default-500">{description}</span> : null}
          </ModalHeader>
          <ModalBody className="flex flex-col gap-4">
            {children}
            {fields.map((field) => {
              if (field.type === 'switch') {
                const on = values[field.key] === true;
                return (
                  <div key={field.key} className="flex items-center gap-2 text-sm">
                    <span>{field.label}</span>
                    <Button
                      size="sm"
                      variant="flat"
                      color={on ? 'success' : 'default'}
                      aria-pressed={on}
                      onPress={() => change(field.key, !on)}
                    >
                      {wordView(on ? (field.on ?? 'enabled') : (field.off ?? 'disabled'), language).text}
                    </Button>
                  </div>
                );
              }
              const problem =
                byField[field.key] ??
                (refusalField === field.key ? refusalText(write.error, language).text : undefined);
              const common = {
                name: field.key,
                label: field.label,
                labelPlacement: 'outside',
                placeholder: field.placeholder,
                description: field.description,
                value: values[field.key] as string,
                onValueChange: (text: string) => change(field.key, text),
                isInvalid: problem !== undefined,
                errorMessage: problem,
                classNames: field.mono ? { input: 'font-mono' } : undefined,
                translate: field.mono ? 'no' : undefined,
              } as const;
              return field.type === 'multiline' ? (
                <Textarea key={field.key} {...common} minRows={2} maxRows={4} />
              ) : (
                <Input
                  key={field.key}
                  {...common}
                  type={field.type ?? 'text'}
                  autoComplete={field.autoComplete}
                />
              );
            })}
            {general.length > 0 ? (
              <div
                role="alert"
                className="rounded-lg border border-danger-200 bg-danger-50 px-3 py-2 text-sm text-danger-700"
              >
                {general[0]}
              </div>
            ) : null}
            {below}
            <PageWriteStatus write={write} />
          </ModalBody>
          <ModalFooter>
            <Button variant="light" onPress={onClose}>
              {pickText(closeLabel, language)}
            </Button>
            {footer}
            <Button color="primary" type="submit" isDisabled={busy || held} isLoading={busy}>
              {submitLabel}
            </Button>
          </ModalFooter>
        </form>
      </ModalContent>
    </DialogShell>
  );
}

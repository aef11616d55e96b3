import { Button, Modal, ModalBody, ModalContent, ModalFooter, ModalHeader } from '@heroui/react';
import { useCallback, useRef, useState, type ReactNode } from 'react';
import { pickText, useUiLanguage } from '../../app/blocks/uiLanguage';
import { submitGate, submitOnce } from './formModel';
import type { PageWrite } from './pageAction';
import { PageWriteStatus } from './PageWriteStatus';

/** One line of what exactly will happen: the amount, the payee, the key prefix, the URL. */
export interface ConfirmFact {
  label: string;
  /** A kit cell (MoneyCell, IdCell ...) or plain text; plain text is shown as data, untranslated. */
  value: ReactNode;
}

export interface ConfirmRequest {
  title: string;
  /** What will happen, in a sentence ("The key stops working at once; this cannot be undone."). */
  message: string;
  facts?: readonly ConfirmFact[];
  confirmLabel: string;
  tone?: 'danger' | 'warning';
  /** The action; resolves true when done (the dialog closes), false when refused (it stays open). */
  run: () => Promise<boolean>;
}

export interface ConfirmDialogProps {
  request: ConfirmRequest | null;
  write?: Pick<PageWrite, 'status' | 'error' | 'errorFromServer' | 'busy'>;
  onClose: () => void;
}

/** What exactly an action acts on, in the confirmation's tone; also for a form that confirms (a rejection). */
export function ConfirmFacts({
  facts,
  tone = 'danger',
}: {
  facts: readonly ConfirmFact[];
  tone?: 'danger' | 'warning';
}) {
  return (
    <dl
      className={`grid grid-cols-[auto_1fr] gap-x-3 gap-y-1 rounded-lg border px-3 py-2 text-sm ${
        tone === 'danger' ? 'border-danger-200 bg-danger-50' : 'border-warning-200 bg-warning-50'
      }`}
      data-confirm-facts=""
    >
      {facts.map((fact) => (
        <div key={fact.label} className="contents">
          <dt className="text-default-600">{fact.label}</dt>
          <dd
            className="min-w-0 break-all font-medium text-foreground"
            translate={typeof fact.value === 'string' ? 'no' : undefined}
          >
            {fact.value}
          </dd>
        </div>
      ))}
    </dl>
  );
}

/** A confirmation for an irreversible action that names what it acts on; one confirmation at a time. */
export function ConfirmDialog({ request, write, onClose }: ConfirmDialogProps) {
  const language = useUiLanguage();
  const gate = useRef(submitGate());
  const [sending, setSending] = useState(false);
  const busy = sending || (write?.busy ?? false);
  const confirm = () => {
    if (!request || gate.current.busy) return;
    setSending(true);
    let done = false;
    void submitOnce(gate.current, async () => {
      done = await request.run();
    }).finally(() => {
      setSending(false);
      if (done) onClose();
    });
  };
  const tone = request?.tone ?? 'danger';
  return (
    <Modal
      isOpen={request !== null}
      onOpenChange={(next) => !next && !busy && onClose()}
      placement="center"
      size="md"
    >
      <ModalContent role="alertdialog">
        {request ? (
          <>
            <ModalHeader
              className={
                tone === 'danger'
                  ? 'text-danger-700 dark:text-danger-500'
                  : 'text-warning-700 dark:text-warning-500'
              }
            >
              {request.title}
            </ModalHeader>
            <ModalBody className="flex flex-col gap-3">
              <p className="text-sm">{request.message}</p>
              {request.facts && request.facts.length > 0 ? (
                <ConfirmFacts facts={request.facts} tone={tone} />
              ) : null}
              {write ? <PageWriteStatus write={write} /> : null}
            </ModalBody>
            <ModalFooter>
              <Button variant="light" onPress={onClose} isDisabled={busy}>
                {pickText(['取消', 'Cancel'], language)}
              </Button>
              <Button
                color={tone}
                onPress={confirm}
                isDisabled={busy}
                isLoading={busy}
                data-confirm-action=""
              >
                {request.confirmLabel}
              </Button>
            </ModalFooter>
          </>
        ) : null}
      </ModalContent>
    </Modal>
  );
}

/**
 * A page's confirmation: `ask` opens it for one request, `dialog` is the element to place in the page.
 */
export function useConfirmation(write?: ConfirmDialogProps['write']): {
  ask: (request: ConfirmRequest) => void;
  dialog: ReactNode;
} {
  const [request, setRequest] = useState<ConfirmRequest | null>(null);
  const clear = write && 'setError' in write ? (write as Pick<PageWrite, 'setError'>).setError : undefined;
  // A new confirmation starts without the previous write's error.
  const ask = useCallback(
    (next: ConfirmRequest) => {
      clear?.('');
      setRequest(next);
    },
    [clear],
  );
  return { ask, dialog: <ConfirmDialog request={request} write={write} onClose={() => setRequest(null)} /> };
}

import { useCallback, useState } from 'react';

/** A form dialog's state: whether it is open and what it holds, kept by the page across reloads. */
export interface DialogForm<V> {
  values: V;
  /** Opens the dialog, with these values when given (a record to edit), else with what it held. */
  open: (values?: V) => void;
  /** After a write: on success the dialog closes and starts afresh; a refusal keeps everything typed. */
  settle: (ok: boolean) => boolean;
  /** What FormDialog takes from it. */
  dialog: { isOpen: boolean; values: V; onValuesChange: (values: V) => void; onClose: () => void };
}

export function useDialogForm<V>(fresh: () => V): DialogForm<V> {
  const [values, setValues] = useState(fresh);
  const [isOpen, setOpen] = useState(false);
  const open = useCallback((next?: V) => {
    if (next !== undefined) setValues(next);
    setOpen(true);
  }, []);
  const close = useCallback(() => setOpen(false), []);
  const settle = useCallback(
    (ok: boolean) => {
      if (ok) {
        setValues(fresh());
        setOpen(false);
      }
      return ok;
    },
    [fresh],
  );
  return { values, open, settle, dialog: { isOpen, values, onValuesChange: setValues, onClose: close } };
}

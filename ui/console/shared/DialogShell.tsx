// The frame a kit dialog sits in: a centred modal, or a drawer from the right for settings that sit
// beside the page they change. Header, body and footer are the modal's in both.
import { Drawer, Modal } from '@heroui/react';
import type { ReactNode } from 'react';

export type DialogPlacement = 'center' | 'right';

export function DialogShell({
  isOpen,
  onClose,
  placement,
  size,
  children,
}: {
  isOpen: boolean;
  onClose: () => void;
  placement: DialogPlacement;
  /** The modal's width; a drawer is always medium. */
  size: 'lg' | '3xl';
  children: ReactNode;
}) {
  const shell = {
    isOpen,
    onOpenChange: (next: boolean) => !next && onClose(),
    scrollBehavior: 'inside',
  } as const;
  return placement === 'right' ? (
    <Drawer {...shell} placement="right" size="md">
      {children}
    </Drawer>
  ) : (
    <Modal {...shell} placement="center" size={size}>
      {children}
    </Modal>
  );
}

import { Button, Input, Modal, ModalBody, ModalContent, ModalFooter, ModalHeader } from '@heroui/react';
import { useRef, useState } from 'react';

/** The full key, shown once: it lives only in this dialog's state and is dropped when it closes. */
export function IssuedKeyDialog({ issued, onClose }: { issued: string | null; onClose: () => void }) {
  const [copied, setCopied] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  const copy = async () => {
    if (!issued) return;
    try {
      await navigator.clipboard.writeText(issued);
      setCopied(true);
    } catch {
      // No clipboard access: select the key so the user can copy it by hand.
      input.current?.select();
    }
  };
  return (
    <Modal
      isOpen={issued !== null}
      onOpenChange={(next) => {
        if (next) return;
        setCopied(false);
        onClose();
      }}
      placement="center"
      size="lg"
      isDismissable={false}
    >
      <ModalContent>
        <ModalHeader className="flex flex-col gap-0.5">
          <span>API Key 已创建</span>
          <span className="text-xs font-normal text-default-500">
            完整密钥只显示这一次，关闭后无法再次查看。
          </span>
        </ModalHeader>
        <ModalBody>
          <Input
            ref={input}
            aria-label="完整密钥"
            readOnly
            value={issued ?? ''}
            classNames={{ input: 'font-mono' }}
            translate="no"
            data-issued-key=""
          />
          {copied ? <p className="text-xs text-success-600">已复制</p> : null}
        </ModalBody>
        <ModalFooter>
          <Button variant="flat" onPress={() => void copy()}>
            复制
          </Button>
          <Button
            color="primary"
            onPress={() => {
              setCopied(false);
              onClose();
            }}
          >
            我已保存
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}

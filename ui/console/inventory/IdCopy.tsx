// An identifier as a person reads and copies it: monospace, with a copy button, never translated.
import { Snippet } from '@heroui/react';

export function IdCopy({ id, kind }: { id: string; kind: string }) {
  if (id === '') return null;
  return (
    <Snippet
      symbol=""
      size="sm"
      variant="flat"
      codeString={id}
      translate="no"
      data-copy-id={kind}
      classNames={{ base: 'h-6 gap-1 px-1.5 py-0', pre: 'font-mono text-xs' }}
    >
      {id}
    </Snippet>
  );
}

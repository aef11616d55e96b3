import type { PageWrite } from '../shared';

/**
 * One inventory write with the page's own texts: `statusText` while it runs, `doneText` after it,
 * the failure's message (or `fallback`) in the error box. `keepStatus` leaves the status line as it
 * stood when the write failed. Resolves to success; one write at a time, as every page write.
 */
export async function inventoryWrite(
  write: PageWrite,
  texts: { statusText: string; doneText: string; fallback: string; keepStatus?: boolean },
  operation: () => Promise<unknown>,
  reload: () => void,
): Promise<boolean> {
  const ok = await write.run(texts.statusText, operation, undefined, texts.fallback);
  if (ok) {
    write.setStatus(texts.doneText);
    reload();
  } else if (texts.keepStatus) {
    write.setStatus(texts.statusText);
  }
  return ok;
}

// English texts of the distribution pages that the shared dictionary does not cover yet.
export const DISTRIBUTION_TEXT_ZH: Readonly<Record<string, string>> = {
  Payee: '收款方',
};

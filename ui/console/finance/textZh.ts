// English texts of the finance pages that the shared dictionary does not cover yet.
export const FINANCE_TEXT_ZH: Readonly<Record<string, string>> = {
  Settlement: '结算单',
  'Approval pending': '审批中',
  Rejected: '已拒绝',
  'No available balance': '暂无可提现余额',
  'Amount exceeds available balance': '金额超过可提现余额',
  'Amount allows at most 6 decimal places': '金额最多保留 6 位小数',
  'Withdrawal request failed': '提现申请失败',
  'Read only': '只读',
  // The report table (shared by the report, reconcile and relation pages).
  'Show more': '显示更多',
};

// The finance pages' texts written in Chinese, as an en-US user sees them.
export const FINANCE_TEXT_EN: Readonly<Record<string, string>> = {
  '对比预估收益和实际结算，处理差异。':
    'Compare estimated revenue with actual settlement and handle the differences.',
  '核对本期结算金额，以及每条收款明细的付款状态。':
    "Check this period's settlement amounts and each payee line's payment status.",
  '查看可提现余额、提现申请和付款进度。':
    'See withdrawable balances, withdrawal requests and payment progress.',
  提现处理: 'Withdrawal handling',
  提现编号: 'Withdrawal ID',
  正在提交提现申请: 'Submitting the withdrawal request',
  提交人: 'Submitter',
  审批人: 'Approver',
  '此操作不可撤销。': 'This cannot be undone.',
  返回: 'Back',
  更多提现操作: 'More payout actions',
  暂无提现申请: 'No withdrawal requests yet',
  申请时间: 'Requested at',
  投放视角不可申请提现: 'The advertiser view cannot request withdrawals',
  申请信息: 'Request details',
  不可用: 'Unavailable',
  可申请: 'Can request',
  '申请前先确认可提现余额、收款对象和提现金额。':
    'Before requesting, check the withdrawable balance, the payee and the amount.',
  审批处理: 'Approval',
  平台处理: 'Platform handling',
  '审批、拒绝和取消操作都保留在提现记录旁边。':
    'Approve, reject and cancel stay beside the withdrawal records.',
  '付款账户和付款动作与申请信息分开，避免误操作。':
    'The paying account and the pay action stay apart from the request details to avoid mistakes.',
  可提现: 'Withdrawable',
  申请数: 'Requests',
  最近申请: 'Latest request',
  正在创建审批: 'Creating the approval',
  正在更新审批结果: 'Updating the approval result',
  正在标记付款: 'Marking as paid',
  '确认{x}': 'Confirm {x}',
  确认付款: 'Confirm payment',
  确认拒绝: 'Confirm rejection',
  确认取消: 'Confirm cancellation',
  确认通过: 'Confirm approval',
  待审批: 'Awaiting approval',
};

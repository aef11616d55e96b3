// What a zh-CN user sees for the English texts of the alert page.
export const ALERTS_TEXT_ZH: Readonly<Record<string, string>> = {
  Enable: '启用',
  scanned: '已检查',
  fired: '已触发',
  skipped: '已跳过',
  failed: '失败',
  'Metric is required': '请填写检查指标',
  'Threshold is required': '请填写阈值',
  'Threshold must be numeric': '阈值必须是数字',
  'Window is required': '请填写检查周期',
  'Operator is required': '请填写判断条件',
  'Alert operation failed': '预警操作失败',
  'Channel is required': '请填写通知渠道',
  'Target is required': '请填写接收地址',
};

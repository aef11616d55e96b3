// What a zh-CN user sees for the English texts of the developer access page.
export const OPEN_API_TEXT_ZH: Readonly<Record<string, string>> = {
  'Unnamed key': '未命名密钥',
  'Reporting key': '报表密钥',
  'Name is required': '请填写名称',
  'At least one scope is required': '至少需要一个访问范围',
  'Webhook URL must start with http:// or https://': '通知地址必须以 http:// 或 https:// 开头',
  'At least one event is required': '至少需要一个通知事件',
};

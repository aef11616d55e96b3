// What a zh-CN user sees for the English texts of the ad source, account and settings pages.
export const SUPPLY_TEXT_ZH: Readonly<Record<string, string>> = {
  current: '进行中',
  'Vault credential is required': '请填写已保存授权',
  'Network is required': '请填写广告源',
  'Credential ref is required': '请填写已保存授权',
  'API key is required': '请填写访问密钥',
  'HTTPS report endpoint is required': '报表地址必须是 HTTPS 地址',
  'is required': '为必填项',
};

// What a zh-CN user sees for the English texts of the media app, ad space and ad unit pages.
export const INVENTORY_TEXT_ZH: Readonly<Record<string, string>> = {
  'Account is required': '请选择账户',
  'Name is required': '请填写名称',
};

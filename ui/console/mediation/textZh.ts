// What a zh-CN user sees for the English texts of the mediation page.
export const MEDIATION_TEXT_ZH: Readonly<Record<string, string>> = {
  'Ad unit is required': '请填写广告位',
  'At least one network is required': '至少填写一个广告源',
  'Floor eCPM must be a non-negative number': '最低 eCPM 必须是不小于 0 的数字',
};

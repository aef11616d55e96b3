// The home page's texts written in Chinese, as an en-US user sees them.
export const DASHBOARD_TEXT_EN: Readonly<Record<string, string>> = {
  运营总览: 'Operations overview',
  '查看收益、投放、结算和待处理事项。': 'See revenue, delivery, settlements and what needs attention.',
};

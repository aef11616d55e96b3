// The mediation page's texts written in Chinese, as an en-US user sees them.
export const MEDIATION_TEXT_EN: Readonly<Record<string, string>> = {
  暂无排序数据: 'No ranking yet',
  评分: 'Score',
  这个广告位还没有保存排序规则: 'This ad unit has no saved rule yet',
  收益排序规则不完整: 'The mediation rule is incomplete',
  '按收益表现调整广告源请求顺序和最低收益要求。': 'Order networks and set the floor by yield performance.',
  重新排序: 'Rank again',
  '最低 eCPM': 'Floor eCPM',
  '最低 eCPM {x} / 更新时间 {x}': 'Floor eCPM {x} / updated {x}',
  广告位列表加载失败: 'The ad unit list failed to load',
  仅列出前: 'Only the first',
  个广告位: 'ad units are listed',
};

import type { Tone } from './tone';

export interface StripItem {
  title: string;
  status: string;
  tone?: Tone;
  description?: string;
}

export interface StripDefinition {
  title: string;
  items: readonly StripItem[];
}

type Row = [title: string, status: string, tone: Tone, description: string];

/** A strip item's state: its status word and the tone that goes with it, chosen together. */
export type StripState = readonly [status: string, tone: Tone];

/** The items of a strip that follows the page's state: each row's state is picked once, as a pair. */
export function stripItems(
  ...rows: readonly (readonly [title: string, state: StripState, description: string])[]
): StripItem[] {
  return rows.map(([title, [status, tone], description]) => ({ title, status, tone, description }));
}

function focus(...rows: Row[]): StripDefinition {
  return {
    title: '本页重点',
    items: rows.map(([title, status, tone, description]) => ({ title, status, tone, description })),
  };
}

export const PAGE_FOCUS = {
  networks: focus(
    ['可接入广告源', '可用', 'good', '查看每个广告源支持的格式、币种和收益数据。'],
    ['所需授权信息', '待确认', 'warning', '接入前确认账号、密钥或合作方编号是否齐全。'],
    ['可投放位置', '已列出', 'neutral', '确认广告源能服务哪些广告位和应用。'],
  ),
  report: focus(
    ['报表内容', '可调整', 'good', '选择汇总方式和要查看的指标。'],
    ['常用配置', '可复用', 'neutral', '保存常看的报表，下次直接打开。'],
    ['导出前检查', '需确认', 'warning', '导出前确认字段、行数和缺失项。'],
  ),
  accounts: focus(
    ['授权状态', '需检查', 'warning', '确认广告源账号是否已经授权。'],
    ['账号归属', '已关联', 'good', '查看外部账号属于哪个商户或平台。'],
    ['收益数据', '可拉取', 'neutral', '确认账号是否能拉取广告位和收益数据。'],
  ),
  adUnits: focus(
    ['广告位信息', '已填写', 'neutral', '确认名称、应用包名、站点域名和所属账号。'],
    ['展示形式', '已选择', 'good', '确认广告格式和系统平台。'],
    ['启用条件', '需审核', 'warning', '审核通过并启用后才能正式承接投放。'],
  ),
  downline: focus(
    ['下游收益', '已汇总', 'neutral', '查看当前代理和下游伙伴的收益明细。'],
    ['分成金额', '已计算', 'good', '总收入、平台留存、伙伴分成和净额放在一起核对。'],
    ['提现影响', '待复核', 'warning', '确认下游结算会怎样影响可提现余额。'],
  ),
  agentRelations: focus(
    ['代理层级', '已保护', 'good', '代理只能查看自己负责的下游伙伴。'],
    ['关系变更', '需审批', 'warning', '更换上级、调整下游或修改分成前需要确认。'],
    ['数据边界', '已限制', 'neutral', '同级代理和平台留存不会出现在代理视角里。'],
  ),
  commissionRules: focus(
    ['分成比例', '已计算', 'good', '商户净额、代理分成和平台留存一起核对。'],
    ['影响金额', '需复核', 'warning', '规则变更前先看对结算和提现的影响。'],
    ['生效记录', '已保留', 'neutral', '保留生效时间、审批人和历史值，便于解释旧账单。'],
  ),
  settlements: focus(
    ['付款状态', '逐条显示', 'neutral', '这份 30 天结算单没有整单状态，每条明细显示平台给出的付款状态。'],
    ['收款明细', '按视角展示', 'neutral', '商户只看自己的收款明细，平台可看完整上下文。'],
    ['关账记录', '可导出', 'good', '金额、周期、明细和出账时间集中供财务复核。'],
  ),
  reconcile: focus(
    ['预估与实收', '已对比', 'neutral', '把预估收益、实际结算和上期数据放在一起看。'],
    ['差异复核', '待处理', 'warning', '突出比例、毛利和实收费用的异常变化。'],
    ['调整记录', '待确认', 'neutral', '页面围绕结算调整组织，而不是只看原始表格。'],
  ),
  alerts: focus(
    ['预警规则', '已启用', 'good', '检查指标、阈值、时间窗口和通知方式。'],
    ['检查结果', '可手动检查', 'neutral', '查看已检查、已触发、已跳过和失败数量。'],
    ['通知方式', '需确认', 'warning', '在规则旁边确认预警会发到哪里。'],
  ),
  creatives: focus(
    ['素材信息', '草稿', 'neutral', '提交审核前确认素材类型和素材地址。'],
    ['审核状态', '排队中', 'warning', '审核状态决定素材能否再次提交。'],
    ['可投放状态', '需通过', 'neutral', '审核通过的素材可用于活动和广告创建。'],
  ),
  prepay: focus(
    ['可用余额', '已显示', 'good', '充值时展示币种、可用金额和累计消耗。'],
    ['充值记录', '可新增', 'neutral', '记录充值前确认金额和币种。'],
    ['消耗提醒', '需关注', 'warning', '余额不足影响投放前给出提醒。'],
  ),
  mediation: focus(
    ['参与排序的广告源', '已排序', 'good', '查看当前广告位会优先请求哪些广告源。'],
    ['收益表现', '已计算', 'neutral', '根据 eCPM、填充率和得分判断排序。'],
    ['最低收益要求', '需确认', 'warning', '调整底价前确认广告位和广告源列表。'],
  ),
  openApi: focus(
    ['外部系统访问', '可用', 'good', '查看密钥、可用权限、过期时间和停用操作。'],
    ['系统通知地址', '已启用', 'neutral', '确认外部系统接收哪些事件通知。'],
    ['投递记录', '可查看', 'warning', '查看通知是否成功发送到外部系统。'],
  ),
  aiCopilot: focus(
    ['可用建议', '5 类', 'good', '支持收益解释、付款预测、广告源推荐、异常发现和广告位优化。'],
    ['人工确认', '必须', 'warning', 'AI 只生成建议，投放、付款和设置变更仍需人工确认。'],
    ['数据范围', '已限制', 'neutral', '建议只使用当前角色可查看的数据。'],
  ),
  auditTrail: focus(
    ['重要操作', '已记录', 'good', '集中查看付款、授权、通知、代理关系、分成和 AI 确认操作。'],
    ['导出记录', '可准备', 'warning', '财务和平台管理员可导出处理记录。'],
    ['失败记录', '已保留', 'neutral', '失败通知、失败付款和被拒绝建议仍可查询。'],
  ),
  yield: focus(
    ['优化建议', '已生成', 'good', '根据收益、填充率和 CPM 生成可复核建议。'],
    ['预估影响', '需复核', 'warning', '先看预估提升，再决定是否调整。'],
    ['审批状态', '需确认', 'neutral', '建议通过审批后才能变成排序或活动变更。'],
  ),
} as const satisfies Record<string, StripDefinition>;

export type PageFocusKind = keyof typeof PAGE_FOCUS;

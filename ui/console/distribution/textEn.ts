// The distribution pages' texts written in Chinese, as an en-US user sees them.
export const DISTRIBUTION_TEXT_EN: Readonly<Record<string, string>> = {
  上级调整: 'Parent change',
  '变更生效前需要平台审批。': 'Needs platform approval before it takes effect.',
  分成调整: 'Share change',
  '会影响后续结算分配，生效前需要财务复核。':
    'Changes future settlement splits, so finance reviews it before it takes effect.',
  下游查看检查: 'Downline visibility check',
  '每次关系变更后，代理仍只能查看自己的下游。':
    'After every relation change an agent still sees only its own downline.',
  '管理代理上下级关系，并确认变更是否需要审批。':
    'Manage agent relations and see whether a change needs approval.',
  关系变更审批: 'Relation change approvals',
  暂无关系记录: 'No relations yet',
  '查看分成比例、生效时间和对结算金额的影响。':
    'See share rates, effective dates and the effect on settlement amounts.',
  '账户默认比例可在广告位单独调整，且不影响其它商户数据。':
    "An account's default rate can be overridden per ad unit without touching other merchants' data.",
  暂无下游结算数据: 'No downline settlement data yet',
  '查看下游伙伴收益、分成金额和提现影响。':
    'See downline revenue, share amounts and the effect on withdrawals.',
  可查看下级: 'Visible descendants',
  仅下级: 'Descendants only',
  全部管理关系: 'All managed relations',
  用于结算复核: 'For settlement review',
  相关广告源: 'Networks involved',
  下游收益来源: 'Downline revenue sources',
  审批要求: 'Approval',
  需要: 'Required',
  变更上级或分成时: 'When changing a parent or a share',
  同级代理不可见: 'Sibling agents hidden',
  不显示: 'Hidden',
  当前视角不显示: 'Hidden in this view',
  按当前视角展示: 'As this view sees it',
  多级: 'Multi-level',
  支持多层级分成: 'Shares over any number of levels',
};

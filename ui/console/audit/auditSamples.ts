// Audit log rows the audit tests share: an identity-system action without a listed kind, and a
// payout recorded by the platform.
export const IDENTITY_RESET = {
  id: 'a1',
  source: 'logto',
  action: 'user.password.reset',
  actorEmail: 'x@y.example',
  occurredAt: '2026-12-05T10:42:00Z',
};

export const PAYOUT_RECORD = {
  id: 'a2',
  source: 'enterprise',
  action: 'withdrawal.pay',
  resourceType: 'mon_withdrawals',
  resourceId: 'wd_1',
};

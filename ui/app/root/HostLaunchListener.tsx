// Drains and follows the host's launch queues: launcher handoff tickets and SSO results.
import { useEffect } from 'react';
import { useNavigate } from 'react-router';
import { useAuth } from '../../auth/AuthProvider';
import { hostBridge } from '../../auth/hostBridge';
import { redeemLauncherHandoff } from '../../auth/productAccess';
import { DEFAULT_API_BASE } from '../api/config';

const textList = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string' && v !== '') : [];

export function HostLaunchListener() {
  const navigate = useNavigate();
  const { sync } = useAuth();

  useEffect(() => {
    const bridge = hostBridge();
    if (!bridge) return undefined;
    let live = true;
    const removals: (() => void)[] = [];
    // Tickets are redeemed one after the other, never at the same time.
    let queue: Promise<void> = Promise.resolve();
    const handoff = (ticket: unknown) => {
      if (typeof ticket !== 'string' || !ticket) return queue;
      queue = queue.then(async () => {
        if (!live) return;
        const ok = await redeemLauncherHandoff(ticket, { apiBase: DEFAULT_API_BASE });
        if (ok && live) {
          sync();
          navigate('/', { replace: true });
        }
      });
      return queue;
    };
    const ssoResult = (query: unknown) => {
      if (!live) return;
      navigate(typeof query === 'string' && query ? `/sso/result?${query}` : '/sso/result');
    };
    const keep = (remove: () => void) => {
      if (live) removals.push(remove);
      else remove();
    };

    bridge
      .invoke('take_pending_launcher_handoffs')
      .then((tickets) => {
        for (const ticket of textList(tickets)) void handoff(ticket);
      })
      .catch(() => undefined);
    bridge
      .listen('launcher-handoff', (event) => void handoff(event.payload))
      .then(keep)
      .catch(() => undefined);
    bridge
      .invoke('take_pending_sso_results')
      .then((queries) => {
        for (const query of textList(queries)) ssoResult(query);
      })
      .catch(() => undefined);
    bridge
      .listen('sso-result', (event) => ssoResult(event.payload))
      .then(keep)
      .catch(() => undefined);

    return () => {
      live = false;
      for (const remove of removals) remove();
    };
  }, [navigate, sync]);

  return null;
}

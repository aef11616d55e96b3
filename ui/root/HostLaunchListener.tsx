// Drains and follows the host's launch queues (launcher handoff tickets and SSO results) and the
// console routes of clicked desktop notifications.
import { useEffect } from 'react';
import { useNavigate } from 'react-router';
import { useAuth } from '../auth/AuthProvider';
import { hostBridge } from '../auth/hostBridge';
import { redeemLauncherHandoff } from '../auth/productAccess';
import { DEFAULT_API_BASE } from '../app/api/config';

const textList = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string' && v !== '') : [];

interface Follower {
  navigate: (path: string, options?: { replace?: boolean }) => void;
  sync: () => void;
}

// The host keeps a queued item until it is taken, also after announcing it by an event. So the page
// takes the queue after every event (a later page load must not replay an item) and remembers what it
// has handled (the tree is rebuilt on every sign-in, and the new listener drains the queue again).
// Tickets are redeemed one after the other on one queue for the page, so a ticket taken just before a
// rebuild is still redeemed; the listener mounted at that moment follows up on it.
const handled = { tickets: new Set<string>(), results: new Set<string>() };
let redemptions: Promise<void> = Promise.resolve();
let follower: Follower | null = null;

export function forgetHandledLaunchItemsForTests(): void {
  handled.tickets.clear();
  handled.results.clear();
}

function redeemInTurn(ticket: string): Promise<void> {
  if (handled.tickets.has(ticket)) return redemptions;
  handled.tickets.add(ticket);
  redemptions = redemptions.then(async () => {
    const ok = await redeemLauncherHandoff(ticket, { apiBase: DEFAULT_API_BASE });
    if (ok && follower) {
      follower.sync();
      follower.navigate('/', { replace: true });
    }
  });
  return redemptions;
}

export function HostLaunchListener() {
  const navigate = useNavigate();
  const { sync } = useAuth();

  useEffect(() => {
    const bridge = hostBridge();
    if (!bridge) return undefined;
    let live = true;
    const self: Follower = { navigate, sync };
    follower = self;
    const removals: (() => void)[] = [];
    const keep = (remove: () => void) => {
      if (live) removals.push(remove);
      else remove();
    };

    const handoff = (ticket: unknown) => {
      if (live && typeof ticket === 'string' && ticket) void redeemInTurn(ticket);
    };
    // An event always shows its result (the exchange memo keeps a repeated ticket from being
    // exchanged twice); a queued result is skipped when this page already showed it.
    const ssoResult = (query: unknown, fromQueue: boolean) => {
      if (!live) return;
      const text = typeof query === 'string' ? query : '';
      if (fromQueue && handled.results.has(text)) return;
      if (text) handled.results.add(text);
      navigate(text ? `/sso/result?${text}` : '/sso/result');
    };
    const drainTickets = () =>
      bridge
        .invoke('take_pending_launcher_handoffs')
        .then((tickets) => textList(tickets).forEach(handoff))
        .catch(() => undefined);
    const drainResults = () =>
      bridge
        .invoke('take_pending_sso_results')
        .then((queries) => textList(queries).forEach((query) => ssoResult(query, true)))
        .catch(() => undefined);

    void drainTickets();
    bridge
      .listen('launcher-handoff', (event) => {
        handoff(event.payload);
        void drainTickets();
      })
      .then(keep)
      .catch(() => undefined);
    void drainResults();
    bridge
      .listen('sso-result', (event) => {
        ssoResult(event.payload, false);
        void drainResults();
      })
      .then(keep)
      .catch(() => undefined);

    // A desktop notification the user clicked: the host checked that the route is a console path.
    bridge
      .listen('console-route', (event) => {
        const route = typeof event.payload === 'string' ? event.payload : '';
        if (live && route.startsWith('/') && !route.startsWith('//') && !route.startsWith('/\\'))
          navigate(route);
      })
      .then(keep)
      .catch(() => undefined);

    return () => {
      live = false;
      if (follower === self) follower = null;
      for (const remove of removals) remove();
    };
  }, [navigate, sync]);

  return null;
}

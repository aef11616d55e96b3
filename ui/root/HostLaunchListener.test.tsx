import { act, render } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AuthProvider } from '../auth/AuthProvider';
import { fakeJwt, FakeHost, jsonResponse } from '../test/fakeHost';
import { setDefaultProductId } from '../auth/productAccess';
import { forgetHandledLaunchItemsForTests, HostLaunchListener } from './HostLaunchListener';

class LaunchHost extends FakeHost {
  tickets: string[] = [];
  results: string[] = [];
  override async invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
    if (command === 'take_pending_launcher_handoffs') return this.tickets.splice(0);
    if (command === 'take_pending_sso_results') return this.results.splice(0);
    return super.invoke(command, args);
  }
}

let seen: string[] = [];
function Where() {
  const location = useLocation();
  seen.push(location.pathname + location.search);
  return null;
}

function mount(key = 0) {
  return render(
    <MemoryRouter key={key} initialEntries={['/start']}>
      <AuthProvider>
        <HostLaunchListener />
        <Routes>
          <Route path="*" element={<Where />} />
        </Routes>
      </AuthProvider>
    </MemoryRouter>,
  );
}

let host: LaunchHost;
let fetchMock: ReturnType<typeof vi.fn>;
beforeEach(() => {
  sessionStorage.clear();
  seen = [];
  forgetHandledLaunchItemsForTests();
  setDefaultProductId('monetization');
  host = new LaunchHost().install();
  fetchMock = vi.fn();
  vi.stubGlobal('fetch', fetchMock);
});
afterEach(() => {
  FakeHost.remove();
  vi.unstubAllGlobals();
});

const answer = (sub: string) =>
  jsonResponse(200, {
    access_token: fakeJwt({ sub }),
    refresh_token: `rt-${sub}`,
    expires_in: 3600,
    org_id: 'org1',
    scopes: ['launcher:monetization:read'],
  });

// Conditions, not delays: a loaded machine may need far more than the default second.
const WAIT = { timeout: 15000 };

describe('HostLaunchListener', () => {
  it('redeems two pending tickets one after the other and goes to the console after each', async () => {
    host.tickets = ['a'.repeat(40), 'b'.repeat(40)];
    let inFlight = 0;
    let most = 0;
    fetchMock.mockImplementation(async (_url: string, init: RequestInit) => {
      inFlight += 1;
      most = Math.max(most, inFlight);
      await new Promise((r) => setTimeout(r, 20));
      inFlight -= 1;
      tickets.push(JSON.parse(String(init.body)).ticket);
      return answer('alice');
    });
    const tickets: string[] = [];
    mount();
    await vi.waitFor(() => expect(seen.filter((p) => p === '/')).toHaveLength(2), WAIT);
    expect(tickets).toEqual(['a'.repeat(40), 'b'.repeat(40)]);
    expect(most).toBe(1);
    expect(host.session?.userKey).toBe('alice:org1');
  });

  it('navigates to the result page for an event and for a queued result, and takes the queue', async () => {
    mount();
    await vi.waitFor(() => expect(host.listeners.get('sso-result')?.size).toBe(1), WAIT);
    host.results = ['ok=1&ticket=t1'];
    act(() => host.emit('sso-result', 'ok=1&ticket=t1'));
    await vi.waitFor(() => expect(seen).toContain('/sso/result?ok=1&ticket=t1'), WAIT);
    act(() => host.emit('sso-result', ''));
    await vi.waitFor(() => expect(seen.at(-1)).toBe('/sso/result'), WAIT);
    expect(host.results).toEqual([]);
    expect(seen.filter((p) => p === '/sso/result?ok=1&ticket=t1')).toHaveLength(1);
    // The same result announced again is shown again; the exchange memo answers it.
    act(() => host.emit('sso-result', 'ok=1&ticket=t1'));
    await vi.waitFor(() => expect(seen.at(-1)).toBe('/sso/result?ok=1&ticket=t1'), WAIT);
  });

  it('does not handle a queued item again when the tree is rebuilt', async () => {
    fetchMock.mockImplementation(async () => answer('alice'));
    const first = mount(1);
    await vi.waitFor(() => expect(host.listeners.get('launcher-handoff')?.size).toBe(1), WAIT);
    // The host keeps the ticket queued until it is taken, also after the event.
    host.tickets = ['c'.repeat(40)];
    act(() => host.emit('launcher-handoff', 'c'.repeat(40)));
    await vi.waitFor(() => expect(host.session?.userKey).toBe('alice:org1'), WAIT);
    host.results = ['ok=1&ticket=t2'];
    act(() => host.emit('sso-result', 'ok=1&ticket=t2'));
    await vi.waitFor(() => expect(seen).toContain('/sso/result?ok=1&ticket=t2'), WAIT);
    first.unmount();
    seen = [];
    host.tickets = ['c'.repeat(40)];
    host.results = ['ok=1&ticket=t2'];
    mount(2);
    await act(() => new Promise((r) => setTimeout(r, 30)));
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(seen).toEqual(['/start']);
  });

  it('does nothing outside the host', async () => {
    FakeHost.remove();
    mount();
    await act(() => new Promise((r) => setTimeout(r, 10)));
    expect(seen).toEqual(['/start']);
  });
});

import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { MonetizationApiError } from '../api/monetizationCore';
import { Callout } from './Callout';
import { ControlStrip, PageFocus } from './ControlStrip';
import { DataPanel } from './DataPanel';
import { MetricStrip } from './MetricStrip';
import { PAGE_FOCUS } from './pageFocus';
import { PageFrame } from './PageFrame';
import { Meter, RingMeter, StaticTable } from './StaticParts';
import { deferred } from '../../test/deferred';

describe('DataPanel', () => {
  it.each([
    ['null', () => Promise.resolve(null), '暂无数据'],
    [
      'a monetization error',
      () => Promise.reject(new MonetizationApiError('floor too low', 422, null)),
      'floor too low',
    ],
    ['a non-error rejection', () => Promise.reject('boom'), 'Failed to load monetization data'],
    ['rows', () => Promise.resolve(['r1', 'r2']), 'rows: r1,r2'],
  ])('shows the right body for %s', async (_case, load, text) => {
    render(
      <DataPanel
        title="Revenue report"
        load={load}
        render={(rows: string[]) => <p>rows: {rows.join(',')}</p>}
      />,
    );
    expect(await screen.findByText(text)).toBeInTheDocument();
  });

  it('marks itself, frames by default, and labels refresh with the title', async () => {
    const { container } = render(
      <DataPanel
        title="Alerts"
        summary="3 rules"
        prelude={<i>pre</i>}
        load={async () => 1}
        render={() => 'ok'}
      />,
    );
    await screen.findByText('ok');
    const panel = container.querySelector('[data-page-visual="data-panel"]')!;
    expect(panel.className).toContain('border');
    expect(screen.getByText('3 rules')).toBeInTheDocument();
    expect(screen.getByText('pre')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '刷新Alerts' })).toBeInTheDocument();
  });

  it('clears the error and shows the spinner at once on refresh, then the new data', async () => {
    let next = deferred<string>();
    let calls = 0;
    const load = () => {
      calls += 1;
      return calls === 1 ? Promise.reject(new Error('down')) : next.promise;
    };
    const { container } = render(<DataPanel title="T" load={load} render={(s: string) => <b>{s}</b>} />);
    expect(await screen.findByRole('alert')).toHaveTextContent('down');
    fireEvent.click(screen.getByRole('button', { name: '刷新T' }));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(container.querySelector('[aria-label="加载中"]')).not.toBeNull();
    await act(async () => next.resolve('fresh'));
    expect(screen.getByText('fresh')).toBeInTheDocument();
    next = deferred<string>();
  });

  it('keeps the view mounted through a reload, with what was typed, and uses the latest load', async () => {
    const second = deferred<string>();
    let current: () => Promise<string> = async () => 'first';
    const view = (load: () => Promise<string>) => (
      <DataPanel
        title="T"
        loadingPreview={<em>preview</em>}
        load={load}
        render={(s: string, reload) => (
          <>
            <input aria-label="note" defaultValue="" />
            <button onClick={reload}>{s}</button>
          </>
        )}
      />
    );
    const { rerender } = render(view(current));
    expect(screen.getByText('preview')).toBeInTheDocument();
    await screen.findByText('first');
    fireEvent.change(screen.getByRole('textbox', { name: 'note' }), { target: { value: 'typed' } });
    current = () => second.promise;
    rerender(view(current));
    fireEvent.click(screen.getByText('first'));
    // Only the first load shows the preview; a reload shows a quiet mark over the mounted view.
    expect(screen.queryByText('preview')).toBeNull();
    expect(screen.getByLabelText('正在刷新')).toBeInTheDocument();
    expect(screen.getByRole('textbox', { name: 'note' })).toHaveValue('typed');
    await act(async () => second.resolve('second'));
    expect(screen.getByText('second')).toBeInTheDocument();
    expect(screen.getByRole('textbox', { name: 'note' })).toHaveValue('typed');
    expect(screen.queryByLabelText('正在刷新')).toBeNull();
  });

  it('ignores an older load that settles after a newer one', async () => {
    const slow = deferred<string>();
    const fast = deferred<string>();
    const loads = [slow.promise, fast.promise];
    render(<DataPanel title="T" load={() => loads.shift()!} render={(s: string) => <b>{s}</b>} />);
    fireEvent.click(screen.getByRole('button', { name: '刷新T' }));
    await act(async () => fast.resolve('new'));
    await act(async () => slow.resolve('old'));
    expect(screen.getByText('new')).toBeInTheDocument();
    expect(screen.queryByText('old')).toBeNull();
  });

  it('a failed reload shows its error above the view, which stays mounted', async () => {
    let fail = false;
    render(
      <DataPanel
        title="T"
        frame={false}
        load={() =>
          fail
            ? Promise.reject(new MonetizationApiError('no such report template', 404, null))
            : Promise.resolve('data')
        }
        render={(s: string) => <input aria-label="note" defaultValue={s} />}
      />,
    );
    fireEvent.change(await screen.findByRole('textbox', { name: 'note' }), { target: { value: 'typed' } });
    fail = true;
    fireEvent.click(screen.getByRole('button', { name: '刷新T' }));
    const alert = await screen.findByRole('alert');
    // The server's refusal in the user's language, marked as data.
    expect(alert).toHaveTextContent('找不到该报表模板');
    expect(alert).toHaveAttribute('translate', 'no');
    expect(screen.getByRole('textbox', { name: 'note' })).toHaveValue('typed');
  });
});

describe('DataPanel with data fetched ahead', () => {
  it('draws it at once, with no preview and no load, and loads only when refreshed', async () => {
    const load = vi.fn(async () => 'fresh');
    render(
      <DataPanel
        title="T"
        initialData="ahead"
        loadingPreview={<p>preview</p>}
        load={load}
        render={(s: string) => <b>{s}</b>}
      />,
    );
    expect(screen.getByText('ahead')).toBeInTheDocument();
    expect(screen.queryByText('preview')).toBeNull();
    await act(async () => undefined);
    expect(load).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: '刷新T' }));
    expect(await screen.findByText('fresh')).toBeInTheDocument();
    expect(load).toHaveBeenCalledTimes(1);
  });
});

describe('DataPanel reloaded from outside', () => {
  // A page filter kept outside the panel: the panel reloads when its key changes.
  function FilteredPanel({ load }: { load: (network: string) => Promise<string> }) {
    const [network, setNetwork] = useState('all');
    return (
      <>
        <select aria-label="network" value={network} onChange={(e) => setNetwork(e.target.value)}>
          <option value="all">all</option>
          <option value="admob">admob</option>
        </select>
        <DataPanel
          title="T"
          reloadKey={network}
          load={() => load(network)}
          render={(rows: string) => <b>{rows}</b>}
        />
      </>
    );
  }

  it('loads again with the new filter when the key changes, and only then', async () => {
    const answers = new Map([
      ['all', deferred<string>()],
      ['admob', deferred<string>()],
    ]);
    const load = vi.fn((network: string) => answers.get(network)!.promise);
    const { rerender } = render(<FilteredPanel load={load} />);
    await act(async () => answers.get('all')!.resolve('rows of all'));
    expect(screen.getByText('rows of all')).toBeInTheDocument();

    rerender(<FilteredPanel load={load} />);
    expect(load.mock.calls).toEqual([['all']]);

    fireEvent.change(screen.getByRole('combobox', { name: 'network' }), { target: { value: 'admob' } });
    expect(screen.queryByText('rows of all')).toBeNull();
    await act(async () => answers.get('admob')!.resolve('rows of admob'));
    expect(screen.getByText('rows of admob')).toBeInTheDocument();
    expect(load.mock.calls).toEqual([['all'], ['admob']]);
  });

  it('an answer for the previous filter arriving late is dropped', async () => {
    const slow = deferred<string>();
    const fast = deferred<string>();
    const load = vi.fn((network: string) => (network === 'all' ? slow.promise : fast.promise));
    render(<FilteredPanel load={load} />);
    await vi.waitFor(() => expect(load).toHaveBeenCalledWith('all'), { timeout: 15000 });
    fireEvent.change(screen.getByRole('combobox', { name: 'network' }), { target: { value: 'admob' } });
    await act(async () => fast.resolve('rows of admob'));
    await act(async () => slow.resolve('rows of all'));
    expect(screen.getByText('rows of admob')).toBeInTheDocument();
    expect(screen.queryByText('rows of all')).toBeNull();
  });
});

describe('PageFrame', () => {
  it.each([
    ['platform', '平台视角'],
    ['agent', '代理视角'],
    ['advertiser', '投放视角'],
    ['merchant', '商户视角'],
    ['审计', '审计'],
  ])('eyebrow %s shows %s', (eyebrow, chip) => {
    const { container } = render(
      <PageFrame title="报表" eyebrow={eyebrow}>
        <p>child</p>
      </PageFrame>,
    );
    const section = container.querySelector('[data-product-frame="page-shell"]')!;
    expect(section.getAttribute('aria-label')).toBe(`${eyebrow} 报表`);
    const strip = within(section.querySelector('[data-page-visual="page-command-strip"]') as HTMLElement);
    expect(strip.getByText(chip)).toBeInTheDocument();
    expect(strip.getByText('优先处理异常')).toBeInTheDocument();
    expect(strip.getByText('记录可导出')).toBeInTheDocument();
    expect(screen.getByText('child')).toBeInTheDocument();
  });
});

describe('MetricStrip and Callout', () => {
  it('shows a tone chip only for a tone that is set and not neutral', () => {
    render(
      <MetricStrip
        items={[
          { label: 'Gross revenue', value: '1,200.00', hint: 'all supply', tone: 'good' },
          { label: 'Fill rate', value: '42%', tone: 'neutral' },
          { label: 'Open exceptions', value: '3', tone: 'danger' },
          { label: 'Spend', value: '0' },
        ]}
      />,
    );
    const strip = screen.getByTestId('metric-strip');
    expect(within(strip).getByText('良好')).toBeInTheDocument();
    expect(within(strip).getByText('异常')).toBeInTheDocument();
    expect(strip.querySelectorAll('[data-tone]')).toHaveLength(2);
    expect(within(strip).getByText('all supply')).toBeInTheDocument();
  });

  it('marks figures as data and leaves a word value to the translator', () => {
    render(
      <MetricStrip
        items={[
          { label: 'Records', value: '1,200' },
          { label: 'Export', value: '可导出', valueIsText: true },
        ]}
      />,
    );
    expect(screen.getByText('1,200')).toHaveAttribute('translate', 'no');
    expect(screen.getByText('可导出')).not.toHaveAttribute('translate');
  });

  it('gives a callout its tone colours, neutral by default', () => {
    const { container } = render(
      <>
        <Callout
          title="Protect delivery"
          description="Recharge before prepaid balance blocks spend."
          tone="warning"
        />
        <Callout title="Plain" />
      </>,
    );
    const [warning, plain] = [...container.querySelectorAll('[data-tone]')];
    expect(warning!.className).toContain('bg-warning-50');
    expect(plain!.getAttribute('data-tone')).toBe('neutral');
    expect(plain!.className).toContain('bg-default-50');
  });
});

describe('ControlStrip', () => {
  it('renders items with status chips and help buttons only where a description exists', () => {
    const { container } = render(
      <ControlStrip
        title="Strip"
        items={[
          { title: 'A', status: 'ok', tone: 'good', description: 'why A' },
          { title: 'B', status: 'wait' },
        ]}
      />,
    );
    expect(container.querySelector('[data-page-visual="compact-control-strip"]')).not.toBeNull();
    const help = container.querySelectorAll('[data-control-help]');
    expect(help).toHaveLength(1);
    expect(help[0]!.getAttribute('data-control-help')).toBe('A');
    expect(help[0]!.getAttribute('aria-label')).toBe('A: why A');
  });

  it('PageFocus shows the page key strip', () => {
    render(<PageFocus kind="mediation" />);
    expect(screen.getByText('本页重点')).toBeInTheDocument();
    for (const item of PAGE_FOCUS.mediation.items) expect(screen.getByText(item.title)).toBeInTheDocument();
    expect(
      screen.getByRole('button', { name: '收益表现: 根据 eCPM、填充率和得分判断排序。' }),
    ).toBeInTheDocument();
  });

  it('every focus strip has three described items', () => {
    expect(Object.keys(PAGE_FOCUS)).toHaveLength(17);
    for (const strip of Object.values(PAGE_FOCUS)) {
      expect(strip.title).toBe('本页重点');
      expect(strip.items).toHaveLength(3);
      for (const item of strip.items) expect(item.description).toBeTruthy();
    }
  });
});

describe('StaticParts', () => {
  it.each([
    ['a share', 42.4, '42.4', '42%'],
    ['above the whole', 130, '100', '100%'],
    ['below nothing', -5, '0', '0%'],
    ['no figure', Number.NaN, '0', '0%'],
  ])('meters tell assistive technology their share, clamped: %s', (_case, value, now, text) => {
    render(
      <>
        <Meter label="bar" value={value} />
        <RingMeter label="ring" value={value} />
      </>,
    );
    for (const name of ['bar', 'ring']) {
      const meter = screen.getByRole('progressbar', { name });
      expect(meter).toHaveAttribute('aria-valuenow', now);
      expect(meter).toHaveAttribute('aria-valuetext', text);
    }
  });

  it('a static table keeps figures out of translation, and says when it has no rows', () => {
    const columns = [
      { title: 'Name', cell: (row: { name: string }) => row.name },
      { title: 'Gross', data: true, cell: () => '$1.00' },
    ];
    const { rerender } = render(
      <StaticTable
        label="mix"
        columns={columns}
        rows={[{ name: 'Lumen' }]}
        rowKey={(r) => r.name}
        empty="Nothing"
      />,
    );
    const cells = within(screen.getByRole('table', { name: 'mix' })).getAllByRole('cell');
    expect(cells.map((c) => c.getAttribute('translate'))).toEqual([null, 'no']);
    rerender(<StaticTable label="mix" columns={columns} rows={[]} rowKey={(r) => r.name} empty="Nothing" />);
    expect(screen.getByRole('cell')).toHaveTextContent('Nothing');
    expect(screen.getAllByRole('columnheader').map((h) => h.textContent)).toEqual(['Name', 'Gross']);
  });
});

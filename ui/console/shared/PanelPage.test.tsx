import { render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { PanelPage } from './PanelPage';

const marks = (name: string) => performance.getEntriesByName(name, 'mark').length;

/** A one-panel page loading one row; `mark` names its benchmark marks, if any. */
function drawPage(row: string, mark?: string) {
  performance.clearMarks();
  render(
    <PanelPage
      page="结算单"
      view="platform"
      title="Settlement statement"
      summary="核对本期结算金额。"
      focus="settlements"
      mark={mark}
      load={async () => [row]}
      render={(rows) => <p>{rows.join(',')}</p>}
    >
      <p>after the panel</p>
    </PanelPage>,
  );
}

describe('PanelPage', () => {
  it('draws the answer in its panel and leaves the benchmark marks in order', async () => {
    drawPage('row one', 'probe');
    expect(await screen.findByText('row one')).toBeInTheDocument();
    expect(screen.getByText('Settlement statement')).toBeInTheDocument();
    expect(screen.getByText('after the panel')).toBeInTheDocument();
    await waitFor(() => expect(marks('orvane:probe-drawn')).toBe(1));
    const [data] = performance.getEntriesByName('orvane:probe-data', 'mark');
    const [drawn] = performance.getEntriesByName('orvane:probe-drawn', 'mark');
    expect(data!.startTime).toBeLessThanOrEqual(drawn!.startTime);
  });

  it("shows a page's own strip in place of a focus kind", async () => {
    render(
      <PanelPage
        page="广告活动"
        view="advertiser"
        title="广告活动"
        focus={{ title: '广告活动', items: [{ title: '活动 ID', status: '已填写', tone: 'good' }] }}
        load={async () => 'loaded'}
        render={(text) => <p>{text}</p>}
      />,
    );
    expect(await screen.findByText('loaded')).toBeInTheDocument();
    expect(screen.getByText('已填写')).toBeInTheDocument();
    expect(screen.queryByText('本页重点')).toBeNull();
  });

  it("draws the page's figures from what it loaded, above the view", async () => {
    render(
      <PanelPage
        page="广告源库"
        view="platform"
        title="广告源库"
        focus="networks"
        load={async () => ['admob', 'unity']}
        metrics={(rows) => [{ label: '广告源', value: String(rows.length) }]}
        render={(rows) => <p>{rows.join(',')}</p>}
      />,
    );
    const view = await screen.findByText('admob,unity');
    const strip = screen.getByTestId('metric-strip');
    expect(strip).toHaveTextContent('广告源2');
    expect(strip.compareDocumentPosition(view) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
  });

  it('leaves no marks for a page without a mark name', async () => {
    drawPage('row two');
    expect(await screen.findByText('row two')).toBeInTheDocument();
    expect(performance.getEntriesByType('mark')).toHaveLength(0);
  });
});

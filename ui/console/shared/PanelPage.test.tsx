import { render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { PanelPage } from './PanelPage';

const marks = (name: string) => performance.getEntriesByName(name, 'mark').length;

describe('PanelPage', () => {
  it('draws the answer in its panel and leaves the benchmark marks in order', async () => {
    performance.clearMarks();
    render(
      <PanelPage
        page="结算单"
        view="platform"
        title="Settlement statement"
        summary="核对本期结算金额。"
        focus="settlements"
        mark="probe"
        load={async () => ['row one']}
        render={(rows) => <p>{rows.join(',')}</p>}
      >
        <p>after the panel</p>
      </PanelPage>,
    );
    expect(await screen.findByText('row one')).toBeInTheDocument();
    expect(screen.getByText('Settlement statement')).toBeInTheDocument();
    expect(screen.getByText('after the panel')).toBeInTheDocument();
    await waitFor(() => expect(marks('orvane:probe-drawn')).toBe(1));
    const [data] = performance.getEntriesByName('orvane:probe-data', 'mark');
    const [drawn] = performance.getEntriesByName('orvane:probe-drawn', 'mark');
    expect(data!.startTime).toBeLessThanOrEqual(drawn!.startTime);
  });

  it('leaves no marks for a page without a mark name', async () => {
    performance.clearMarks();
    render(
      <PanelPage
        page="广告源库"
        view="platform"
        title="广告源库"
        focus="networks"
        load={async () => ['row two']}
        render={(rows) => <p>{rows.join(',')}</p>}
      />,
    );
    expect(await screen.findByText('row two')).toBeInTheDocument();
    expect(performance.getEntriesByType('mark')).toHaveLength(0);
  });
});

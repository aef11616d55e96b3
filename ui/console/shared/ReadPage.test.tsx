import { render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ReadPage } from './ReadPage';

const marks = (name: string) => performance.getEntriesByName(name, 'mark').length;

describe('ReadPage', () => {
  it('draws the answer in its panel and leaves the benchmark marks in order', async () => {
    performance.clearMarks();
    render(
      <ReadPage
        view="platform"
        title="结算单"
        panelTitle="Settlement statement"
        summary="核对本期结算金额。"
        focus="settlements"
        mark="probe"
        load={async () => ['row one']}
        render={(rows) => <p>{rows.join(',')}</p>}
      />,
    );
    expect(await screen.findByText('row one')).toBeInTheDocument();
    expect(screen.getByText('Settlement statement')).toBeInTheDocument();
    await waitFor(() => expect(marks('orvane:probe-drawn')).toBe(1));
    const [data] = performance.getEntriesByName('orvane:probe-data', 'mark');
    const [drawn] = performance.getEntriesByName('orvane:probe-drawn', 'mark');
    expect(data!.startTime).toBeLessThanOrEqual(drawn!.startTime);
  });
});

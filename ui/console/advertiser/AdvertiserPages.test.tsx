import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { openDialog, renderPage } from '../../test/consolePage';
import type { MonetizationApi } from '../api/monetizationApi';
import CampaignsPage from './CampaignsPage';
import CreativesPage from './CreativesPage';
import PrepayPage from './PrepayPage';

/** Submits a refused value (the refusal shows in place, nothing is sent), then a good one. */
function refuseThenSubmit(
  dialog: HTMLElement,
  {
    field,
    submit,
    refused,
    message,
    good,
  }: Record<'field' | 'submit' | 'refused' | 'message' | 'good', string>,
  send: ReturnType<typeof vi.fn>,
) {
  const typeAndSubmit = (value: string) => {
    fireEvent.change(within(dialog).getByLabelText(field), { target: { value } });
    fireEvent.click(within(dialog).getByRole('button', { name: submit }));
  };
  typeAndSubmit(refused);
  expect(within(dialog).getByRole('alert')).toHaveTextContent(message);
  expect(send).not.toHaveBeenCalled();
  typeAndSubmit(good);
}

describe('advertiser pages', () => {
  it('a new campaign id becomes the ad group filter of the reload that follows', async () => {
    const api = {
      listCampaigns: vi.fn(async () => []),
      listAdGroups: vi.fn(async () => []),
      listDirectAds: vi.fn(async () => []),
      createCampaign: vi.fn(async () => ({ id: 'cmp_new' })),
    };
    renderPage(CampaignsPage, 'advertiser', api as unknown as MonetizationApi);
    const dialog = await openDialog('打开上线表单');
    refuseThenSubmit(
      dialog,
      { field: '出价', submit: '创建广告活动', refused: '0', message: 'Bid must be positive', good: '1.25' },
      api.createCampaign,
    );
    await waitFor(() =>
      expect(api.listAdGroups).toHaveBeenLastCalledWith({ campaignId: 'cmp_new', limit: 20 }),
    );
    expect(api.createCampaign).toHaveBeenCalledWith({ name: 'New campaign', bid: '1.25', status: 'draft' });
  });

  it('offers review submission only for draft, rejected and changes-requested creatives', async () => {
    const api = {
      listCreatives: vi.fn(async () =>
        ['approved', 'pending', 'draft', 'rejected', 'changes_requested'].map((s) => ({
          id: `crv_${s}`,
          audit_status: s,
        })),
      ),
      submitCreativeReview: vi.fn(async () => ({})),
    };
    renderPage(CreativesPage, 'advertiser', api as unknown as MonetizationApi);
    await screen.findByText('crv_draft');
    const button = (id: string) =>
      within(document.querySelector(`[data-creative="${id}"]`) as HTMLElement).getByRole('button', {
        name: '提交审核',
      });
    expect(button('crv_approved')).toBeDisabled();
    expect(button('crv_pending')).toBeDisabled();
    expect(button('crv_changes_requested')).toBeEnabled();
    fireEvent.click(button('crv_rejected'));
    await waitFor(() => expect(api.submitCreativeReview).toHaveBeenCalledWith('crv_rejected'));
    expect(await screen.findByRole('status')).toHaveTextContent('已提交审核');
  });

  it('refuses a recharge amount that is not a decimal and sends the typed decimal text otherwise', async () => {
    const api = {
      listAdvertiserBalances: vi.fn(async () => [{ currency: 'USD', available_amount: '8620.000000' }]),
      rechargeAdvertiser: vi.fn(async () => ({ currency: 'USD' })),
    };
    renderPage(PrepayPage, 'advertiser', api as unknown as MonetizationApi);
    const dialog = await openDialog('充值');
    refuseThenSubmit(
      dialog,
      { field: '金额', submit: '充值', refused: '1e3', message: 'Amount must be positive', good: '0.10' },
      api.rechargeAdvertiser,
    );
    await waitFor(() =>
      expect(api.rechargeAdvertiser).toHaveBeenCalledWith({ amount: '0.10', currency: 'USD' }),
    );
    expect(await screen.findByText('USD', { selector: '[data-recharge-status] span' })).toBeInTheDocument();
    expect(api.listAdvertiserBalances).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['a recharge', PrepayPage, '充值', '充值', 'recharge-advertiser', 'rechargeAdvertiser'],
    ['a creative', CreativesPage, '打开素材表单', '创建素材', 'creative-advertiser', 'createCreative'],
  ] as const)(
    'the platform must choose whom %s is for',
    async (_what, Page, open, submitLabel, select, send) => {
      const api = {
        listAdvertiserBalances: vi.fn(async () => []),
        listCreatives: vi.fn(async () => []),
        listAdvertisers: vi.fn(async () => [{ id: 'ent_brightcart', name: 'BrightCart' }]),
        rechargeAdvertiser: vi.fn(async () => ({})),
        createCreative: vi.fn(async () => ({})),
      };
      renderPage(Page, 'platform', api as unknown as MonetizationApi);
      const dialog = await openDialog(open);
      const submit = within(dialog).getByRole('button', { name: submitLabel });
      const ref = dialog.querySelector<HTMLInputElement>('input[name="creative-ref"]');
      if (ref) fireEvent.change(ref, { target: { value: 'https://cdn.example/banner.png' } });
      fireEvent.click(submit);
      expect(await within(dialog).findByRole('alert')).toHaveTextContent('Advertiser is required');
      expect(api[send]).not.toHaveBeenCalled();
      fireEvent.change(dialog.querySelector(`select[name="${select}"]`)!, {
        target: { value: 'ent_brightcart' },
      });
      fireEvent.click(submit);
      await waitFor(() =>
        expect(api[send]).toHaveBeenCalledWith(expect.objectContaining({ advertiserId: 'ent_brightcart' })),
      );
    },
  );

  it('the platform names the advertiser of a campaign and switches a campaign on and off', async () => {
    let status = 'draft';
    const api = {
      listCampaigns: vi.fn(async () => [
        { id: 'cmp_1', name: 'Push', status, enterprise_id: 'ent_brightcart' },
      ]),
      listAdGroups: vi.fn(async () => []),
      listDirectAds: vi.fn(async () => []),
      listAdvertisers: vi.fn(async () => [{ id: 'ent_brightcart', name: 'BrightCart' }]),
      createCampaign: vi.fn(async () => ({ id: 'cmp_2' })),
      setCampaignStatus: vi.fn(async (_id: string, next: string) => {
        status = next;
        return {};
      }),
    };
    renderPage(CampaignsPage, 'platform', api as unknown as MonetizationApi);
    const row = () => document.querySelector('[data-campaign="cmp_1"]') as HTMLElement;
    await waitFor(() => expect(row()).toHaveTextContent('BrightCart'));
    fireEvent.click(within(row()).getByRole('button', { name: '启用投放' }));
    await waitFor(() => expect(api.setCampaignStatus).toHaveBeenLastCalledWith('cmp_1', 'active'));
    await waitFor(() => expect(row()).toHaveAttribute('data-campaign-status', 'active'));
    fireEvent.click(within(row()).getByRole('button', { name: '暂停投放' }));
    await waitFor(() => expect(api.setCampaignStatus).toHaveBeenLastCalledWith('cmp_1', 'paused'));
    await waitFor(() => expect(row()).toHaveAttribute('data-campaign-status', 'paused'));

    const dialog = await openDialog('打开上线表单');
    fireEvent.click(within(dialog).getByRole('button', { name: '创建广告活动' }));
    expect(within(dialog).getByRole('alert')).toHaveTextContent('Advertiser is required');
    expect(api.createCampaign).not.toHaveBeenCalled();
    fireEvent.change(dialog.querySelector('select[name="advertiserId"]')!, {
      target: { value: 'ent_brightcart' },
    });
    fireEvent.click(within(dialog).getByRole('button', { name: '创建广告活动' }));
    await waitFor(() =>
      expect(api.createCampaign).toHaveBeenCalledWith({
        name: 'New campaign',
        bid: '1.000000',
        status: 'draft',
        advertiserId: 'ent_brightcart',
      }),
    );
  });
});

// Advertiser flow: campaign, ad group, creative review, ad, prepaid wallet, spend and direct fill.
#include <gtest/gtest.h>

#include "sandbox_process.h"
#include "seed.h"

using namespace sandbox_test;

TEST(Dsp, TheLaunchFlowFromCampaignToFill) {
    auto cli = shared_sandbox().client();
    reset(cli);
    std::string buyer = token_of(cli, "brightcart", "buyer");
    EXPECT_EQ(post(cli, API + "/monetization/dsp/campaigns",
                   {{"name", "x"}, {"bid", "0"}, {"status", "draft"}}, buyer)
                  .status,
              400);
    Reply campaign = post(
        cli, API + "/monetization/dsp/campaigns",
        {{"name", "Winter push"}, {"bid", "2.500000"}, {"status", "active"}, {"dailyBudget", "100"}}, buyer);
    ASSERT_EQ(campaign.status, 201) << campaign.text;
    std::string cid = campaign.body["id"];
    EXPECT_EQ(campaign.body["daily_budget"], "100.000000");
    Reply group = post(cli, API + "/monetization/dsp/ad-groups",
                       {{"campaignId", cid}, {"name", "All"}, {"status", "active"}}, buyer);
    ASSERT_EQ(group.status, 201) << group.text;
    std::string gid = group.body["id"];
    EXPECT_EQ(
        get(cli, API + "/monetization/dsp/ad-groups?campaign_id=" + cid + "&limit=20", buyer).body.size(),
        1u);

    EXPECT_EQ(post(cli, API + "/monetization/dsp/creatives",
                   {{"type", "image"}, {"materialRef", "cdn://x.png"}, {"auditStatus", "approved"}}, buyer)
                  .status,
              400);
    Reply creative = post(cli, API + "/monetization/dsp/creatives",
                          {{"type", "image"}, {"materialRef", "cdn://winter.png"}}, buyer);
    ASSERT_EQ(creative.status, 201);
    EXPECT_EQ(creative.body["audit_status"], "draft");
    std::string crid = creative.body["id"];
    EXPECT_EQ(call(cli, "POST", API + "/monetization/dsp/creatives/" + crid + "/review", buyer).status, 200);
    EXPECT_EQ(call(cli, "POST", API + "/monetization/dsp/creatives/" + crid + "/review", buyer).status,
              409);  // pending now
    EXPECT_EQ(call(cli, "POST", API + "/monetization/dsp/creatives/crv_native_loyal/review", buyer).status,
              200);  // rejected -> pending

    EXPECT_EQ(
        post(cli, API + "/monetization/dsp/ads",
             {{"adGroupId", gid}, {"creativeId", crid}, {"landingUrl", "ftp://x"}, {"status", "active"}},
             buyer)
            .status,
        400);
    Reply ad = post(cli, API + "/monetization/dsp/ads",
                    {{"adGroupId", gid},
                     {"creativeId", "crv_banner_spring"},
                     {"landingUrl", "https://brightcart.example/winter"},
                     {"status", "active"}},
                    buyer);
    ASSERT_EQ(ad.status, 201) << ad.text;
    std::string aid = ad.body["id"];
    EXPECT_EQ(get(cli, API + "/monetization/dsp/ads?ad_group_id=" + gid + "&limit=20", buyer).body.size(),
              1u);

    std::string today = sandbox::civil_from_days(sandbox::today_days());
    Reply spend =
        post(cli, API + "/monetization/dsp/spend/deduct",
             {{"campaignId", cid}, {"adGroupId", gid}, {"adId", aid}, {"spend", "0.500000"}, {"date", today}},
             buyer);
    ASSERT_EQ(spend.status, 200) << spend.text;
    EXPECT_EQ(spend.body["remainingBalance"], "8619.500000");
    EXPECT_EQ(
        post(cli, API + "/monetization/dsp/spend/deduct",
             {{"campaignId", cid}, {"adGroupId", gid}, {"adId", aid}, {"spend", "9000"}, {"date", today}},
             buyer)
            .status,
        409);
    EXPECT_EQ(post(cli, API + "/monetization/dsp/spend/deduct",
                   {{"campaignId", "cmp_loyalty"},
                    {"adGroupId", gid},
                    {"adId", aid},
                    {"spend", "1"},
                    {"date", today}},
                   buyer)
                  .status,
              400);
    for (const auto& c : get(cli, API + "/monetization/dsp/campaigns?limit=20", buyer).body)
        if (c["id"] == cid) {
            EXPECT_EQ(c["total_spend"], "0.500000");
            EXPECT_EQ(c["today_spend"], "0.500000");
        }

    Reply fill = post(cli, API + "/monetization/dsp/direct-fill",
                      {{"adUnitId", "unit_1"}, {"country", "US"}, {"ts", today + "T10:00:00Z"}}, buyer);
    ASSERT_EQ(fill.status, 200) << fill.text;
    EXPECT_EQ(fill.body["status"], "filled");
    EXPECT_EQ(fill.body["id"], aid);  // highest bid among live ads with an approved creative
    EXPECT_EQ(
        post(cli, API + "/monetization/dsp/direct-fill", {{"adUnitId", "unit_1"}, {"ts", "yesterday"}}, buyer)
            .status,
        400);
}

TEST(Dsp, RechargesAddToTheWalletAndOthersSeeNothing) {
    auto cli = shared_sandbox().client();
    reset(cli);
    std::string buyer = token_of(cli, "brightcart", "buyer");
    Reply recharge = post(cli, API + "/monetization/dsp/recharges",
                          {{"amount", "100.000000"}, {"currency", "USD"}}, buyer);
    ASSERT_EQ(recharge.status, 201) << recharge.text;
    EXPECT_EQ(recharge.body["status"], "succeeded");
    Reply wallets = get(cli, API + "/monetization/dsp/balances?limit=20", buyer);
    ASSERT_EQ(wallets.body[0]["currency"], "USD");
    EXPECT_EQ(wallets.body[0]["available_amount"], "8720.000000");
    EXPECT_TRUE(wallets.body[0]["spent_total"].is_string());
    EXPECT_TRUE(wallets.body[0]["updated_at"].is_string());
    EXPECT_EQ(
        post(cli, API + "/monetization/dsp/recharges", {{"amount", "-5"}, {"currency", "USD"}}, buyer).status,
        400);
    EXPECT_EQ(
        post(cli, API + "/monetization/dsp/recharges", {{"amount", "5"}, {"currency", "usd"}}, buyer).status,
        400);
    EXPECT_EQ(get(cli, API + "/monetization/dsp/campaigns", token_of(cli, "lumen-games", "publisher")).status,
              403);
    EXPECT_EQ(get(cli, API + "/monetization/dsp/campaigns?limit=20", token_of(cli, "orvane", "ops-admin"))
                  .body.size(),
              3u);
}

TEST(Dsp, ARechargeThatWouldOverflowTheWalletIsRefusedAndChangesNothing) {
    auto cli = shared_sandbox().client();
    reset(cli);
    std::string buyer = token_of(cli, "brightcart", "buyer");
    const std::string largest = "1000000000000";  // the largest amount accepted at all
    auto usd = [&] { return get(cli, API + "/monetization/dsp/balances?limit=20", buyer).body[0]; };
    json before = usd();
    // The wallet holds 8620: the largest amount on top of it is too much, and so is any later top-up.
    struct Case {
        std::string amount;
        int status;
    };
    const Case cases[] = {{largest, 422}, {"999999991380.000000", 201}, {"0.000001", 422}, {"1", 422}};
    for (const auto& c : cases) {
        Reply r = post(cli, API + "/monetization/dsp/recharges", {{"amount", c.amount}, {"currency", "USD"}},
                       buyer);
        EXPECT_EQ(r.status, c.status) << c.amount << ": " << r.text;
        if (c.status == 422) {
            EXPECT_NE(r.body["message"].get<std::string>().find("wallet"), std::string::npos) << r.text;
            EXPECT_NE(r.body["status"], "succeeded");
        }
    }
    json after = usd();
    EXPECT_EQ(after["available_amount"], "1000000000000.000000");
    EXPECT_EQ(after["spent_total"], before["spent_total"]);
    reset(cli);
}

// Advertiser flow: campaign, ad group, creative review, ad, prepaid wallet, spend and direct fill.
#include <gtest/gtest.h>

#include "sandbox_process.h"
#include "seed.h"

using namespace sandbox_test;

using Dsp = SeededSandbox;

// The whole advertiser path, run as the brightcart buyer: create a campaign, an ad group, a
// creative taken through review, and an ad; then deduct spend from the prepaid USD wallet and win
// a direct fill. The wallet amounts assume the seeded 8620 balance at the start of the test.
TEST_F(Dsp, TheLaunchFlowFromCampaignToFill) {
    std::string buyer = token_of(cli, "brightcart", "buyer");
    // A bid of zero is refused.
    EXPECT_EQ(post(cli, API + "/monetization/dsp/campaigns",
                   {{"name", "x"}, {"bid", "0"}, {"status", "draft"}}, buyer)
                  .status,
              400);
    Reply campaign = post(
        cli, API + "/monetization/dsp/campaigns",
        {{"name", "Winter push"}, {"bid", "2.500000"}, {"status", "active"}, {"dailyBudget", "100"}}, buyer);
    ASSERT_EQ(campaign.status, 201) << campaign.text;
    std::string cid = campaign.body["id"];
    // Money values travel as strings with six decimal places, so dailyBudget "100" comes back as
    // "100.000000".
    EXPECT_EQ(campaign.body["daily_budget"], "100.000000");
    Reply group = post(cli, API + "/monetization/dsp/ad-groups",
                       {{"campaignId", cid}, {"name", "All"}, {"status", "active"}}, buyer);
    ASSERT_EQ(group.status, 201) << group.text;
    std::string gid = group.body["id"];
    EXPECT_EQ(
        get(cli, API + "/monetization/dsp/ad-groups?campaign_id=" + cid + "&limit=20", buyer).body.size(),
        1u);

    // A creative cannot be created already approved. The client may not set auditStatus, and
    // trying to is a 400.
    EXPECT_EQ(post(cli, API + "/monetization/dsp/creatives",
                   {{"type", "image"}, {"materialRef", "cdn://x.png"}, {"auditStatus", "approved"}}, buyer)
                  .status,
              400);
    Reply creative = post(cli, API + "/monetization/dsp/creatives",
                          {{"type", "image"}, {"materialRef", "cdn://winter.png"}}, buyer);
    ASSERT_EQ(creative.status, 201);
    // New creatives start in draft.
    EXPECT_EQ(creative.body["audit_status"], "draft");
    std::string crid = creative.body["id"];
    // Submitting for review moves draft to pending. A second submit while pending conflicts with
    // 409.
    EXPECT_EQ(call(cli, "POST", API + "/monetization/dsp/creatives/" + crid + "/review", buyer).status, 200);
    EXPECT_EQ(call(cli, "POST", API + "/monetization/dsp/creatives/" + crid + "/review", buyer).status,
              409);  // pending now
    // A seeded rejected creative may be resubmitted, going back to pending.
    EXPECT_EQ(call(cli, "POST", API + "/monetization/dsp/creatives/crv_native_loyal/review", buyer).status,
              200);  // rejected -> pending

    // A landing URL with the ftp scheme is refused.
    EXPECT_EQ(
        post(cli, API + "/monetization/dsp/ads",
             {{"adGroupId", gid}, {"creativeId", crid}, {"landingUrl", "ftp://x"}, {"status", "active"}},
             buyer)
            .status,
        400);
    // The ad uses the seeded crv_banner_spring, not the new creative, which is still pending, so
    // the ad can be filled later.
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

    // Today's date as a civil date string. It is used both as the spend date and as the date part
    // of the fill timestamp.
    std::string today = sandbox::civil_from_days(sandbox::today_days());
    Reply spend =
        post(cli, API + "/monetization/dsp/spend/deduct",
             {{"campaignId", cid}, {"adGroupId", gid}, {"adId", aid}, {"spend", "0.500000"}, {"date", today}},
             buyer);
    ASSERT_EQ(spend.status, 200) << spend.text;
    // The seeded wallet of 8620 minus the 0.5 spent leaves 8619.5.
    EXPECT_EQ(spend.body["remainingBalance"], "8619.500000");
    // 9000 is more than the 8619.5 left, so the deduction conflicts (409) rather than being
    // malformed.
    EXPECT_EQ(
        post(cli, API + "/monetization/dsp/spend/deduct",
             {{"campaignId", cid}, {"adGroupId", gid}, {"adId", aid}, {"spend", "9000"}, {"date", today}},
             buyer)
            .status,
        409);
    // cmp_loyalty is not the campaign that the ad group gid belongs to, so the mismatched ids are
    // refused with 400.
    EXPECT_EQ(post(cli, API + "/monetization/dsp/spend/deduct",
                   {{"campaignId", "cmp_loyalty"},
                    {"adGroupId", gid},
                    {"adId", aid},
                    {"spend", "1"},
                    {"date", today}},
                   buyer)
                  .status,
              400);
    // Only the accepted 0.5 appears in the campaign's total and today's spend; the two refused
    // deductions added nothing.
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
    // A fill with no country and a ts that is not a timestamp is refused.
    EXPECT_EQ(
        post(cli, API + "/monetization/dsp/direct-fill", {{"adUnitId", "unit_1"}, {"ts", "yesterday"}}, buyer)
            .status,
        400);
}

// A recharge succeeds at once (status succeeded) and adds to the USD wallet: 8620 + 100 = 8720. A
// negative amount and a lower-case currency code are both refused. A merchant may not see DSP
// campaigns, while the platform sees all four campaigns across advertisers.
TEST_F(Dsp, RechargesAddToTheWalletAndOthersSeeNothing) {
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
              4u);
}

// The wallet holds at most 1000000000000, inclusive. 8620 + 1000000000000 is over the limit, so
// that recharge is refused with 422. 999999991380 brings the wallet to exactly 1000000000000 and
// is accepted. After that, even 0.000001 is refused. Refusals name the wallet in their message and
// leave the balance and spent_total as they were.
TEST_F(Dsp, ARechargeThatWouldOverflowTheWalletIsRefusedAndChangesNothing) {
    std::string buyer = token_of(cli, "brightcart", "buyer");
    const std::string largest = "1000000000000";  // the largest amount accepted at all
    // The buyer's first wallet; the earlier tests show it is the USD one.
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
    // Puts the seeded wallet back so that the balance at the limit does not carry into later
    // tests.
    reset(cli);
}

// A launched campaign fills only while it is active; the switch belongs to its own advertiser.
TEST_F(Dsp, ACampaignIsActivatedAndPausedAndFillsOnlyWhileActive) {
    // A draft campaign with a 9.0 bid outbids the seeded cmp_spring once it is active. This makes
    // the winner of each fill show which status the campaign is in.
    std::string buyer = token_of(cli, "brightcart", "buyer");
    std::string today = sandbox::civil_from_days(sandbox::today_days());
    Reply campaign = post(cli, API + "/monetization/dsp/campaigns",
                          {{"name", "High bidder"}, {"bid", "9.000000"}, {"status", "draft"}}, buyer);
    ASSERT_EQ(campaign.status, 201) << campaign.text;
    std::string cid = campaign.body["id"];
    Reply group =
        post(cli, API + "/monetization/dsp/ad-groups", {{"campaignId", cid}, {"name", "All"}}, buyer);
    ASSERT_EQ(group.status, 201) << group.text;
    Reply ad = post(cli, API + "/monetization/dsp/ads",
                    {{"adGroupId", group.body["id"]},
                     {"creativeId", "crv_banner_spring"},
                     {"landingUrl", "https://brightcart.example/high"},
                     {"status", "active"}},
                    buyer);
    ASSERT_EQ(ad.status, 201) << ad.text;
    // Answers the campaignId of whoever won the fill, or "none" when the reply has none.
    auto filled_by = [&] {
        Reply fill = post(cli, API + "/monetization/dsp/direct-fill",
                          {{"adUnitId", "unit_1"}, {"country", "US"}, {"ts", today + "T10:00:00Z"}}, buyer);
        EXPECT_EQ(fill.status, 200) << fill.text;
        return fill.body.value("campaignId", std::string("none"));
    };
    auto set_status = [&](const std::string& id, const std::string& status, const std::string& token) {
        return patch(cli, API + "/monetization/dsp/campaigns/" + id, {{"status", status}}, token);
    };
    EXPECT_EQ(filled_by(), "cmp_spring");                     // a draft never fills
    EXPECT_EQ(set_status(cid, "paused", buyer).status, 409);  // nothing to pause yet

    struct Step {
        std::string status;
        int code;
        std::string fills;
    };
    // Setting active twice is accepted both times. Setting draft or an empty status is refused
    // with 400 and changes nothing, so the paused campaign keeps losing to cmp_spring until it is
    // activated again.
    const Step steps[] = {{"active", 200, cid},          {"active", 200, cid},
                          {"paused", 200, "cmp_spring"}, {"draft", 400, "cmp_spring"},
                          {"", 400, "cmp_spring"},       {"active", 200, cid}};
    for (const auto& s : steps) {
        Reply r = set_status(cid, s.status, buyer);
        EXPECT_EQ(r.status, s.code) << s.status << ": " << r.text;
        if (s.code == 200) EXPECT_EQ(r.body["status"], s.status);
        EXPECT_EQ(filled_by(), s.fills) << "after " << s.status;
    }
    // Each change is in the audit trail once; asking again for the same status recorded nothing.
    Reply trail = get(cli, API + "/audit-logs/unified?limit=100&resourceType=mon_dsp_campaigns",
                      token_of(cli, "orvane", "ops-admin"));
    int changes = 0;
    // Counts this campaign's audit rows apart from its creation. Only active, paused and active
    // again were real changes, so the repeated active added no row, giving 3.
    for (const auto& row : trail.body["data"])
        if (row["resourceId"] == cid && row["action"] != "campaign.create") ++changes;
    EXPECT_EQ(changes, 3);

    // Another advertiser's campaign does not exist for the buyer; one without campaign scopes is refused.
    EXPECT_EQ(set_status("cmp_sunpeak_trail", "active", buyer).status, 404);
    // Another advertiser's campaign answers 404, exactly as an unknown id does. A merchant without
    // campaign scopes gets 403, and the platform may switch any advertiser's campaign.
    EXPECT_EQ(set_status("no_such_campaign", "active", buyer).status, 404);
    EXPECT_EQ(set_status(cid, "paused", token_of(cli, "lumen-games", "publisher")).status, 403);
    EXPECT_EQ(set_status("cmp_sunpeak_trail", "active", token_of(cli, "orvane", "ops-admin")).status, 200);
}

// The platform has no campaigns or wallets of its own: it names the advertiser, which must be one.
TEST_F(Dsp, ThePlatformChoosesTheAdvertiserAndAdvertisersStayApart) {
    // The platform lists both advertisers, brightcart first; the buyer lists only itself. The
    // platform must name an advertiserId, and it may only name an advertiser: a merchant or the
    // platform itself answers 404. A buyer naming another advertiser gets 404, and naming itself
    // is accepted.
    std::string admin = token_of(cli, "orvane", "ops-admin");
    std::string buyer = token_of(cli, "brightcart", "buyer");
    Reply list = get(cli, API + "/monetization/dsp/advertisers", admin);
    ASSERT_EQ(list.status, 200) << list.text;
    ASSERT_EQ(list.body.size(), 2u);
    EXPECT_EQ(list.body[0]["id"], "ent_brightcart");
    EXPECT_EQ(list.body[1]["name"], "Sunpeak Outdoors");
    Reply mine = get(cli, API + "/monetization/dsp/advertisers", buyer);
    ASSERT_EQ(mine.body.size(), 1u);
    EXPECT_EQ(mine.body[0]["id"], "ent_brightcart");

    const json campaign = {{"name", "For Sunpeak"}, {"bid", "1.000000"}, {"status", "draft"}};
    const json recharge = {{"amount", "25.000000"}, {"currency", "USD"}};
    const json creative = {{"type", "image"}, {"materialRef", "cdn://sunpeak/new.png"}};
    // body is taken by value, so each case gets its own copy with advertiserId added, and the
    // shared templates stay unchanged.
    auto with = [](json body, const std::string& advertiser) {
        body["advertiserId"] = advertiser;
        return body;
    };
    struct Case {
        std::string what, path;
        json body;
        std::string token;
        int code;
    };
    const std::string D = API + "/monetization/dsp";
    const Case cases[] = {
        {"platform campaign without an advertiser", D + "/campaigns", campaign, admin, 400},
        {"platform campaign for a merchant", D + "/campaigns", with(campaign, "ent_lumen"), admin, 404},
        {"platform campaign for itself", D + "/campaigns", with(campaign, "ent_orvane"), admin, 404},
        {"platform recharge without an advertiser", D + "/recharges", recharge, admin, 400},
        {"platform creative without an advertiser", D + "/creatives", creative, admin, 400},
        {"buyer campaign for another advertiser", D + "/campaigns", with(campaign, "ent_sunpeak"), buyer,
         404},
        {"buyer recharge for another advertiser", D + "/recharges", with(recharge, "ent_sunpeak"), buyer,
         404},
        {"buyer creative for another advertiser", D + "/creatives", with(creative, "ent_sunpeak"), buyer,
         404},
        {"buyer naming itself", D + "/recharges", with(recharge, "ent_brightcart"), buyer, 201},
    };
    for (const auto& c : cases) EXPECT_EQ(post(cli, c.path, c.body, c.token).status, c.code) << c.what;

    Reply made = post(cli, D + "/campaigns", with(campaign, "ent_sunpeak"), admin);
    ASSERT_EQ(made.status, 201) << made.text;
    EXPECT_EQ(made.body["enterprise_id"], "ent_sunpeak");
    Reply topped = post(cli, D + "/recharges", with(recharge, "ent_sunpeak"), admin);
    ASSERT_EQ(topped.status, 201) << topped.text;
    // Sunpeak's wallet starts empty, so its first recharge of 25 leaves exactly 25.000000.
    EXPECT_EQ(topped.body["advertiserId"], "ent_sunpeak");
    EXPECT_EQ(topped.body["available_amount"], "25.000000");
    // The buyer's wallet is untouched (8620 seeded + its own 25 above), and it never sees Sunpeak's.
    Reply wallets = get(cli, D + "/balances?limit=20", buyer);
    for (const auto& w : wallets.body) EXPECT_EQ(w["enterprise_id"], "ent_brightcart");
    // 8620 seeded plus the 25 from the "buyer naming itself" case gives 8645; the platform's
    // recharge for Sunpeak did not touch it.
    EXPECT_EQ(wallets.body[0]["available_amount"], "8645.000000");
    for (const auto& c : get(cli, D + "/campaigns?limit=50", buyer).body)
        EXPECT_EQ(c["enterprise_id"], "ent_brightcart");

    // An ad shows only its own advertiser's creative, even when the platform, who sees both, asks.
    Reply group = post(cli, D + "/ad-groups", {{"campaignId", made.body["id"]}, {"name", "All"}}, admin);
    ASSERT_EQ(group.status, 201) << group.text;
    auto ad = [&](const std::string& creative) {
        return post(cli, D + "/ads",
                    {{"adGroupId", group.body["id"]},
                     {"creativeId", creative},
                     {"landingUrl", "https://sunpeak.example"},
                     {"status", "active"}},
                    admin);
    };
    // The campaign belongs to Sunpeak, so brightcart's crv_banner_spring cannot be used and
    // answers 404, while Sunpeak's own creative is accepted.
    EXPECT_EQ(ad("crv_banner_spring").status, 404);
    EXPECT_EQ(ad("crv_sunpeak_banner").status, 201);
}

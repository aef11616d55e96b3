// Report queries with role projection, and the saved report views and export field sets.
#include <gtest/gtest.h>

#include <set>

#include "sandbox_process.h"
#include "seed.h"

using namespace sandbox_test;

namespace {

// Builds a report query body over a 30-day window ending today, with the revenue basis defaulting
// to "estimated". The groups and metrics are sent exactly as given, so tests can pass dimensions
// or metrics that a view may not see and then check what the server echoes back.
json query_body(std::vector<std::string> groups, std::vector<std::string> metrics, int limit,
                bool compare = false, const char* basis = "estimated") {
    std::string to = sandbox::civil_from_days(sandbox::today_days());
    // Going back 29 days from today and counting today gives 30 calendar days; for example, if
    // today is day 1000, the range runs from day 971 to day 1000.
    std::string from = sandbox::civil_from_days(sandbox::today_days() - 29);
    json b = {{"groupByList", groups},
              {"metrics", metrics},
              {"dateRange", {{"from", from}, {"to", to}}},
              {"revenueBasis", basis},
              {"limit", limit}};
    // When no comparison is requested, the dateCompare key is left out entirely rather than sent
    // empty.
    if (compare) b["dateCompare"] = "prev_period";
    return b;
}

}  // namespace

// Uses the platform operator's token with comparison on, so the reply has to carry the projection,
// the echoed query and the _prev and _delta_rate companions of every metric.
TEST(Reports, QueryAnswersTheShapeTheConsoleReads) {
    auto cli = shared_sandbox().client();
    std::string token = token_of(cli, "orvane", "ops-admin");
    Reply r =
        post(cli, API + "/monetization/reports/query",
             query_body({"date", "network"}, {"gross_revenue", "fee_received", "cpm"}, 50, true), token);
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_EQ(r.body["projection"]["view"], "platform");
    EXPECT_TRUE(r.body["projection"]["columns"].is_array());
    // The echoed query is what the server actually ran; for the platform view nothing asked for is
    // dropped, so it matches the request.
    EXPECT_EQ(r.body["query"]["groupByList"], json({"date", "network"}));
    EXPECT_EQ(r.body["query"]["metrics"], json({"gross_revenue", "fee_received", "cpm"}));
    EXPECT_EQ(r.body["query"]["dateCompare"], "prev_period");
    EXPECT_EQ(r.body["query"]["revenueBasis"], "estimated");
    const json& rows = r.body["rows"];
    // The limit of 50 is filled exactly, which only holds if the seeded 30 days give at least 50
    // date-by-network rows.
    ASSERT_EQ(rows.size(), 50u);
    // The first row is today, so ordering starts from the newest day.
    EXPECT_EQ(rows[0]["date"], sandbox::civil_from_days(sandbox::today_days()));
    // The sentinel sorts after any real day, so the first comparison always passes; comparing
    // strings works because the days are fixed-width year-month-day text.
    std::string last_date = "9999-12-31";
    for (const auto& row : rows) {
        EXPECT_LE(row["date"].get<std::string>(), last_date);  // the most recent days first
        last_date = row["date"];
        for (const char* m : {"gross_revenue", "fee_received", "cpm"}) {
            ASSERT_TRUE(row[m].is_string()) << m;  // money travels as decimal strings
            // Each requested metric gains a previous-period value and a change rate when
            // dateCompare is prev_period.
            EXPECT_TRUE(row.contains(std::string(m) + "_prev"));
            EXPECT_TRUE(row.contains(std::string(m) + "_delta_rate"));
        }
        // Checked on every row: the fee received is strictly below gross revenue.
        EXPECT_LT(std::stod(row["fee_received"].get<std::string>()),
                  std::stod(row["gross_revenue"].get<std::string>()));
    }
}

// A publisher totals the same metrics on both revenue bases; an empty grouping with limit 1 gives
// a single total row.
TEST(Reports, SettledFiguresAreAtMostTheEstimate) {
    auto cli = shared_sandbox().client();
    std::string token = token_of(cli, "lumen-games", "publisher");
    // The lambda uses EXPECT_EQ instead of ASSERT_EQ because gtest's fatal assertions only compile
    // in functions returning void.
    auto total = [&](const char* basis) {
        Reply r = post(cli, API + "/monetization/reports/query",
                       query_body({}, {"fee_received", "rate_real"}, 1, false, basis), token);
        EXPECT_EQ(r.status, 200) << r.text;
        return r.body["rows"][0];
    };
    json estimated = total("estimated");
    json settled = total("settled");
    // Settled fee must be strictly lower than the estimate, not merely equal.
    EXPECT_LT(std::stod(settled["fee_received"].get<std::string>()),
              std::stod(estimated["fee_received"].get<std::string>()));
    // rate_real arrives as a JSON number and must lie above 90 and at most 100.
    EXPECT_GT(settled["rate_real"].get<double>(), 90.0);
    EXPECT_LE(settled["rate_real"].get<double>(), 100.0);
}

// Each case pairs a login with the exact set of merchants its grouped rows may name and whether
// gross figures survive its projection.
TEST(Reports, EachViewSeesOnlyItsOwnProjection) {
    auto cli = shared_sandbox().client();
    struct Case {
        const char *company, *user;
        std::set<std::string> merchants;
        bool sees_gross;
    };
    // The operator sees all four seeded merchants, including "sso-only"; the agent sees only its
    // two.
    const Case cases[] = {
        {"orvane", "ops-admin", {"lumen-games", "pixel-forge", "bluewave-news", "sso-only"}, true},
        {"northstar-agency", "agent-lead", {"lumen-games", "pixel-forge"}, false},
    };
    for (const auto& c : cases) {
        Reply r = post(
            cli, API + "/monetization/reports/query",
            query_body({"downstream_merchant"}, {"gross_revenue", "platform_margin", "fee_received"}, 50),
            token_of(cli, c.company, c.user));
        ASSERT_EQ(r.status, 200) << r.text;
        std::set<std::string> seen;
        for (const auto& row : r.body["rows"]) seen.insert(row["downstream_merchant"].get<std::string>());
        EXPECT_EQ(seen, c.merchants) << c.user;
        // Looks for gross_revenue in the echoed metrics array; std::find compares each JSON
        // element with the string literal.
        bool gross = std::find(r.body["query"]["metrics"].begin(), r.body["query"]["metrics"].end(),
                               "gross_revenue") != r.body["query"]["metrics"].end();
        EXPECT_EQ(gross, c.sees_gross) << c.user;
        // platform_margin has to appear in the rows exactly when gross is visible, and be absent
        // otherwise.
        for (const auto& row : r.body["rows"]) EXPECT_EQ(row.contains("platform_margin"), c.sees_gross);
    }
    // A merchant cannot group by other merchants and sees only its own ad units.
    Reply merchant =
        post(cli, API + "/monetization/reports/query",
             query_body({"downstream_merchant", "ad_unit_id"}, {"gross_revenue", "fee_received"}, 100),
             token_of(cli, "lumen-games", "publisher"));
    ASSERT_EQ(merchant.status, 200);
    // The downstream_merchant grouping is dropped and ad_unit_id kept, so the rows are one per ad
    // unit.
    EXPECT_EQ(merchant.body["query"]["groupByList"], json({"ad_unit_id"}));
    // gross_revenue is removed from the publisher's metrics, leaving only fee_received.
    EXPECT_EQ(merchant.body["query"]["metrics"], json({"fee_received"}));
    std::set<std::string> units;
    for (const auto& row : merchant.body["rows"]) units.insert(row["ad_unit_id"].get<std::string>());
    // The ad units are collected across all rows and must equal the publisher's four units
    // exactly.
    EXPECT_EQ(units, (std::set<std::string>{"unit_1", "unit_2", "unit_3", "unit_4"}));
}

// A publisher groups only by network, yet every row must still carry a string ad_unit_id, and it
// has to be one of its own units.
TEST(Reports, RowsAboveTheAdUnitNameTheirLeadingAdUnit) {
    auto cli = shared_sandbox().client();
    Reply r = post(cli, API + "/monetization/reports/query",
                   query_body({"network"}, {"fee_received", "rate_fill", "cpm"}, 20),
                   token_of(cli, "lumen-games", "publisher"));
    ASSERT_EQ(r.status, 200) << r.text;
    ASSERT_FALSE(r.body["rows"].empty());
    const std::set<std::string> own = {"unit_1", "unit_2", "unit_3", "unit_4"};
    for (const auto& row : r.body["rows"]) {
        ASSERT_TRUE(row["ad_unit_id"].is_string()) << row.dump();
        EXPECT_TRUE(own.count(row["ad_unit_id"].get<std::string>())) << row.dump();
    }
    EXPECT_EQ(r.body["query"]["groupByList"], json({"network"}));  // the table's columns stay as asked
}

// For each grouping, a query with limit 1000 is compared with a limited one; the limited rows must
// be exactly the beginning of the full answer.
TEST(Reports, ALimitedQueryKeepsTheMostRecentRows) {
    auto cli = shared_sandbox().client();
    std::string token = token_of(cli, "orvane", "ops-admin");
    struct Case {
        std::vector<std::string> groups;
        int limit;
    };
    const Case cases[] = {
        {{"date", "network"}, 50}, {{"date"}, 7}, {{"network", "date"}, 13}, {{"date", "country"}, 1}};
    for (const auto& c : cases) {
        // Labels every failure inside this iteration with the grouping as JSON.
        SCOPED_TRACE(json(c.groups).dump());
        Reply all = post(cli, API + "/monetization/reports/query",
                         query_body(c.groups, {"fee_received"}, 1000), token);
        Reply limited = post(cli, API + "/monetization/reports/query",
                             query_body(c.groups, {"fee_received"}, c.limit), token);
        ASSERT_EQ(all.status, 200) << all.text;
        ASSERT_EQ(limited.status, 200) << limited.text;
        const json& rows = all.body["rows"];
        // Requires the full answer to be longer than the limit, otherwise the cut would test
        // nothing.
        ASSERT_GT(rows.size(), static_cast<size_t>(c.limit));
        // The full answer runs from the most recent day back, and the limited one is its beginning.
        EXPECT_EQ(rows[0]["date"], sandbox::civil_from_days(sandbox::today_days()));
        for (size_t i = 1; i < rows.size(); ++i)
            EXPECT_LE(rows[i]["date"].get<std::string>(), rows[i - 1]["date"].get<std::string>()) << i;
        ASSERT_EQ(limited.body["rows"].size(), static_cast<size_t>(c.limit));
        // Whole row objects are compared, so metric values must match as well as the keys.
        for (size_t i = 0; i < static_cast<size_t>(c.limit); ++i)
            EXPECT_EQ(limited.body["rows"][i], rows[i]) << i;
    }
}

// Checks three consecutive 30-day windows ending today, 30 and 60 days ago. Each must return one
// row per day whose previous-period count is positive, so the seed has to cover the period before
// the oldest window.
TEST(Reports, EveryThirtyDayPeriodOfTheLastThreeMonthsHasItsWholePreviousPeriod) {
    auto cli = shared_sandbox().client();
    std::string token = token_of(cli, "orvane", "ops-admin");
    const int64_t today = sandbox::today_days();
    for (int64_t end_back : {0, 30, 60}) {
        SCOPED_TRACE(end_back);
        // Built by hand without revenueBasis, so the server's default basis applies.
        json body = {{"groupByList", {"date"}},
                     {"metrics", {"quantity_request"}},
                     {"dateCompare", "prev_period"},
                     {"dateRange",
                      {{"from", sandbox::civil_from_days(today - end_back - 29)},
                       {"to", sandbox::civil_from_days(today - end_back)}}},
                     {"limit", 100}};
        Reply r = post(cli, API + "/monetization/reports/query", body, token);
        ASSERT_EQ(r.status, 200) << r.text;
        // Thirty rows means every day of the window has data.
        ASSERT_EQ(r.body["rows"].size(), 30u);
        for (const auto& row : r.body["rows"]) {
            EXPECT_GT(row["quantity_request_prev"].get<int64_t>(), 0) << row.dump();
            // A numeric change rate, not null, on every row; together with the positive previous
            // value this shows each day was matched.
            EXPECT_TRUE(row["quantity_request_delta_rate"].is_number()) << row.dump();
        }
    }
}

TEST(Reports, AdvertisersSeeTheDeliveryOfTheirCampaigns) {
    auto cli = shared_sandbox().client();
    reset(cli);
    // The buyer token is taken after reset(cli) rather than before it.
    std::string buyer = token_of(cli, "brightcart", "buyer");
    // The dashboard's query: dimensions and metrics the view may not see are dropped, delivery stays.
    Reply r = post(cli, API + "/monetization/reports/query",
                   query_body({"network", "ad_unit"},
                              {"fee_received", "cpm", "quantity_request", "quantity_fill", "quantity_show",
                               "quantity_click"},
                              20),
                   buyer);
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_EQ(r.body["projection"]["view"], "advertiser");
    // The advertiser view has a fixed column list, which includes spend but no revenue or fee
    // columns.
    EXPECT_EQ(r.body["projection"]["columns"],
              json({"date", "country", "cpm", "quantity_show", "quantity_click", "spend"}));
    // Both network and ad_unit are dropped, leaving no grouping, so the reply collapses to a
    // single total row.
    EXPECT_EQ(r.body["query"]["groupByList"], json::array());
    // fee_received, quantity_request and quantity_fill are removed; the remaining metrics keep the
    // order they were requested in.
    EXPECT_EQ(r.body["query"]["metrics"], json({"cpm", "quantity_show", "quantity_click"}));
    ASSERT_EQ(r.body["rows"].size(), 1u);
    const json& total = r.body["rows"][0];
    EXPECT_GT(total["quantity_show"].get<int64_t>(), 0);
    EXPECT_GT(total["quantity_click"].get<int64_t>(), 0);
    // Clicks must be strictly fewer than shows.
    EXPECT_LT(total["quantity_click"].get<int64_t>(), total["quantity_show"].get<int64_t>());
    EXPECT_FALSE(total.contains("ad_unit_id"));  // no publisher inventory

    // Spend by day adds up to the campaigns' lifetime spend, which the wallet's spent total equals.
    json by_day = {{"groupByList", {"date"}},
                   {"metrics", {"spend", "gross_revenue", "fee_received"}},
                   {"dateRange",
                    {{"from", sandbox::civil_from_days(sandbox::today_days() - 89)},
                     {"to", sandbox::civil_from_days(sandbox::today_days())}}},
                   {"limit", 1000}};
    Reply days = post(cli, API + "/monetization/reports/query", by_day, buyer);
    ASSERT_EQ(days.status, 200) << days.text;
    // The advertiser keeps only spend; gross_revenue and fee_received are dropped.
    EXPECT_EQ(days.body["query"]["metrics"], json({"spend"}));
    double spend = 0;
    // Spend arrives as decimal strings, so each one is parsed before it is added.
    for (const auto& row : days.body["rows"]) spend += std::stod(row["spend"].get<std::string>());
    double campaigns = 0;
    // Sums total_spend over up to 20 campaigns listed for this buyer.
    for (const auto& c : get(cli, API + "/monetization/dsp/campaigns?limit=20", buyer).body)
        campaigns += std::stod(c["total_spend"].get<std::string>());
    Reply wallets = get(cli, API + "/monetization/dsp/balances?limit=10", buyer);
    ASSERT_EQ(wallets.status, 200);
    EXPECT_GT(spend, 0);
    // The 0.005 tolerance absorbs rounding between the summed decimal strings.
    EXPECT_NEAR(spend, campaigns, 0.005);
    // Only the first wallet in the balances list is compared.
    EXPECT_NEAR(spend, std::stod(wallets.body[0]["spent_total"].get<std::string>()), 0.005);

    // Publishers see no spend, and their rows are not the advertiser's.
    Reply merchant =
        post(cli, API + "/monetization/reports/query", query_body({"date"}, {"spend", "quantity_show"}, 5),
             token_of(cli, "lumen-games", "publisher"));
    ASSERT_EQ(merchant.status, 200);
    // Spend is removed for the publisher while quantity_show stays.
    EXPECT_EQ(merchant.body["query"]["metrics"], json({"quantity_show"}));
}

// Each seeded login's overall fill rate either meets the 90 % threshold or misses it, as the case
// says.
TEST(Reports, DemoFillsDifferBetweenMerchants) {
    auto cli = shared_sandbox().client();
    // Healthy fill is at least 90 % of requests.
    struct Case {
        const char *company, *user;
        bool healthy;
    };
    const Case cases[] = {
        {"lumen-games", "publisher", true}, {"pixel-forge", "owner", false}, {"orvane", "ops-admin", false}};
    for (const auto& c : cases) {
        Reply r = post(cli, API + "/monetization/reports/query", query_body({}, {"rate_fill"}, 1),
                       token_of(cli, c.company, c.user));
        ASSERT_EQ(r.status, 200) << r.text;
        // rate_fill is read as a JSON number from the single ungrouped row.
        double fill = r.body["rows"][0]["rate_fill"];
        // Only lumen-games is healthy; pixel-forge and the operator's platform-wide total both
        // fall below 90 %.
        EXPECT_EQ(fill >= 90.0, c.healthy) << c.company << " fills " << fill << " %";
    }
}

TEST(Reports, TheSameDayAlwaysShowsTheSameFigures) {
    auto cli = shared_sandbox().client();
    std::string token = token_of(cli, "orvane", "ops-admin");
    // A fine-grained grouping with limit 200 exposes many individual figures to the comparison.
    json body = query_body({"date", "ad_unit_id", "country"}, {"quantity_request", "gross_revenue"}, 200);
    Reply before = post(cli, API + "/monetization/reports/query", body, token);
    // The query is repeated after reset(cli), and the rows must come back identical.
    reset(cli);
    // A new token is fetched after the reset rather than reusing the earlier one.
    token = token_of(cli, "orvane", "ops-admin");
    Reply after = post(cli, API + "/monetization/reports/query", body, token);
    ASSERT_EQ(before.status, 200);
    EXPECT_EQ(before.body["rows"], after.body["rows"]);
}

TEST(Templates, SavedViewsAndFieldSetsBelongToTheirUser) {
    auto cli = shared_sandbox().client();
    std::string admin = token_of(cli, "orvane", "ops-admin");
    std::string publisher = token_of(cli, "lumen-games", "publisher");
    // The filters are sent with the snake_case key group_by_list and read back as groupByList.
    Reply view =
        post(cli, API + "/monetization/report-templates",
             {{"name", "Weekly"},
              {"pageCode", "revenue_detail"},
              {"filters",
               {{"group_by_list", {"date"}}, {"metrics", {"fee_received"}}, {"revenueBasis", "settled"}}}},
             publisher);
    ASSERT_EQ(view.status, 201) << view.text;
    std::string id = view.body["id"];
    Reply mine = get(cli, API + "/monetization/report-templates?page_code=revenue_detail", publisher);
    ASSERT_EQ(mine.body.size(), 1u);
    EXPECT_EQ(mine.body[0]["filters"]["groupByList"], json({"date"}));
    EXPECT_EQ(get(cli, API + "/monetization/report-templates/" + id, publisher).status, 200);
    // Another user gets 404 rather than 403 for a template that is not theirs.
    EXPECT_EQ(get(cli, API + "/monetization/report-templates/" + id, admin).status, 404);
    // Asking to list another user's templates through user_id is refused with 403.
    EXPECT_EQ(get(cli, API + "/monetization/report-templates?user_id=usr_ops_admin", publisher).status, 403);
    Reply renamed =
        patch(cli, API + "/monetization/report-templates/" + id, {{"name", "Weekly net"}}, publisher);
    EXPECT_EQ(renamed.body["name"], "Weekly net");
    // Deleting is refused for the admin with 404; the owner's delete then succeeds with 204.
    EXPECT_EQ(call(cli, "DELETE", API + "/monetization/report-templates/" + id, admin).status, 404);
    EXPECT_EQ(call(cli, "DELETE", API + "/monetization/report-templates/" + id, publisher).status, 204);
    // A saved view with an empty groupByList is rejected with 400, even though report queries
    // accept an empty grouping.
    EXPECT_EQ(post(cli, API + "/monetization/report-templates",
                   {{"name", "x"},
                    {"pageCode", "revenue_detail"},
                    {"filters", {{"groupByList", json::array()}, {"metrics", {"cpm"}}}}},
                   publisher)
                  .status,
              400);

    // Column sets are given as key-and-order objects; the list read back keeps cpm second.
    Reply set = post(cli, API + "/monetization/column-templates",
                     {{"pageCode", "revenue_detail"},
                      {"columns", {{{"key", "date"}, {"order", 1}}, {{"key", "cpm"}, {"order", 2}}}}},
                     publisher);
    ASSERT_EQ(set.status, 201) << set.text;
    Reply sets = get(cli, API + "/monetization/column-templates?page_code=revenue_detail", publisher);
    ASSERT_EQ(sets.body.size(), 1u);
    EXPECT_EQ(sets.body[0]["columns"][1]["key"], "cpm");
    // Patching with a plain list of keys replaces the set, leaving one column.
    EXPECT_EQ(patch(cli, API + "/monetization/column-templates/" + set.body["id"].get<std::string>(),
                    {{"columns", {"date"}}}, publisher)
                  .body["columns"]
                  .size(),
              1u);
    EXPECT_EQ(call(cli, "DELETE", API + "/monetization/column-templates/" + set.body["id"].get<std::string>(),
                   publisher)
                  .status,
              204);
}

// Every other read endpoint must answer 200 with a non-null body for the operator.
TEST(Reports, TheOtherReportReadsAnswer) {
    auto cli = shared_sandbox().client();
    std::string token = token_of(cli, "orvane", "ops-admin");
    for (const char* path :
         {"/monetization/reports/funnel", "/monetization/reports/sdk-versions",
          "/monetization/reports/drilldown", "/monetization/revenue", "/monetization/dictionaries",
          "/monetization/settlements/monthly-board", "/monetization/networks/admob/meta"}) {
        Reply r = get(cli, API + path, token);
        EXPECT_EQ(r.status, 200) << path << " " << r.text;
        EXPECT_FALSE(r.body.is_null()) << path;
    }
    // Three days before today is used, well inside the seeded range.
    std::string day = sandbox::civil_from_days(sandbox::today_days() - 3);
    Reply revenue = get(cli, API + "/monetization/revenue?date=" + day, token);
    ASSERT_FALSE(revenue.body.empty());
    // Filtering revenue by date returns only rows for that day.
    for (const auto& row : revenue.body) EXPECT_EQ(row["date"], day);
    // A day that does not exist in the calendar is rejected with 400.
    EXPECT_EQ(get(cli, API + "/monetization/revenue?date=2026-02-30", token).status, 400);
}

// A page shows totals of the whole period, not of the rows one screen holds: every result carries the
// ungrouped sums and how many rows its grouping gives before the limit.
TEST(Reports, ResultsCarryThePeriodTotalsAndTheirRowCount) {
    auto cli = shared_sandbox().client();
    struct Case {
        const char *company, *user;
        std::vector<std::string> groups;
        std::vector<std::string> metrics;
        int limit;
    };
    // The cases cover the operator, the agent with limit 1 and a publisher; in every case the
    // first metric is a money metric sent as a decimal string.
    const Case cases[] = {
        {"orvane", "ops-admin", {"date", "network"}, {"gross_revenue", "fee_received", "cpm"}, 50},
        {"orvane", "ops-admin", {"network", "ad_unit"}, {"gross_revenue", "quantity_request"}, 20},
        {"northstar-agency", "agent-lead", {"downstream_merchant"}, {"fee_received", "agent_override"}, 1},
        {"lumen-games", "publisher", {"date", "country"}, {"fee_received", "quantity_show"}, 7},
    };
    for (const auto& c : cases) {
        std::string token = token_of(cli, c.company, c.user);
        // cut is the limited query, all the same grouping with limit 1000, and whole the ungrouped
        // total of the same metrics.
        Reply cut =
            post(cli, API + "/monetization/reports/query", query_body(c.groups, c.metrics, c.limit), token);
        Reply all =
            post(cli, API + "/monetization/reports/query", query_body(c.groups, c.metrics, 1000), token);
        Reply whole = post(cli, API + "/monetization/reports/query", query_body({}, c.metrics, 1), token);
        ASSERT_EQ(cut.status, 200) << cut.text;
        ASSERT_EQ(whole.status, 200) << whole.text;
        // The label uses the first grouping, which every case has.
        const std::string label = std::string(c.user) + " " + c.groups[0];
        EXPECT_EQ(cut.body["rows"].size(), static_cast<size_t>(c.limit)) << label;
        // totalRows equals the full row count, assuming every row fits under the 1000 limit.
        EXPECT_EQ(cut.body["totalRows"], all.body["rows"].size()) << label;
        EXPECT_GT(cut.body["totalRows"].get<size_t>(), static_cast<size_t>(c.limit)) << label;
        for (const auto& m : c.metrics) {
            // The same figure as the ungrouped query, whatever the limit cut.
            EXPECT_EQ(cut.body["totals"][m], whole.body["rows"][0][m]) << label << " " << m;
            EXPECT_EQ(cut.body["totals"][m], all.body["totals"][m]) << label << " " << m;
        }
        // first accumulates the first metric over every unlimited row, shown over the limited
        // rows, and total comes from the totals object.
        double first = 0, shown = 0, total = 0;
        const std::string m0 = c.metrics[0];
        for (const auto& row : cut.body["rows"]) shown += std::stod(row[m0].get<std::string>());
        for (const auto& row : all.body["rows"]) first += std::stod(row[m0].get<std::string>());
        total = std::stod(cut.body["totals"][m0].get<std::string>());
        // The tolerance grows with the row count at 0.01 per row; for example, 20 rows allow 0.2
        // of rounding difference.
        EXPECT_NEAR(total, first, 0.01 * static_cast<double>(all.body["rows"].size())) << label;
        // The limited rows must sum to strictly less than the period total, since the limit drops
        // rows.
        EXPECT_LT(shown, total) << label;
    }
    // No rows at all still answer zero totals.
    std::string token = token_of(cli, "orvane", "ops-admin");
    json empty = query_body({"date"}, {"fee_received", "quantity_show"}, 10);
    // A window far before the seeded data, so the grouping yields no rows.
    empty["dateRange"] = {{"from", "2001-01-01"}, {"to", "2001-01-31"}};
    Reply none = post(cli, API + "/monetization/reports/query", empty, token);
    ASSERT_EQ(none.status, 200) << none.text;
    EXPECT_EQ(none.body["totalRows"], 0);
    // The money total is the zero decimal string with six places, while the count total is the
    // integer 0.
    EXPECT_EQ(none.body["totals"]["fee_received"], "0.000000");
    EXPECT_EQ(none.body["totals"]["quantity_show"], 0);
}

// The agent's commission is its own override on its merchants: the same figure its settlement rows
// pay it; merchants never see it, and the agent's merchants are counted by the grouping's row count.
TEST(Reports, AgentOverrideIsTheAgentsOwnEarnings) {
    auto cli = shared_sandbox().client();
    std::string agent = token_of(cli, "northstar-agency", "agent-lead");
    Reply r = post(cli, API + "/monetization/reports/query",
                   query_body({"downstream_merchant"}, {"fee_received", "agent_override"}, 20), agent);
    ASSERT_EQ(r.status, 200) << r.text;
    // Both metrics survive for the agent view.
    EXPECT_EQ(r.body["query"]["metrics"], json({"fee_received", "agent_override"}));
    EXPECT_EQ(r.body["totalRows"], 2);  // the seeded agent's two merchants
    double override_total = std::stod(r.body["totals"]["agent_override"].get<std::string>());
    EXPECT_GT(override_total, 0.0);
    double paid_to_agent = 0;
    // Sums own_override_amount only from downline rows whose payee is ent_northstar.
    Reply downline = get(cli, API + "/monetization/downline", agent);
    ASSERT_EQ(downline.status, 200) << downline.text;
    for (const auto& row : downline.body["rows"])
        if (row["payee_enterprise_id"] == "ent_northstar")
            paid_to_agent += std::stod(row["own_override_amount"].get<std::string>());
    // The reported override must match what the settlement rows pay the agent, to within 0.01.
    EXPECT_NEAR(override_total, paid_to_agent, 0.01);

    Reply merchant = post(cli, API + "/monetization/reports/query",
                          query_body({"network"}, {"fee_received", "agent_override"}, 20),
                          token_of(cli, "lumen-games", "publisher"));
    ASSERT_EQ(merchant.status, 200) << merchant.text;
    // agent_override is dropped for the publisher and also left out of its totals.
    EXPECT_EQ(merchant.body["query"]["metrics"], json({"fee_received"}));
    EXPECT_FALSE(merchant.body["totals"].contains("agent_override"));
}

// Another tenant's records do not exist for a caller: every route that takes an id, called in each role
// view with an id of a company outside that view, is refused and changes nothing.
#include <gtest/gtest.h>

#include <map>

#include "db.h"
#include "sandbox_process.h"
#include "schema.h"
#include "seed.h"

using namespace sandbox_test;

using Tenancy = SeededSandbox;

namespace {

// Every data table, row by row, in a stable order.
std::map<std::string, std::vector<std::string>> snapshot(const std::string& db_path) {
    sandbox::Db db(db_path);
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& table : sandbox::data_tables()) {
        std::vector<std::string> rows;
        // Each row is dumped to text and the rows are sorted, so storage order does not matter and
        // any insert, update or delete shows up in the comparison.
        for (const auto& row : db.rows("SELECT * FROM " + table)) rows.push_back(row.dump());
        std::sort(rows.begin(), rows.end());
        out[table] = rows;
    }
    return out;
}

}  // namespace

TEST_F(Tenancy, IdsOfOtherCompaniesAreRefusedInEveryRoleViewAndChangeNothing) {
    const std::string db_path = sb.data_dir() + "/sandbox.db";
    // A merchant with the yield skill: the placement run is where a merchant got other companies' units.
    {
        // The block closes this connection before any request is made; '$[#]' makes json_insert
        // append the scope to the user's scopes array.
        sandbox::Db db(db_path);
        db.run(
            "UPDATE users SET scopes = json_insert(scopes, '$[#]', 'monetization:ai-skill:act') WHERE id = "
            "'usr_publisher'");
    }
    // The platform admin owns the column and report templates created below, which makes their ids
    // foreign to every role view.
    const std::string admin = token_of(cli, "orvane", "ops-admin");
    // Records of the platform's own company that no other view may reach, made fresh where the seed has none.
    Reply note = post(cli, "/sandbox/notifications",
                      {{"company", "orvane"}, {"username", "ops-admin"}, {"title", "for the platform only"}});
    // ASSERT stops the test at once, because several cases build their paths from these ids.
    ASSERT_EQ(note.status, 201) << note.text;
    Reply columns = post(cli, API + "/monetization/column-templates",
                         {{"pageCode", "report"}, {"columns", {"date", "gross_revenue"}}}, admin);
    ASSERT_EQ(columns.status, 201) << columns.text;
    Reply report = post(cli, API + "/monetization/report-templates",
                        {{"name", "platform view"},
                         {"pageCode", "revenue_detail"},
                         {"filters", {{"groupByList", {"date"}}, {"metrics", {"fee_received"}}}}},
                        admin);
    ASSERT_EQ(report.status, 201) << report.text;
    const std::string note_id = note.body["id"], columns_id = columns.body["id"],
                      report_id = report.body["id"];

    struct View {
        const char *name, *company, *user;
    };
    // The platform view sees every company by design, so it has no "other tenant" to try.
    const View views[] = {{"merchant", "lumen-games", "publisher"},
                          {"agent", "northstar-agency", "agent-lead"},
                          {"advertiser", "brightcart", "buyer"}};
    // Logins happen before the first snapshot, so anything they might write is not counted as a
    // change.
    std::map<std::string, std::string> tokens;
    for (const auto& v : views) tokens[v.name] = token_of(cli, v.company, v.user);
    // Today and 30 days back, as civil dates, give the from/to range used by the placement and
    // ranking cases.
    const std::string today = sandbox::civil_from_days(sandbox::today_days());
    const std::string month_ago = sandbox::civil_from_days(sandbox::today_days() - 30);

    // A null body makes call send nothing; a non-empty views list limits the case to those views,
    // so the advertiser view skips the cases whose ids belong to the advertiser.
    struct Case {
        std::string method, path;
        json body;                            // null: no body
        std::vector<std::string> views = {};  // empty: every view
    };
    const std::string M = API + "/monetization";
    // Ids of Bluewave News (a merchant under another agent), of the platform and of the advertiser.
    const std::vector<Case> cases = {
        {"PATCH",
         M + "/alerts/rules/alr_platform_gross",
         {{"metric", "fee_received"}, {"op", "gt"}, {"threshold", "1"}, {"windowSpec", "1d"}}},
        {"POST", M + "/alerts/rules/alr_platform_gross/enabled", {{"enabled", false}}},
        {"POST", M + "/dsp/creatives/crv_banner_spring/review", nullptr, {"merchant", "agent"}},
        {"POST",
         M + "/withdrawals/wd_1003/approval",
         {{"submitterEmployeeId", "emp_1"}, {"approverEmployeeId", "emp_2"}}},
        {"POST", M + "/withdrawals/wd_1003/decision", {{"status", "cancelled"}}},
        {"POST", M + "/withdrawals/wd_1003/pay", {{"connectedAccountId", "acct_blue_adsense"}}},
        {"PATCH", M + "/media-apps/app_blue_news", {{"name", "taken over"}}},
        {"PATCH", API + "/notifications/" + note_id + "/read", nullptr},
        {"DELETE", API + "/notifications/" + note_id, nullptr},
        {"DELETE", M + "/open/api-keys/key_reporting", nullptr},
        {"PATCH", M + "/open/webhooks/whk_finance", {{"isActive", false}}},
        {"DELETE", M + "/open/webhooks/whk_finance", nullptr},
        {"GET", M + "/open/webhooks/whk_finance/deliveries", nullptr},
        {"PATCH", M + "/column-templates/" + columns_id, {{"pageCode", "report"}, {"columns", {"date"}}}},
        {"DELETE", M + "/column-templates/" + columns_id, nullptr},
        {"GET", M + "/report-templates/" + report_id, nullptr},
        {"PATCH",
         M + "/report-templates/" + report_id,
         {{"name", "mine now"},
          {"pageCode", "revenue_detail"},
          {"filters", {{"groupByList", {"date"}}, {"metrics", {"fee_received"}}}}}},
        {"DELETE", M + "/report-templates/" + report_id, nullptr},
        // Ids in bodies and queries
        {"POST",
         M + "/ai-skill/placement-proposals/run",
         {{"ad_unit_ids", {"unit_7"}}, {"from", month_ago}, {"to", today}, {"dry_run", true}}},
        {"POST",
         M + "/ad-spaces",
         {{"appId", "app_blue_news"},
          {"name", "foreign space"},
          {"adFormat", "banner"},
          {"area", "global"},
          {"countries", {"ALL"}}}},
        {"POST",
         M + "/ad-units",
         {{"accountId", "acct_blue_adsense"},
          {"network", "adsense"},
          {"name", "foreign unit"},
          {"adFormat", "banner"},
          {"typeOs", "web"}}},
        {"POST", M + "/accounts/link", {{"network", "admob"}, {"vaultCredentialId", "vault_platform_admob"}}},
        {"POST",
         M + "/dsp/ad-groups",
         {{"campaignId", "cmp_spring"}, {"name", "foreign group"}},
         {"merchant", "agent"}},
        {"POST", M + "/mediation/rules", {{"adUnitId", "unit_7"}, {"enabledNetworks", {"admob"}}}},
        {"GET", M + "/mediation/rules?ad_unit_id=unit_7", nullptr},
        {"GET", M + "/mediation/ranking?ad_unit_id=unit_7&from=" + month_ago + "&to=" + today, nullptr},
    };

    // Taken after all setup writes, so only writes made by the refused calls can differ.
    const auto before = snapshot(db_path);
    for (const auto& v : views) {
        for (const auto& c : cases) {
            // A case limited to {"merchant", "agent"} is skipped for the advertiser view.
            if (!c.views.empty() && std::find(c.views.begin(), c.views.end(), v.name) == c.views.end())
                continue;
            // Each failure is labelled with its view, method and path, since one test covers every
            // view-case pair.
            SCOPED_TRACE(std::string(v.name) + " " + c.method + " " + c.path);
            Reply r = call(cli, c.method, c.path, tokens[v.name], c.body.is_null() ? nullptr : &c.body);
            // Either 403 or 404 counts as a refusal; EXPECT lets the rest of the pairs run after a
            // failure.
            EXPECT_TRUE(r.status == 403 || r.status == 404) << r.status << " " << r.text;
        }
    }
    const auto after = snapshot(db_path);
    // Both snapshots list the same tables, so at() finds each one; a single table that differs is
    // named in the failure.
    for (const auto& [table, rows] : before)
        EXPECT_EQ(after.at(table), rows) << "table " << table << " changed";
    // Reset puts back the seed after the scope change and the records created above, because the
    // server is shared with other tests.
    reset(cli);
}

// Every method of the console's monetization client, with the verb, path, query and body it sends,
// is answered with the kind of value the console reads.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "sandbox_process.h"
#include "seed.h"

using namespace sandbox_test;

using ClientMethods = SeededSandbox;

namespace {

enum class Kind { Array, Object, ObjectOrNull, Empty, Text };

struct Method {
    const char* name;
    const char* verb;
    std::string path;
    json body;  // null: no body
    Kind kind;
};

}  // namespace

// Walks the table in order against one seeded sandbox, and entries that touch the same seeded id
// are listed so that reads and updates of it come before its delete. Examples are the column
// template, the report template and the webhook whk_alerts.
TEST_F(ClientMethods, EveryMethodIsAnswered) {
    // The operator admin token makes every call except the withdrawal request, which is sent with
    // the publisher token below.
    std::string token = token_of(cli, "orvane", "ops-admin");
    // The date string for today's day number. The same value ends the ranking, placement, spend
    // and direct-fill requests.
    const std::string to = sandbox::civil_from_days(sandbox::today_days());
    // 29 days before today, so the inclusive range covers 30 days. For example, if today is day
    // 20000, from is day 19971.
    const std::string from = sandbox::civil_from_days(sandbox::today_days() - 29);
    // Used as queryReport's dateRange. The ranking and placement entries send the same from and to
    // pair in their query string or body instead.
    const json range = {{"from", from}, {"to", to}};
    // Joined in front of most paths. The three audit entries leave it out and start at
    // /audit-logs.
    const std::string M = "/monetization";
    // Built when the test runs, because several paths and bodies embed today's dates.
    const std::vector<Method> methods = {
        {"queryReport",
         "POST",
         M + "/reports/query",
         {{"groupByList", {"date", "network"}},
          {"metrics", {"fee_received"}},
          {"dateRange", range},
          {"revenueBasis", "estimated"},
          {"limit", 20}},
         Kind::Object},
        {"listColumnTemplates", "GET", M + "/column-templates?page_code=revenue_detail&user_id=usr_ops_admin",
         nullptr, Kind::Array},
        {"createColumnTemplate",
         "POST",
         M + "/column-templates",
         {{"pageCode", "revenue_detail"}, {"columns", {{{"key", "date"}, {"order", 1}}}}},
         Kind::Object},
        {"updateColumnTemplate",
         "PATCH",
         M + "/column-templates/col_finance_export",
         {{"columns", {{{"key", "cpm"}, {"order", 1}}}}},
         Kind::Object},
        {"deleteColumnTemplate", "DELETE", M + "/column-templates/col_finance_export", nullptr, Kind::Empty},
        {"listReportTemplates", "GET", M + "/report-templates?page_code=revenue_detail", nullptr,
         Kind::Array},
        {"getReportTemplate", "GET", M + "/report-templates/rpt_daily_network", nullptr, Kind::Object},
        {"createReportTemplate",
         "POST",
         M + "/report-templates",
         {{"name", "Daily"},
          {"pageCode", "revenue_detail"},
          {"filters", {{"groupByList", {"date"}}, {"metrics", {"cpm"}}, {"revenueBasis", "estimated"}}}},
         Kind::Object},
        {"updateReportTemplate",
         "PATCH",
         M + "/report-templates/rpt_daily_network",
         {{"name", "Daily by source"}},
         Kind::Object},
        {"deleteReportTemplate", "DELETE", M + "/report-templates/rpt_daily_network", nullptr, Kind::Empty},
        {"getReportFunnel", "GET", M + "/reports/funnel", nullptr, Kind::Object},
        {"getSdkVersions", "GET", M + "/reports/sdk-versions", nullptr, Kind::Array},
        {"getReportDrilldown", "GET", M + "/reports/drilldown", nullptr, Kind::Object},
        {"listRevenue", "GET", M + "/revenue?date=" + from, nullptr, Kind::Array},
        {"listDictionaries", "GET", M + "/dictionaries", nullptr, Kind::Object},
        {"listNetworks", "GET", M + "/networks", nullptr, Kind::Array},
        {"getNetworkMeta", "GET", M + "/networks/adsense/meta", nullptr, Kind::Object},
        {"listAccounts", "GET", M + "/accounts?limit=50", nullptr, Kind::Array},
        {"linkAccount",
         "POST",
         M + "/accounts/link",
         {{"network", "admob"}, {"vaultCredentialId", "vault_platform_admob"}},
         Kind::Object},
        {"listIntegrationSettings", "GET", M + "/integration-settings", nullptr, Kind::Array},
        {"createIntegrationSetting",
         "POST",
         M + "/integration-settings",
         {{"ownerType", "platform"},
          {"network", "adsense"},
          {"credentialRef", "vault://vault_platform_adsense"},
          {"provider", "google"},
          {"enabled", true}},
         Kind::Object},
        {"createIntegrationCredential",
         "POST",
         M + "/integration-settings/credentials",
         {{"ownerType", "platform"},
          {"network", "unity"},
          {"apiKey", "k"},
          {"enabled", true},
          {"metadata",
           {{"reportEndpoint", "https://r.example"},
            {"authHeaderName", "X-API-Key"},
            {"secretHeaderName", "X-API-Secret"}}}},
         Kind::Object},
        {"listMediaApps", "GET", M + "/media-apps?limit=50", nullptr, Kind::Array},
        {"createMediaApp",
         "POST",
         M + "/media-apps",
         {{"name", "Web app"}, {"platform", "web"}, {"packageName", "web.example"}, {"status", "pending"}},
         Kind::Object},
        {"updateMediaApp",
         "PATCH",
         M + "/media-apps/app_lumen_arcade",
         {{"allowedOrigins", {"https://arcade.lumen-games.example"}}},
         Kind::Object},
        {"getPlatformInstallUrl", "GET", M + "/apps/shopify/install?shop=demo.myshopify.com", nullptr,
         Kind::Object},
        {"listAdSpaces", "GET", M + "/ad-spaces?limit=50", nullptr, Kind::Array},
        {"createAdSpace",
         "POST",
         M + "/ad-spaces",
         {{"appId", "app_lumen_puzzle"},
          {"name", "New"},
          {"adFormat", "feed"},
          {"area", "overseas"},
          {"countries", {"ALL"}},
          {"frequencyDaily", 20}},
         Kind::Object},
        {"listAdUnits", "GET", M + "/ad-units?limit=50", nullptr, Kind::Array},
        {"createAdUnit",
         "POST",
         M + "/ad-units",
         {{"accountId", "acct_lumen_admob"},
          {"network", "admob"},
          {"name", "U"},
          {"adFormat", "banner"},
          {"typeOs", "android"},
          {"appBundle", "com.x"}},
         Kind::Object},
        {"getMediationRule", "GET", M + "/mediation/rules?ad_unit_id=unit_3", nullptr, Kind::ObjectOrNull},
        {"saveMediationRule",
         "POST",
         M + "/mediation/rules",
         {{"adUnitId", "unit_3"}, {"enabledNetworks", {"unity", "admob"}}, {"floorEcpm", "0.500000"}},
         Kind::Object},
        {"rankMediationNetworks", "GET",
         M + "/mediation/ranking?ad_unit_id=unit_3&from=" + from + "&to=" + to, nullptr, Kind::Array},
        {"listDownline", "GET", M + "/downline", nullptr, Kind::Object},
        {"listMonthlySettlementBoard", "GET", M + "/settlements/monthly-board", nullptr, Kind::Array},
        {"listBalances", "GET", M + "/withdrawals/balances?limit=10", nullptr, Kind::Array},
        {"listWithdrawals", "GET", M + "/withdrawals?limit=20", nullptr, Kind::Array},
        {"createWithdrawalApproval",
         "POST",
         M + "/withdrawals/wd_1001/approval",
         {{"submitterEmployeeId", "e1"}, {"approverEmployeeId", "e2"}},
         Kind::Object},
        {"decideWithdrawal",
         "POST",
         M + "/withdrawals/wd_1001/decision",
         {{"status", "approved"}},
         Kind::Object},
        {"payWithdrawal",
         "POST",
         M + "/withdrawals/wd_1001/pay",
         {{"connectedAccountId", "acct_bank"}},
         Kind::Object},
        {"listCampaigns", "GET", M + "/dsp/campaigns?limit=20", nullptr, Kind::Array},
        {"createCampaign",
         "POST",
         M + "/dsp/campaigns",
         {{"name", "New campaign"},
          {"bid", "1.000000"},
          {"status", "draft"},
          {"advertiserId", "ent_brightcart"}},
         Kind::Object},
        {"setCampaignStatus", "PATCH", M + "/dsp/campaigns/cmp_launch", {{"status", "active"}}, Kind::Object},
        {"listAdvertisers", "GET", M + "/dsp/advertisers", nullptr, Kind::Array},
        {"listAdGroups", "GET", M + "/dsp/ad-groups?campaign_id=cmp_spring&limit=20", nullptr, Kind::Array},
        {"createAdGroup",
         "POST",
         M + "/dsp/ad-groups",
         {{"campaignId", "cmp_spring"}, {"name", "Default ad group"}, {"status", "active"}},
         Kind::Object},
        {"listDirectAds", "GET", M + "/dsp/ads?ad_group_id=adg_spring_us&limit=20", nullptr, Kind::Array},
        {"createAd",
         "POST",
         M + "/dsp/ads",
         {{"adGroupId", "adg_spring_us"},
          {"creativeId", "crv_banner_spring"},
          {"landingUrl", "https://x.example"},
          {"status", "active"}},
         Kind::Object},
        {"listCreatives", "GET", M + "/dsp/creatives?limit=40", nullptr, Kind::Array},
        {"createCreative",
         "POST",
         M + "/dsp/creatives",
         {{"type", "image"}, {"materialRef", "cdn://a.png"}, {"advertiserId", "ent_brightcart"}},
         Kind::Object},
        {"submitCreativeReview", "POST", M + "/dsp/creatives/crv_draft_teaser/review", nullptr, Kind::Object},
        {"listAdvertiserBalances", "GET", M + "/dsp/balances?limit=20", nullptr, Kind::Array},
        {"rechargeAdvertiser",
         "POST",
         M + "/dsp/recharges",
         {{"amount", "100.000000"}, {"currency", "USD"}, {"advertiserId", "ent_brightcart"}},
         Kind::Object},
        {"deductDirectSpend",
         "POST",
         M + "/dsp/spend/deduct",
         {{"campaignId", "cmp_spring"},
          {"adGroupId", "adg_spring_us"},
          {"adId", "ad_spring_banner"},
          {"spend", "0.500000"},
          {"date", to}},
         Kind::Object},
        {"selectDirectFill",
         "POST",
         M + "/dsp/direct-fill",
         {{"adUnitId", "unit_1"}, {"country", "US"}, {"ts", to + "T08:00:00.000Z"}},
         Kind::Object},
        {"listAlertRules", "GET", M + "/alerts/rules", nullptr, Kind::Array},
        {"createAlertRule",
         "POST",
         M + "/alerts/rules",
         {{"metric", "fee_received"},
          {"op", "gt"},
          {"threshold", "100"},
          {"windowSpec", "1d"},
          {"channels", {"inapp"}},
          {"enabled", true}},
         Kind::Object},
        {"updateAlertRule",
         "PATCH",
         M + "/alerts/rules/alr_platform_gross",
         {{"metric", "gross_revenue"},
          {"op", "lt"},
          {"threshold", "500"},
          {"windowSpec", "1d"},
          {"channels", {"email"}},
          {"enabled", true}},
         Kind::Object},
        {"setAlertRuleEnabled",
         "POST",
         M + "/alerts/rules/alr_platform_fill/enabled",
         {{"enabled", false}},
         Kind::Object},
        {"scanAlerts", "POST", M + "/alerts/scan", nullptr, Kind::Object},
        {"listAlertChannelRoutes", "GET", M + "/alerts/channels", nullptr, Kind::Array},
        {"upsertAlertChannelRoute",
         "PUT",
         M + "/alerts/channels",
         {{"channel", "email"}, {"target", "finance@orvane.example"}, {"enabled", true}},
         Kind::Object},
        {"listOpenApiKeys", "GET", M + "/open/api-keys", nullptr, Kind::Array},
        {"createOpenApiKey",
         "POST",
         M + "/open/api-keys",
         {{"name", "Key"}, {"scopes", {"reports:read"}}},
         Kind::Object},
        {"revokeOpenApiKey", "DELETE", M + "/open/api-keys/key_ci", nullptr, Kind::Empty},
        {"listWebhookSubscriptions", "GET", M + "/open/webhooks", nullptr, Kind::Array},
        {"createWebhookSubscription",
         "POST",
         M + "/open/webhooks",
         {{"url", "https://h.example"}, {"events", {"alert.fired"}}, {"isActive", true}},
         Kind::Object},
        {"updateWebhookSubscription",
         "PATCH",
         M + "/open/webhooks/whk_alerts",
         {{"isActive", true}},
         Kind::Object},
        {"listWebhookDeliveries", "GET", M + "/open/webhooks/whk_finance/deliveries?limit=20", nullptr,
         Kind::Array},
        {"deleteWebhookSubscription", "DELETE", M + "/open/webhooks/whk_alerts", nullptr, Kind::Empty},
        {"listPlacementProposals", "GET", M + "/ai-skill/placement-proposals?limit=50", nullptr, Kind::Array},
        {"runPlacementOptimization",
         "POST",
         M + "/ai-skill/placement-proposals/run",
         {{"ad_unit_ids", {"unit_1"}},
          {"from", from},
          {"to", to},
          {"approver_employee_id", "e2"},
          {"dry_run", true}},
         Kind::Object},
        {"listAuditLogs", "GET",
         "/audit-logs/"
         "unified?limit=50&actorUserId=usr_ops_admin&resourceType=mon_withdrawals&source=enterprise&"
         "startDate=" +
             from + "&endDate=" + to,
         nullptr, Kind::Object},
        {"exportUnifiedAuditCsv", "GET", "/audit-logs/unified/export?limit=10000", nullptr, Kind::Text},
        {"listAuditFacets", "GET", "/audit-logs/unified/facets", nullptr, Kind::Object},
        {"requestWithdrawal",
         "POST",
         M + "/withdrawals",
         {{"amount", "10"}, {"currency", "USD"}, {"payeeRole", "merchant"}},
         Kind::Object},
    };
    // Holds the table to its expected size, so a row dropped or added by mistake fails here. The
    // 76 has to move whenever a method joins or leaves the table.
    EXPECT_EQ(methods.size(), 76u);
    // Fetched once before the loop. This token and the operator token are the only two callers
    // used.
    std::string publisher = token_of(cli, "lumen-games", "publisher");
    for (const auto& m : methods) {
        // Tags every failing expectation in this iteration with the method's name, since the loop
        // alone would not say which row broke.
        SCOPED_TRACE(m.name);
        // Withdrawals are requested by a payee; everything else is the platform operator's.
        const std::string& who = std::string(m.name) == "requestWithdrawal" ? publisher : token;
        // A null json body becomes a null pointer, so call sends no body. Otherwise the address of
        // the row's own body is passed, and it lives as long as the methods vector.
        Reply r = call(cli, m.verb, API + m.path, who, m.body.is_null() ? nullptr : &m.body);
        // Any 2xx status passes the range check, because creates may answer 201 and deletes 204.
        // The Empty case below narrows this to exactly 204.
        EXPECT_GE(r.status, 200);
        // The reply text is streamed on failure so the server's own message shows in the log.
        EXPECT_LT(r.status, 300) << r.text;
        // Each Kind has exactly one branch here. The status range above applies to every row
        // whatever its Kind.
        switch (m.kind) {
            case Kind::Array:
                // Lists must come back as a bare JSON array, not wrapped in an object.
                EXPECT_TRUE(r.body.is_array()) << r.text;
                break;
            case Kind::Object:
                EXPECT_TRUE(r.body.is_object()) << r.text;
                break;
            case Kind::ObjectOrNull:
                // getMediationRule is the only ObjectOrNull row, and either a rule object or a
                // JSON null answer passes for it.
                EXPECT_TRUE(r.body.is_object() || r.body.is_null()) << r.text;
                break;
            case Kind::Empty:
                // Only the four DELETE rows are Empty. They must answer exactly 204, and the raw
                // text must be empty, not merely blank JSON.
                EXPECT_EQ(r.status, 204);
                EXPECT_TRUE(r.text.empty());
                break;
            case Kind::Text:
                // Only the audit CSV export is Text. It must have content yet leave the JSON body
                // null, so an export wrapped in JSON would fail.
                EXPECT_FALSE(r.text.empty());
                EXPECT_TRUE(r.body.is_null());
                break;
        }
    }
    // Restores the seed so the creates, updates and deletes above do not carry into other tests
    // that share the sandbox.
    reset(cli);
}

namespace {

// One keep-alive connection that sends requests byte for byte as given, the way the web view does.
class RawConnection {
  public:
    // Opens one loopback connection to the given port. It throws when connect_loopback returns a
    // negative descriptor, so a failed connect stops the test at construction rather than at the
    // first send.
    explicit RawConnection(int port) {
        fd_ = connect_loopback(port);
        if (fd_ < 0) throw std::runtime_error("cannot connect");
        // Generous for a loaded machine, yet below the server's 30-second read timeout: a server that
        // waits for the body until the connection closes answers nothing within it.
        timeval tv{20, 0};
        // With SO_RCVTIMEO set, a blocked recv returns an error once the timeout passes. send
        // turns that into status 0 instead of hanging the test.
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    // Closes the descriptor when the object leaves scope; one object serves every request in the
    // loop.
    ~RawConnection() { close(fd_); }

    // The status code of the answer, or 0 when none came.
    int send(const std::string& request, std::string* body = nullptr) {
        // The whole request must leave in one send call, and a short write or an error gives 0.
        // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE and ending the test
        // process.
        if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            return 0;
        std::string head;
        // Reads the header one byte at a time until the blank line. This keeps any body byte, or
        // the start of a later response on this keep-alive connection, out of head.
        while (head.find("\r\n\r\n") == std::string::npos) {
            char c;
            // A timeout, an error or a close before the header ends all count as no answer.
            if (recv(fd_, &c, 1, 0) != 1) return 0;
            head += c;
        }
        // Stays 0 when no Content-Length header came, so an answer without one reads nothing past
        // the blank line.
        size_t length = 0;
        std::string lower = head;
        // Lower-cases a copy so the header name matches in any case. head keeps its original text
        // for the status code.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (auto at = lower.find("content-length:"); at != std::string::npos)
            length = std::stoul(lower.substr(at + 15));
        std::string content(length, '\0');
        // Loops because recv may return fewer bytes than asked. It stops after exactly length
        // bytes, which leaves the connection at the start of the next response.
        for (size_t got = 0; got < length;) {
            ssize_t n = recv(fd_, content.data() + got, length - got, 0);
            // End of stream or a timeout in the middle of the body also gives 0.
            if (n <= 0) return 0;
            got += static_cast<size_t>(n);
        }
        // The body is copied out only when the caller passed somewhere to put it.
        if (body) *body = content;
        // The three digits at offset 9 of the status line are the code. In "HTTP/1.1 404 Not
        // Found", characters 9 to 11 are "404".
        return std::stoi(head.substr(9, 3));
    }

  private:
    int fd_ = -1;
};

// A body-less write as the web view sends it: no Content-Length, no Transfer-Encoding, connection kept.
std::string webview_request(const std::string& method, const std::string& path, const std::string& token,
                            int port) {
    // Builds the head only: request line, Host with the port, a custom-scheme Origin, the bearer
    // token and keep-alive. It ends with the blank line and nothing after it, so the server has no
    // length from which to expect a body.
    return method + " " + path + " HTTP/1.1\r\nHost: localhost:" + std::to_string(port) +
           "\r\nOrigin: orvane://localhost\r\nAccept: */*\r\n"
           "Authorization: Bearer " +
           token + "\r\nConnection: keep-alive\r\n\r\n";
}

}  // namespace

// Sends seven body-less writes in turn over one raw connection and checks each status. It then
// checks through the regular client that the writes took effect.
TEST_F(ClientMethods, BodylessWritesAsTheWebViewSendsThemAreAnsweredAtOnce) {
    std::string publisher = token_of(cli, "lumen-games", "publisher");
    std::string operator_token = token_of(cli, "orvane", "ops-admin");
    // Two of the publisher's unread notifications: the cases below mark the first read and delete
    // the second.
    json unread = get(cli, API + "/notifications?unread=true&limit=2", publisher).body["data"];
    // Asserted rather than expected, because unread[1] is indexed on the next line.
    ASSERT_EQ(unread.size(), 2u);
    const std::string first = unread[0]["id"], second = unread[1]["id"];

    struct Case {
        const char* method;
        std::string path;
        // Refers to publisher or operator_token, both of which outlive cases and the loop.
        const std::string& token;
        int status;
    };
    // Order matters here. The second DELETE of the same id expects 404 only because the first one
    // removed it, and logout comes last because it ends the session the earlier publisher cases
    // use.
    const Case cases[] = {
        {"PATCH", API + "/notifications/" + first + "/read", publisher, 204},
        {"DELETE", API + "/notifications/" + second, publisher, 204},
        {"DELETE", API + "/notifications/" + second, publisher, 404},  // refusals come at once too
        {"POST", API + "/notifications/read-all", publisher, 204},
        {"POST", API + "/monetization/dsp/creatives/crv_draft_teaser/review", operator_token, 200},
        {"POST", API + "/monetization/alerts/scan", publisher, 200},
        {"POST", API + "/auth/logout", publisher, 204},
    };
    // All on one connection, as the web view reuses it: each answer must come without the connection closing.
    RawConnection conn(sb.port());
    // A 0 from send means no complete answer arrived before the receive timeout or a close, which
    // fails the comparison with the expected status.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        std::string body;
        // The body read off the connection is printed only when the status is wrong.
        EXPECT_EQ(conn.send(webview_request(c.method, c.path, c.token, sb.port()), &body), c.status) << body;
    }
    // The writes took effect.
    EXPECT_EQ(get(cli, API + "/notifications/unread-count", operator_token).status, 200);
    // The 401 shows that the logout sent over the raw connection really ended the publisher's
    // session.
    EXPECT_EQ(get(cli, API + "/notifications/unread-count", publisher).status,
              401);  // signed out by the last one
    // The operator's creative list, read through the normal client, to see the effect of the
    // review submission.
    Reply creative = get(cli, API + "/monetization/dsp/creatives?limit=40", operator_token);
    json reviewed;
    // If crv_draft_teaser is absent, reviewed stays null and the check below fails with the whole
    // list printed.
    for (const auto& c : creative.body)
        if (c["id"] == "crv_draft_teaser") reviewed = c;
    // Submitting the draft for review must have moved its audit status to pending.
    EXPECT_EQ(reviewed["audit_status"], "pending") << creative.text;
    // Restores the seed, including the notifications read or deleted above.
    reset(cli);
}

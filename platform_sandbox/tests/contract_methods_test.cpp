// Every method of the console's monetization client, with the verb, path, query and body it sends,
// is answered with the kind of value the console reads.
#include <gtest/gtest.h>

#include "sandbox_process.h"
#include "seed.h"

using namespace sandbox_test;

namespace {

enum class Kind { Array, Object, ObjectOrNull, Empty, Text };

struct Method {
    const char *name;
    const char *verb;
    std::string path;
    json body;  // null: no body
    Kind kind;
};

}  // namespace

TEST(ClientMethods, EveryMethodIsAnswered) {
    auto cli = shared_sandbox().client();
    reset(cli);
    std::string token = token_of(cli, "orvane", "ops-admin");
    const std::string to = sandbox::civil_from_days(sandbox::today_days());
    const std::string from = sandbox::civil_from_days(sandbox::today_days() - 29);
    const json range = {{"from", from}, {"to", to}};
    const std::string M = "/monetization";
    const std::vector<Method> methods = {
        {"queryReport", "POST", M + "/reports/query", {{"groupByList", {"date", "network"}}, {"metrics", {"fee_received"}}, {"dateRange", range}, {"revenueBasis", "estimated"}, {"limit", 20}}, Kind::Object},
        {"listColumnTemplates", "GET", M + "/column-templates?page_code=revenue_detail&user_id=usr_ops_admin", nullptr, Kind::Array},
        {"createColumnTemplate", "POST", M + "/column-templates", {{"pageCode", "revenue_detail"}, {"columns", {{{"key", "date"}, {"order", 1}}}}}, Kind::Object},
        {"updateColumnTemplate", "PATCH", M + "/column-templates/col_finance_export", {{"columns", {{{"key", "cpm"}, {"order", 1}}}}}, Kind::Object},
        {"deleteColumnTemplate", "DELETE", M + "/column-templates/col_finance_export", nullptr, Kind::Empty},
        {"listReportTemplates", "GET", M + "/report-templates?page_code=revenue_detail", nullptr, Kind::Array},
        {"getReportTemplate", "GET", M + "/report-templates/rpt_daily_network", nullptr, Kind::Object},
        {"createReportTemplate", "POST", M + "/report-templates", {{"name", "Daily"}, {"pageCode", "revenue_detail"}, {"filters", {{"groupByList", {"date"}}, {"metrics", {"cpm"}}, {"revenueBasis", "estimated"}}}}, Kind::Object},
        {"updateReportTemplate", "PATCH", M + "/report-templates/rpt_daily_network", {{"name", "Daily by source"}}, Kind::Object},
        {"deleteReportTemplate", "DELETE", M + "/report-templates/rpt_daily_network", nullptr, Kind::Empty},
        {"getReportFunnel", "GET", M + "/reports/funnel", nullptr, Kind::Object},
        {"getSdkVersions", "GET", M + "/reports/sdk-versions", nullptr, Kind::Array},
        {"getReportDrilldown", "GET", M + "/reports/drilldown", nullptr, Kind::Object},
        {"listRevenue", "GET", M + "/revenue?date=" + from, nullptr, Kind::Array},
        {"listDictionaries", "GET", M + "/dictionaries", nullptr, Kind::Object},
        {"listNetworks", "GET", M + "/networks", nullptr, Kind::Array},
        {"getNetworkMeta", "GET", M + "/networks/adsense/meta", nullptr, Kind::Object},
        {"listAccounts", "GET", M + "/accounts?limit=50", nullptr, Kind::Array},
        {"linkAccount", "POST", M + "/accounts/link", {{"network", "admob"}, {"vaultCredentialId", "vault_platform_admob"}}, Kind::Object},
        {"listIntegrationSettings", "GET", M + "/integration-settings", nullptr, Kind::Array},
        {"createIntegrationSetting", "POST", M + "/integration-settings", {{"ownerType", "platform"}, {"network", "adsense"}, {"credentialRef", "vault://vault_platform_adsense"}, {"provider", "google"}, {"enabled", true}}, Kind::Object},
        {"createIntegrationCredential", "POST", M + "/integration-settings/credentials", {{"ownerType", "platform"}, {"network", "unity"}, {"apiKey", "k"}, {"enabled", true}, {"metadata", {{"reportEndpoint", "https://r.example"}, {"authHeaderName", "X-API-Key"}, {"secretHeaderName", "X-API-Secret"}}}}, Kind::Object},
        {"listMediaApps", "GET", M + "/media-apps?limit=50", nullptr, Kind::Array},
        {"createMediaApp", "POST", M + "/media-apps", {{"name", "Web app"}, {"platform", "web"}, {"packageName", "web.example"}, {"status", "pending"}}, Kind::Object},
        {"updateMediaApp", "PATCH", M + "/media-apps/app_lumen_arcade", {{"allowedOrigins", {"https://arcade.lumen-games.example"}}}, Kind::Object},
        {"getPlatformInstallUrl", "GET", M + "/apps/shopify/install?shop=demo.myshopify.com", nullptr, Kind::Object},
        {"listAdSpaces", "GET", M + "/ad-spaces?limit=50", nullptr, Kind::Array},
        {"createAdSpace", "POST", M + "/ad-spaces", {{"appId", "app_lumen_puzzle"}, {"name", "New"}, {"adFormat", "feed"}, {"area", "overseas"}, {"countries", {"ALL"}}, {"frequencyDaily", 20}}, Kind::Object},
        {"listAdUnits", "GET", M + "/ad-units?limit=50", nullptr, Kind::Array},
        {"createAdUnit", "POST", M + "/ad-units", {{"accountId", "acct_lumen_admob"}, {"network", "admob"}, {"name", "U"}, {"adFormat", "banner"}, {"typeOs", "android"}, {"appBundle", "com.x"}}, Kind::Object},
        {"getMediationRule", "GET", M + "/mediation/rules?ad_unit_id=unit_3", nullptr, Kind::ObjectOrNull},
        {"saveMediationRule", "POST", M + "/mediation/rules", {{"adUnitId", "unit_3"}, {"enabledNetworks", {"unity", "admob"}}, {"floorEcpm", "0.500000"}}, Kind::Object},
        {"rankMediationNetworks", "GET", M + "/mediation/ranking?ad_unit_id=unit_3&from=" + from + "&to=" + to, nullptr, Kind::Array},
        {"listDownline", "GET", M + "/downline", nullptr, Kind::Object},
        {"listMonthlySettlementBoard", "GET", M + "/settlements/monthly-board", nullptr, Kind::Array},
        {"listBalances", "GET", M + "/withdrawals/balances?limit=10", nullptr, Kind::Array},
        {"listWithdrawals", "GET", M + "/withdrawals?limit=20", nullptr, Kind::Array},
        {"createWithdrawalApproval", "POST", M + "/withdrawals/wd_1001/approval", {{"submitterEmployeeId", "e1"}, {"approverEmployeeId", "e2"}}, Kind::Object},
        {"decideWithdrawal", "POST", M + "/withdrawals/wd_1001/decision", {{"status", "approved"}}, Kind::Object},
        {"payWithdrawal", "POST", M + "/withdrawals/wd_1001/pay", {{"connectedAccountId", "acct_bank"}}, Kind::Object},
        {"listCampaigns", "GET", M + "/dsp/campaigns?limit=20", nullptr, Kind::Array},
        {"createCampaign", "POST", M + "/dsp/campaigns", {{"name", "New campaign"}, {"bid", "1.000000"}, {"status", "draft"}}, Kind::Object},
        {"listAdGroups", "GET", M + "/dsp/ad-groups?campaign_id=cmp_spring&limit=20", nullptr, Kind::Array},
        {"createAdGroup", "POST", M + "/dsp/ad-groups", {{"campaignId", "cmp_spring"}, {"name", "Default ad group"}, {"status", "active"}}, Kind::Object},
        {"listDirectAds", "GET", M + "/dsp/ads?ad_group_id=adg_spring_us&limit=20", nullptr, Kind::Array},
        {"createAd", "POST", M + "/dsp/ads", {{"adGroupId", "adg_spring_us"}, {"creativeId", "crv_banner_spring"}, {"landingUrl", "https://x.example"}, {"status", "active"}}, Kind::Object},
        {"listCreatives", "GET", M + "/dsp/creatives?limit=40", nullptr, Kind::Array},
        {"createCreative", "POST", M + "/dsp/creatives", {{"type", "image"}, {"materialRef", "cdn://a.png"}}, Kind::Object},
        {"submitCreativeReview", "POST", M + "/dsp/creatives/crv_draft_teaser/review", nullptr, Kind::Object},
        {"listAdvertiserBalances", "GET", M + "/dsp/balances?limit=20", nullptr, Kind::Array},
        {"rechargeAdvertiser", "POST", M + "/dsp/recharges", {{"amount", "100.000000"}, {"currency", "USD"}}, Kind::Object},
        {"deductDirectSpend", "POST", M + "/dsp/spend/deduct", {{"campaignId", "cmp_spring"}, {"adGroupId", "adg_spring_us"}, {"adId", "ad_spring_banner"}, {"spend", "0.500000"}, {"date", to}}, Kind::Object},
        {"selectDirectFill", "POST", M + "/dsp/direct-fill", {{"adUnitId", "unit_1"}, {"country", "US"}, {"ts", to + "T08:00:00.000Z"}}, Kind::Object},
        {"listAlertRules", "GET", M + "/alerts/rules", nullptr, Kind::Array},
        {"createAlertRule", "POST", M + "/alerts/rules", {{"metric", "fee_received"}, {"op", "gt"}, {"threshold", "100"}, {"windowSpec", "1d"}, {"channels", {"inapp"}}, {"enabled", true}}, Kind::Object},
        {"updateAlertRule", "PATCH", M + "/alerts/rules/alr_platform_gross", {{"metric", "gross_revenue"}, {"op", "lt"}, {"threshold", "500"}, {"windowSpec", "1d"}, {"channels", {"email"}}, {"enabled", true}}, Kind::Object},
        {"setAlertRuleEnabled", "POST", M + "/alerts/rules/alr_platform_fill/enabled", {{"enabled", false}}, Kind::Object},
        {"scanAlerts", "POST", M + "/alerts/scan", nullptr, Kind::Object},
        {"listAlertChannelRoutes", "GET", M + "/alerts/channels", nullptr, Kind::Array},
        {"upsertAlertChannelRoute", "PUT", M + "/alerts/channels", {{"channel", "email"}, {"target", "finance@orvane.example"}, {"enabled", true}}, Kind::Object},
        {"listOpenApiKeys", "GET", M + "/open/api-keys", nullptr, Kind::Array},
        {"createOpenApiKey", "POST", M + "/open/api-keys", {{"name", "Key"}, {"scopes", {"reports:read"}}}, Kind::Object},
        {"revokeOpenApiKey", "DELETE", M + "/open/api-keys/key_ci", nullptr, Kind::Empty},
        {"listWebhookSubscriptions", "GET", M + "/open/webhooks", nullptr, Kind::Array},
        {"createWebhookSubscription", "POST", M + "/open/webhooks", {{"url", "https://h.example"}, {"events", {"alert.fired"}}, {"isActive", true}}, Kind::Object},
        {"updateWebhookSubscription", "PATCH", M + "/open/webhooks/whk_alerts", {{"isActive", true}}, Kind::Object},
        {"listWebhookDeliveries", "GET", M + "/open/webhooks/whk_finance/deliveries?limit=20", nullptr, Kind::Array},
        {"deleteWebhookSubscription", "DELETE", M + "/open/webhooks/whk_alerts", nullptr, Kind::Empty},
        {"listPlacementProposals", "GET", M + "/ai-skill/placement-proposals?limit=50", nullptr, Kind::Array},
        {"runPlacementOptimization", "POST", M + "/ai-skill/placement-proposals/run", {{"ad_unit_ids", {"unit_1"}}, {"from", from}, {"to", to}, {"approver_employee_id", "e2"}, {"dry_run", true}}, Kind::Object},
        {"listAuditLogs", "GET", "/audit-logs/unified?limit=50&actorUserId=usr_ops_admin&resourceType=mon_withdrawals&source=enterprise&startDate=" + from + "&endDate=" + to, nullptr, Kind::Object},
        {"exportUnifiedAuditCsv", "GET", "/audit-logs/unified/export?limit=10000", nullptr, Kind::Text},
        {"requestWithdrawal", "POST", M + "/withdrawals", {{"amount", "10"}, {"currency", "USD"}, {"payeeRole", "merchant"}}, Kind::Object},
    };
    EXPECT_EQ(methods.size(), 73u);
    std::string publisher = token_of(cli, "lumen-games", "publisher");
    for (const auto &m : methods) {
        SCOPED_TRACE(m.name);
        // Withdrawals are requested by a payee; everything else is the platform operator's.
        const std::string &who = std::string(m.name) == "requestWithdrawal" ? publisher : token;
        Reply r = call(cli, m.verb, API + m.path, who, m.body.is_null() ? nullptr : &m.body);
        EXPECT_GE(r.status, 200);
        EXPECT_LT(r.status, 300) << r.text;
        switch (m.kind) {
            case Kind::Array: EXPECT_TRUE(r.body.is_array()) << r.text; break;
            case Kind::Object: EXPECT_TRUE(r.body.is_object()) << r.text; break;
            case Kind::ObjectOrNull: EXPECT_TRUE(r.body.is_object() || r.body.is_null()) << r.text; break;
            case Kind::Empty: EXPECT_EQ(r.status, 204); EXPECT_TRUE(r.text.empty()); break;
            case Kind::Text: EXPECT_FALSE(r.text.empty()); EXPECT_TRUE(r.body.is_null()); break;
        }
    }
    reset(cli);
}

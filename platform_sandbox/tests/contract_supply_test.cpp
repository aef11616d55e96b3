// Ad sources, accounts, integration settings, media apps, ad spaces, ad units and mediation.
#include <gtest/gtest.h>

#include <set>

#include "sandbox_process.h"
#include "seed.h"

using namespace sandbox_test;

using Mediation = SeededSandbox;
using Supply = SeededSandbox;
using Inventory = SeededSandbox;

namespace {

// An enabled API-key credential of an ad source, with where and how its reports are fetched.
json api_key_credential(const char* owner_type, const char* network, const char* api_key) {
    // Builds the body used to store an enabled API-key credential. Its metadata names the report
    // endpoint and the two headers the key and the secret travel in.
    return {{"ownerType", owner_type},
            {"network", network},
            {"apiKey", api_key},
            {"enabled", true},
            {"metadata",
             {{"reportEndpoint", "https://reports.example/api"},
              {"authHeaderName", "X-API-Key"},
              {"secretHeaderName", "X-API-Secret"}}}};
}

}  // namespace

// Every network must be listed once (the set of names is as large as the list) with one of two
// auth types and array-valued placements and currencies. Each credential schema field needs a
// string code and a boolean required flag. admob and adsense must be among them.
TEST_F(Supply, NetworksDescribeTheirCredentials) {
    Reply r = get(cli, API + "/monetization/networks", token_of(cli, "orvane", "ops-admin"));
    ASSERT_EQ(r.status, 200);
    std::set<std::string> names;
    for (const auto& n : r.body) {
        names.insert(n["network"].get<std::string>());
        EXPECT_TRUE(n["authType"] == "oauth" || n["authType"] == "api_key");
        EXPECT_TRUE(n["supportedPlacements"].is_array());
        EXPECT_TRUE(n["supportedCurrencies"].is_array());
        for (const auto& f : n["credentialSchema"]) {
            EXPECT_TRUE(f["fieldCode"].is_string());
            EXPECT_TRUE(f["required"].is_boolean());
        }
    }
    EXPECT_EQ(names.size(), r.body.size());
    EXPECT_TRUE(names.count("admob") && names.count("adsense"));
}

// Listing is limited to the caller's enterprise and honours limit. Linking through the publisher's
// own vault entry gives 201 and status active. Another company's vault id gives 404, a network
// that doesn't match the vault entry gives 400, and an unknown network gives 400.
TEST_F(Supply, AccountsAreProjectedAndLinkedThroughStoredCredentials) {
    std::string publisher = token_of(cli, "lumen-games", "publisher");
    Reply mine = get(cli, API + "/monetization/accounts?limit=50", publisher);
    ASSERT_EQ(mine.status, 200);
    ASSERT_FALSE(mine.body.empty());
    for (const auto& a : mine.body) EXPECT_EQ(a["enterpriseId"], "ent_lumen");
    EXPECT_EQ(get(cli, API + "/monetization/accounts?limit=2", publisher).body.size(), 2u);

    Reply linked = post(
        cli, API + "/monetization/accounts/link",
        {{"network", "admob"}, {"vaultCredentialId", "vault_lumen_admob"}, {"externalAccountId", "pub-new"}},
        publisher);
    ASSERT_EQ(linked.status, 201) << linked.text;
    EXPECT_EQ(linked.body["status"], "active");
    struct Case {
        const char *network, *vault;
        int status;  // another company's credential does not exist for the caller
    };
    for (const Case& c : {Case{"admob", "vault_pixel_admob", 404}, Case{"adsense", "vault_lumen_admob", 400},
                          Case{"nope", "vault_lumen_admob", 400}}) {
        Reply r = post(cli, API + "/monetization/accounts/link",
                       {{"network", c.network}, {"vaultCredentialId", c.vault}}, publisher);
        EXPECT_EQ(r.status, c.status) << c.network << "/" << c.vault;
    }
    // Another tenant's authorization serves nobody else: not the platform, not the merchant's agent.
    for (const auto& [company, user] :
         {std::pair{"orvane", "ops-admin"}, {"northstar-agency", "agent-lead"}}) {
        Reply r = post(cli, API + "/monetization/accounts/link",
                       {{"network", "admob"}, {"vaultCredentialId", "vault_lumen_admob"}},
                       token_of(cli, company, user));
        EXPECT_TRUE(r.status == 403 || r.status == 404) << company << ": " << r.status << " " << r.text;
    }
    Reply after = get(cli, API + "/monetization/accounts?limit=100", publisher);
    size_t lumen_admob = 0;
    // Counts admob accounts by comparing each network to "admob"; the refused attempts above must
    // not have added any.
    for (const auto& a : after.body) lumen_admob += a["network"] == "admob" ? 1 : 0;
    EXPECT_EQ(lumen_admob, 2u);  // the seeded one and the one linked above
}

// Follows the provider page's link with the given id (the user's click in the system browser).
static Reply follow_provider(httplib::Client& cli, const std::string& authorize_url, const char* link_id) {
    // Keeps only the part of authorizeUrl from the API prefix on, so the request goes through the
    // test client to the sandbox.
    std::string path = authorize_url.substr(authorize_url.find(API));
    Reply page = get(cli, path);
    EXPECT_EQ(page.status, 200) << page.text;
    // The link is found by its id attribute, and its href runs to the next double quote.
    std::string marker = std::string("id=\"") + link_id + "\" href=\"";
    auto at = page.text.find(marker);
    // When the link is missing, the page itself is returned, so the caller's status check shows
    // what came back.
    if (at == std::string::npos) return page;
    at += marker.size();
    std::string href = page.text.substr(at, page.text.find('"', at) - at);
    // Every &amp; is replaced by & until none is left; each replacement shortens the string by
    // four bytes.
    for (std::string::size_type amp; (amp = href.find("&amp;")) != std::string::npos;)
        href.replace(amp, 5, "&");
    return get(cli, href);
}

// A publisher starts an admob OAuth attempt, allows it on the provider page, and gets a vault
// entry that only its own tenant can list and link. Replays, denials, unsupported networks and
// callers without the scope are all checked.
TEST_F(Supply, OAuthAuthorizationGrantsACredentialToItsOwnTenantOnly) {
    std::string publisher = token_of(cli, "lumen-games", "publisher");
    std::string other = token_of(cli, "pixel-forge", "owner");

    Reply started = post(cli, API + "/monetization/oauth/authorizations", {{"network", "admob"}}, publisher);
    ASSERT_EQ(started.status, 201) << started.text;
    std::string id = started.body["id"];
    std::string url = started.body["authorizeUrl"];
    EXPECT_EQ(started.body["status"], "pending");
    EXPECT_EQ(get(cli, API + "/monetization/oauth/authorizations/" + id, publisher).body["status"],
              "pending");
    // Another tenant neither sees the attempt nor learns its outcome.
    EXPECT_EQ(get(cli, API + "/monetization/oauth/authorizations/" + id, other).status, 404);

    Reply done = follow_provider(cli, url, "allow");
    ASSERT_EQ(done.status, 200) << done.text;
    Reply granted = get(cli, API + "/monetization/oauth/authorizations/" + id, publisher);
    ASSERT_EQ(granted.body["status"], "granted") << granted.text;
    std::string vault = granted.body["vaultCredentialId"];

    // The grant is single use: the provider page and its link refuse a second pass.
    EXPECT_EQ(get(cli, url.substr(url.find(API))).status, 400);
    EXPECT_EQ(get(cli, API + "/oauth-provider/callback?state=" + id + "&decision=allow").status, 400);

    // Listed for its tenant (newest first), usable by it, by nobody else.
    Reply listed = get(cli, API + "/monetization/vault-credentials?network=admob", publisher);
    ASSERT_FALSE(listed.body.empty());
    // The list is newest first, so the first entry must be the credential that was just granted.
    EXPECT_EQ(listed.body[0]["id"], vault);
    EXPECT_EQ(listed.body[0]["kind"], "oauth");
    for (const auto& v : get(cli, API + "/monetization/vault-credentials", other).body)
        EXPECT_NE(v["id"], vault);
    EXPECT_EQ(post(cli, API + "/monetization/accounts/link",
                   {{"network", "admob"}, {"vaultCredentialId", vault}}, other)
                  .status,
              404);
    Reply linked = post(
        cli, API + "/monetization/accounts/link",
        {{"network", "admob"}, {"vaultCredentialId", vault}, {"externalAccountId", "pub-oauth"}}, publisher);
    EXPECT_EQ(linked.status, 201) << linked.text;

    // A denial grants nothing; an ad source without OAuth and an unknown one cannot be started.
    Reply second = post(cli, API + "/monetization/oauth/authorizations", {{"network", "adsense"}}, publisher);
    ASSERT_EQ(second.status, 201);
    // The deny link is followed without checking its reply; the outcome is read back from the
    // attempt's status below.
    follow_provider(cli, second.body["authorizeUrl"], "deny");
    Reply denied = get(
        cli, API + "/monetization/oauth/authorizations/" + second.body["id"].get<std::string>(), publisher);
    EXPECT_EQ(denied.body["status"], "denied");
    EXPECT_TRUE(denied.body["vaultCredentialId"].is_null());
    // applovin has no OAuth and nope is unknown, so neither can be started.
    for (const char* network : {"applovin", "nope"})
        EXPECT_EQ(
            post(cli, API + "/monetization/oauth/authorizations", {{"network", network}}, publisher).status,
            400)
            << network;
    EXPECT_EQ(get(cli, API + "/oauth-provider/authorize?state=not-a-state").status, 400);
    // Only those who may link accounts may start one.
    EXPECT_EQ(post(cli, API + "/monetization/oauth/authorizations", {{"network", "admob"}},
                   token_of(cli, "brightcart", "buyer"))
                  .status,
              403);
}

// Secrets sent when storing a credential must not appear anywhere in the raw text of the settings
// list. A route then refers to the credential only through its credentialRef.
TEST_F(Supply, IntegrationCredentialsNeverComeBack) {
    std::string admin = token_of(cli, "orvane", "ops-admin");
    json body = api_key_credential("platform", "applovin", "secret-key-123");
    body["apiSecret"] = "s3cr3t";
    Reply created = post(cli, API + "/monetization/integration-settings/credentials", body, admin);
    ASSERT_EQ(created.status, 201) << created.text;
    Reply list = get(cli, API + "/monetization/integration-settings", admin);
    ASSERT_EQ(list.status, 200);
    EXPECT_EQ(list.text.find("secret-key-123"), std::string::npos);
    EXPECT_EQ(list.text.find("s3cr3t"), std::string::npos);
    std::string ref = created.body["credentialRef"];
    Reply route = post(cli, API + "/monetization/integration-settings",
                       {{"ownerType", "platform"},
                        {"network", "applovin"},
                        {"credentialRef", ref},
                        {"provider", "applovin"},
                        {"mode", "api"},
                        {"credType", "api_key"},
                        {"enabled", false}},
                       admin);
    ASSERT_EQ(route.status, 201) << route.text;
    // A route created with enabled false must come back disabled.
    EXPECT_EQ(route.body["enabled"], false);
    // Merchants manage only their own routes.
    EXPECT_EQ(post(cli, API + "/monetization/integration-settings",
                   {{"ownerType", "platform"}, {"network", "admob"}, {"enabled", true}},
                   token_of(cli, "lumen-games", "publisher"))
                  .status,
              403);
    EXPECT_EQ(
        post(
            cli, API + "/monetization/integration-settings",
            {{"ownerType", "platform"}, {"network", "admob"}, {"credentialRef", "vault://vault_lumen_admob"}},
            admin)
            .status,
        201);  // the platform sees every vault
    // A credentialRef naming a vault entry that doesn't exist gives 400.
    EXPECT_EQ(
        post(cli, API + "/monetization/integration-settings",
             {{"ownerType", "enterprise"}, {"network", "admob"}, {"credentialRef", "vault://missing"}}, admin)
            .status,
        400);
}

// Covers a tenant's media apps, origin rules, shop install links, ad spaces and ad units, each
// refused for another tenant's objects.
TEST_F(Inventory, MediaAppsAdSpacesAndAdUnits) {
    std::string publisher = token_of(cli, "lumen-games", "publisher");
    Reply apps = get(cli, API + "/monetization/media-apps?limit=50", publisher);
    ASSERT_EQ(apps.status, 200);
    for (const auto& a : apps.body) {
        EXPECT_EQ(a["enterpriseId"], "ent_lumen");
        EXPECT_TRUE(a["adSpaceCount"].is_number());
    }
    // Unlike the accepted body below, this one has no packageName and asks for status pending, and
    // it is refused.
    EXPECT_EQ(post(cli, API + "/monetization/media-apps",
                   {{"name", "Game"}, {"platform", "android"}, {"status", "pending"}}, publisher)
                  .status,
              400);
    Reply app = post(cli, API + "/monetization/media-apps",
                     {{"name", "Lumen Chess"},
                      {"platform", "android"},
                      {"packageName", "com.lumen.chess"},
                      {"status", "approved"}},
                     publisher);
    ASSERT_EQ(app.status, 201) << app.text;
    EXPECT_EQ(app.body["status"], "pending");  // the platform reviews new apps
    std::string app_id = app.body["id"];
    // The two origins collapse into one lowercase origin without its path, so only one entry is
    // stored.
    Reply origins =
        patch(cli, API + "/monetization/media-apps/" + app_id,
              {{"allowedOrigins", {"https://Shop.Example.com/path", "https://shop.example.com"}}}, publisher);
    ASSERT_EQ(origins.status, 200) << origins.text;
    EXPECT_EQ(origins.body["allowedOrigins"], json({"https://shop.example.com"}));
    EXPECT_EQ(patch(cli, API + "/monetization/media-apps/" + app_id,
                    {{"allowedOrigins", {"ftp://shop.example.com"}}}, publisher)
                  .status,
              400);
    // Another tenant's app is reported as missing (404), not as forbidden.
    EXPECT_EQ(patch(cli, API + "/monetization/media-apps/app_pixel_quest",
                    {{"allowedOrigins", json::array()}}, publisher)
                  .status,
              404);

    Reply install =
        get(cli, API + "/monetization/apps/shoplazza/install?shop=demo.myshoplaza.com", publisher);
    ASSERT_EQ(install.status, 200);
    // The install URL must start with the requested shop's own https address.
    EXPECT_EQ(install.body["url"].get<std::string>().rfind("https://demo.myshoplaza.com/", 0), 0u);
    // A shop value that decodes to "evil.com/@x", with a slash and an @, is refused.
    EXPECT_EQ(get(cli, API + "/monetization/apps/shopify/install?shop=evil.com%2F%40x", publisher).status,
              400);

    Reply space = post(cli, API + "/monetization/ad-spaces",
                       {{"appId", app_id},
                        {"name", "Chess feed"},
                        {"adFormat", "feed"},
                        {"area", "overseas"},
                        {"countries", {"ALL"}},
                        {"frequencyDaily", 20}},
                       publisher);
    ASSERT_EQ(space.status, 201) << space.text;
    EXPECT_EQ(space.body["enabled"], true);
    // An ad space on another tenant's app gives 404.
    EXPECT_EQ(post(cli, API + "/monetization/ad-spaces",
                   {{"appId", "app_pixel_quest"},
                    {"name", "x"},
                    {"adFormat", "feed"},
                    {"area", "overseas"},
                    {"countries", {"ALL"}}},
                   publisher)
                  .status,
              404);

    json rewarded = {{"accountId", "acct_lumen_applovin"},
                     {"network", "applovin"},
                     {"name", "Chess reward"},
                     {"adFormat", "rewarded"},
                     {"typeOs", "android"},
                     {"appBundle", "com.lumen.chess"},
                     {"serverVerify", true},
                     {"rewardCount", 1}};
    // A new rewarded unit starts with pending audit and disabled, whatever else the body asks for.
    Reply unit = post(cli, API + "/monetization/ad-units", rewarded, publisher);
    ASSERT_EQ(unit.status, 201) << unit.text;
    EXPECT_EQ(unit.body["auditStatus"], "pending");
    EXPECT_EQ(unit.body["enabled"], false);
    rewarded.erase("serverVerify");
    // The same body without serverVerify must be refused.
    EXPECT_EQ(post(cli, API + "/monetization/ad-units", rewarded, publisher).status, 400);
    json banner = {{"accountId", "acct_lumen_admob"},
                   {"network", "applovin"},
                   {"name", "B"},
                   {"adFormat", "banner"},
                   {"typeOs", "web"}};
    EXPECT_EQ(post(cli, API + "/monetization/ad-units", banner, publisher).status,
              400);  // network differs from the account's
    banner["network"] = "admob";
    EXPECT_EQ(post(cli, API + "/monetization/ad-units", banner, publisher).status, 201);
    // The other tenant's unit listing must not contain the new unit's id anywhere in its text.
    EXPECT_EQ(get(cli, API + "/monetization/ad-units?limit=50", token_of(cli, "pixel-forge", "owner"))
                  .text.find(unit.body["id"].get<std::string>()),
              std::string::npos);
}

// Mediation rules are saved with duplicate networks removed in first-seen order and a null floor
// kept null. A negative floor and an empty network list are refused. The ranking lists three
// networks with scores in descending order.
TEST_F(Mediation, RulesAreSavedAndNetworksRanked) {
    std::string admin = token_of(cli, "orvane", "ops-admin");
    Reply none = get(cli, API + "/monetization/mediation/rules?ad_unit_id=unit_2", admin);
    ASSERT_EQ(none.status, 200);
    EXPECT_TRUE(none.body.is_null());
    Reply saved = post(
        cli, API + "/monetization/mediation/rules",
        {{"adUnitId", "unit_2"}, {"enabledNetworks", {"admob", "adsense", "admob"}}, {"floorEcpm", nullptr}},
        admin);
    ASSERT_EQ(saved.status, 200) << saved.text;
    Reply rule = get(cli, API + "/monetization/mediation/rules?ad_unit_id=unit_2", admin);
    EXPECT_EQ(rule.body["enabledNetworks"], json({"admob", "adsense"}));
    EXPECT_TRUE(rule.body["floorEcpm"].is_null());
    EXPECT_TRUE(rule.body["updatedAt"].is_string());
    EXPECT_EQ(post(cli, API + "/monetization/mediation/rules",
                   {{"adUnitId", "unit_2"}, {"enabledNetworks", {"admob"}}, {"floorEcpm", "-1"}}, admin)
                  .status,
              400);
    EXPECT_EQ(post(cli, API + "/monetization/mediation/rules",
                   {{"adUnitId", "unit_2"}, {"enabledNetworks", json::array()}}, admin)
                  .status,
              400);

    // The window runs from 29 days before today through today, inclusive: thirty days.
    std::string to = sandbox::civil_from_days(sandbox::today_days());
    std::string from = sandbox::civil_from_days(sandbox::today_days() - 29);
    Reply ranking = get(
        cli, API + "/monetization/mediation/ranking?ad_unit_id=unit_1&country=US&from=" + from + "&to=" + to,
        admin);
    ASSERT_EQ(ranking.status, 200);
    ASSERT_EQ(ranking.body.size(), 3u);
    // The starting value 1e18 is above any score, so the first row always passes the descending
    // check.
    double last = 1e18;
    for (const auto& r : ranking.body) {
        EXPECT_TRUE(r["ecpm"].is_string());
        EXPECT_TRUE(r["fillRate"].is_string());
        EXPECT_LE(r["score"].get<double>(), last);
        last = r["score"];
    }
    // The same window with from and to swapped gives 400.
    EXPECT_EQ(
        get(cli, API + "/monetization/mediation/ranking?ad_unit_id=unit_1&from=" + to + "&to=" + from, admin)
            .status,
        400);
    // The publisher may not read a mediation rule for unit_5 (403).
    EXPECT_EQ(get(cli, API + "/monetization/mediation/rules?ad_unit_id=unit_5",
                  token_of(cli, "lumen-games", "publisher"))
                  .status,
              403);
}

TEST_F(Supply, StoredCredentialsAreListedAsReferencesOnly) {
    struct Case {
        const char *company, *user;
        std::set<std::string> ids;
    };
    const Case cases[] = {
        {"lumen-games",
         "publisher",
         {"vault_lumen_admob", "vault_lumen_adsense", "vault_lumen_applovin", "vault_lumen_unity"}},
        {"pixel-forge", "owner", {"vault_pixel_admob", "vault_pixel_pangle"}},
    };
    for (const auto& c : cases) {
        Reply r = get(cli, API + "/monetization/vault-credentials", token_of(cli, c.company, c.user));
        ASSERT_EQ(r.status, 200) << r.text;
        std::set<std::string> ids;
        for (const auto& v : r.body) {
            ids.insert(v["id"].get<std::string>());
            EXPECT_EQ(v["ref"], "vault://" + v["id"].get<std::string>());
            EXPECT_TRUE(v["network"].is_string());
            EXPECT_FALSE(v.contains("fingerprint"));
        }
        EXPECT_EQ(ids, c.ids) << c.company;
    }
    std::string admin = token_of(cli, "orvane", "ops-admin");
    Reply admob = get(cli, API + "/monetization/vault-credentials?network=admob", admin);
    ASSERT_EQ(admob.status, 200);
    std::set<std::string> ids;
    for (const auto& v : admob.body) ids.insert(v["id"].get<std::string>());
    // The platform lists its own, not its tenants' credentials.
    EXPECT_EQ(ids, std::set<std::string>{"vault_platform_admob"});
    for (const auto& v : admob.body) EXPECT_EQ(v["network"], "admob");
    // Each listed reference is accepted where forms need one.
    EXPECT_EQ(post(cli, API + "/monetization/accounts/link",
                   {{"network", "admob"}, {"vaultCredentialId", "vault_platform_admob"}}, admin)
                  .status,
              201);
    EXPECT_EQ(get(cli, API + "/monetization/vault-credentials", token_of(cli, "brightcart", "buyer")).status,
              403);
}

// aggregator_x and unity are stored and echoed back under their own network name, while
// aggregator_unknown is refused. A route naming an unregistered network is refused as well.
TEST_F(Supply, TheAggregatorFormsDefaultNetworkIsAccepted) {
    std::string admin = token_of(cli, "orvane", "ops-admin");
    struct Case {
        const char* network;
        int status;
    };
    for (const Case& c : {Case{"aggregator_x", 201}, Case{"unity", 201}, Case{"aggregator_unknown", 400}}) {
        Reply r = post(cli, API + "/monetization/integration-settings/credentials",
                       api_key_credential("enterprise", c.network, "k-123"), admin);
        EXPECT_EQ(r.status, c.status) << c.network << ": " << r.text;
        if (c.status == 201) {
            EXPECT_EQ(r.body["network"], c.network);
        }
    }
    // A credential route still names a registered ad source.
    EXPECT_EQ(post(cli, API + "/monetization/integration-settings",
                   {{"ownerType", "enterprise"}, {"network", "nope"}}, admin)
                  .status,
              400);
}

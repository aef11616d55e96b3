// Enterprise SSO: enforcement status, the provider page, redirects with their outcomes, ticket exchange.
#include <gtest/gtest.h>

#include <regex>

#include "sandbox_process.h"

using namespace sandbox_test;

namespace {

// Follows authorize -> provider page -> the employee's link; answers the final Location.
std::string sso_result_for(httplib::Client& cli, const std::string& company, const std::string& employee_name,
                           const std::string& return_to = "http://localhost:5114",
                           const std::string& state = "") {
    // Builds the authorize request with returnTo percent-encoded, the company as slug and
    // app=monetization. The state parameter is left out entirely when state is empty.
    auto page = cli.Get(
        (API + "/auth/sso/feishu/authorize?returnTo=" + httplib::detail::encode_query_param(return_to) +
         "&slug=" + company + "&app=monetization" + (state.empty() ? "" : "&state=" + state))
            .c_str());
    // Each failing step returns its own text ("no page", "no employee", "no redirect"), so a
    // failed comparison shows where the flow stopped.
    if (!page || page->status != 200) return "no page";
    std::smatch m;
    // The name must be followed by " <small>", so a name cannot match a longer one that starts
    // with it. The name goes into the pattern unescaped.
    std::regex link("href=\"([^\"]+)\">" + employee_name + " <small>");
    if (!std::regex_search(page->body, m, link)) return "no employee";
    // The page writes & in hrefs as &amp;, which has to be turned back before the link can be
    // requested.
    std::string href = std::regex_replace(m[1].str(), std::regex("&amp;"), "&");
    auto done = cli.Get(href.c_str());
    if (!done || done->status != 302) return "no redirect";
    return done->get_header_value("Location");
}

// Returns the decoded value of the first key=value after ? or &, with '+' read as space. For
// "...?ok=1&email=mei.lin%40x" and key email the result is "mei.lin@x". A missing key gives
// "<absent>", so comparing with "" checks that the key is present with an empty value.
std::string query_value(const std::string& url, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(url, m, std::regex("[?&]" + key + "=([^&]*)"))) return "<absent>";
    return httplib::detail::decode_url(m[1].str(), true);
}

}  // namespace

// An unknown company reports "not enforced" rather than an error; only a missing company parameter
// draws 400.
TEST(Sso, EnforceStatusPerCompany) {
    auto cli = shared_sandbox().client();
    Reply enforced = get(cli, API + "/auth/sso/enforce-status?company=sso-only");
    ASSERT_EQ(enforced.status, 200);
    EXPECT_EQ(enforced.body["enforced"], true);
    EXPECT_EQ(enforced.body["provider"], "feishu");
    EXPECT_EQ(get(cli, API + "/auth/sso/enforce-status?company=orvane").body["enforced"], false);
    EXPECT_EQ(get(cli, API + "/auth/sso/enforce-status?company=unknown-co").body["enforced"], false);
    EXPECT_EQ(get(cli, API + "/auth/sso/enforce-status").status, 400);
}

TEST(Sso, ASuccessfulSignInEndsOnTheConsoleWithATicketExchangedOnce) {
    auto cli = shared_sandbox().client();
    std::string location = sso_result_for(cli, "sso-only", "Mei Lin");
    // rfind(prefix, 0) == 0 checks that the location starts with the console's result path.
    ASSERT_EQ(location.rfind("http://localhost:5114/sso/result?", 0), 0u) << location;
    EXPECT_EQ(query_value(location, "ok"), "1");
    EXPECT_EQ(query_value(location, "email"), "mei.lin@sso-only.example");
    std::string ticket = query_value(location, "ticket");
    ASSERT_FALSE(ticket.empty());

    Reply first = post(cli, API + "/auth/sso/exchange", {{"ticket", ticket}, {"productId", "monetization"}});
    ASSERT_EQ(first.status, 200) << first.text;
    EXPECT_EQ(first.body["enterprise_id"], "ent_ssoonly");
    EXPECT_EQ(first.body["email"], "mei.lin@sso-only.example");
    EXPECT_EQ(claims_of(first.body["access_token"])["sub"], "usr_mei_lin");
    // Exchanging the same ticket a second time must be refused with 401, so a ticket works only
    // once.
    Reply again = post(cli, API + "/auth/sso/exchange", {{"ticket", ticket}, {"productId", "monetization"}});
    EXPECT_EQ(again.status, 401);
    EXPECT_TRUE(again.body["message"].is_string());
}

// The client's state of the attempt comes back in every result, so that only the window that started a
// sign-in takes its result without asking.
TEST(Sso, TheClientsStateComesBackInTheResult) {
    auto cli = shared_sandbox().client();
    // A 32-character hex state, which is accepted and must come back unchanged.
    const std::string state = "0123456789abcdef0123456789abcdef";
    // The state is echoed on a failure ("Former Employee") as well as on success.
    for (const char* employee : {"Mei Lin", "Former Employee"}) {
        std::string location = sso_result_for(cli, "sso-only", employee, "http://localhost:5114", state);
        EXPECT_EQ(query_value(location, "state"), state) << employee << " -> " << location;
    }
    // Without a state the result still carries the key, but with an empty value.
    EXPECT_EQ(query_value(sso_result_for(cli, "sso-only", "Mei Lin"), "state"), "");
    // An unknown company redirects instead of refusing, and the state is echoed there too.
    auto unknown = cli.Get(
        (API + "/auth/sso/feishu/authorize?returnTo=orvane%3A%2F%2Flocalhost&slug=nobody-inc&state=" + state)
            .c_str());
    ASSERT_TRUE(unknown);
    EXPECT_EQ(query_value(unknown->get_header_value("Location"), "state"), state);
    // Once decoded, these states contain &, a space or angle brackets, and each is refused with
    // 400. The first would otherwise add its own ticket parameter to the result URL.
    for (const char* bad : {"a%26ticket%3Dx", "a%20b", "%3Cscript%3E"}) {
        auto refused = cli.Get(
            (API + "/auth/sso/feishu/authorize?returnTo=orvane%3A%2F%2Flocalhost&slug=sso-only&state=" + bad)
                .c_str());
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 400) << bad;
    }
}

// Each seeded employee ends in a fixed reason. Every result, including the successful "linked"
// one, carries an empty ticket.
TEST(Sso, EmployeesEndInTheirFailureReasons) {
    auto cli = shared_sandbox().client();
    struct Case {
        const char *company, *employee, *ok, *reason;
    };
    const Case cases[] = {
        {"sso-only", "Former Employee", "0", "left"},
        {"sso-only", "Not On Roster", "0", "not_found"},
        {"sso-only", "Not Provisioned", "0", "not_provisioned"},
        {"sso-only", "No E-mail", "0", "no_email"},
        {"sso-only", "Unbound Account", "0", "no_binding"},
        {"sso-only", "Provider Outage", "0", "provider_error"},
        {"sso-only", "Link Account", "1", "linked"},
        {"sso-only", "Link Conflict", "0", "link_failed"},
    };
    for (const auto& c : cases) {
        std::string location = sso_result_for(cli, c.company, c.employee);
        EXPECT_EQ(query_value(location, "ok"), c.ok) << c.employee << " -> " << location;
        EXPECT_EQ(query_value(location, "reason"), c.reason) << c.employee;
        EXPECT_EQ(query_value(location, "ticket"), "") << c.employee;
    }
}

TEST(Sso, AuthorizeRefusesStrangeReturnAddressesAndUnknownCompanies) {
    auto cli = shared_sandbox().client();
    // Refused return addresses: another host, a javascript: URL, the console origin with a path,
    // and an empty value. The accepted forms elsewhere are bare origins.
    for (const char* bad : {"http://evil.example", "javascript:alert(1)", "http://localhost:5114/path", ""}) {
        auto r =
            cli.Get((API + "/auth/sso/feishu/authorize?returnTo=" + httplib::detail::encode_query_param(bad) +
                     "&slug=sso-only")
                        .c_str());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << bad;
    }
    auto unknown = cli.Get(
        (API + "/auth/sso/feishu/authorize?returnTo=orvane%3A%2F%2Flocalhost&slug=nobody-inc").c_str());
    ASSERT_TRUE(unknown);
    ASSERT_EQ(unknown->status, 302);
    std::string location = unknown->get_header_value("Location");
    EXPECT_EQ(location.rfind("orvane://localhost/sso/result?", 0), 0u) << location;
    EXPECT_EQ(query_value(location, "reason"), "no_company");
    // wecom for a company that signs in with feishu also ends in no_company, while an unknown
    // provider name (github) draws 400.
    auto wrong_provider =
        cli.Get((API + "/auth/sso/wecom/authorize?returnTo=orvane%3A%2F%2Flocalhost&slug=sso-only").c_str());
    ASSERT_TRUE(wrong_provider);
    EXPECT_EQ(query_value(wrong_provider->get_header_value("Location"), "reason"), "no_company");
    EXPECT_EQ(
        cli.Get((API + "/auth/sso/github/authorize?returnTo=orvane%3A%2F%2Flocalhost&slug=sso-only").c_str())
            ->status,
        400);
}

TEST(Sso, AProviderPageIsUsableOnce) {
    auto cli = shared_sandbox().client();
    auto page =
        cli.Get((API + "/auth/sso/feishu/authorize?returnTo=orvane%3A%2F%2Flocalhost&slug=sso-only").c_str());
    ASSERT_TRUE(page);
    std::smatch m;
    // This pattern omits the " <small>" suffix and takes the first link whose text begins with
    // "Mei Lin".
    ASSERT_TRUE(std::regex_search(page->body, m, std::regex("href=\"([^\"]+)\">Mei Lin")));
    std::string href = std::regex_replace(m[1].str(), std::regex("&amp;"), "&");
    EXPECT_EQ(cli.Get(href.c_str())->status, 302);
    // Following the same link a second time is refused with 400.
    EXPECT_EQ(cli.Get(href.c_str())->status, 400);
}

TEST(Sso, WithTheDeepLinkSettingResultsGoToTheDesktopScheme) {
    SandboxProcess deep({"--sso-deep-link"});
    auto cli = deep.client();
    std::string location = sso_result_for(cli, "lumen-games", "Lumen Publisher", "orvane://localhost");
    ASSERT_EQ(location.rfind("orvane-monetization://sso/result?", 0), 0u) << location;
    EXPECT_EQ(query_value(location, "ok"), "1");
    Reply tokens = post(cli, API + "/auth/sso/exchange", {{"ticket", query_value(location, "ticket")}});
    EXPECT_EQ(tokens.status, 200);
    EXPECT_EQ(tokens.body["org_id"], "ent_lumen");
}

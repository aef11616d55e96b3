// Sign-in, token renewal, sign-out, launcher handoff, product access, scopes and CORS.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <regex>

#include "sandbox_process.h"
#include "seed.h"
#include "tokens.h"

using namespace sandbox_test;

namespace {

// One demo account: the company to sign in under, the user, the roleView that /users/me must
// report for it, and whether its granted scopes include launcher:monetization:read.
struct Account {
    const char *company, *user, *view;
    bool product_scope;
};

// The two lumen-games merchant users besides publisher differ: no-access lacks the product scope,
// while access-denied holds it and is still refused by the product access check below, so the
// scope alone does not decide access.
const Account ACCOUNTS[] = {
    {"orvane", "ops-admin", "platform", true},       {"northstar-agency", "agent-lead", "agent", true},
    {"lumen-games", "publisher", "merchant", true},  {"brightcart", "buyer", "advertiser", true},
    {"lumen-games", "no-access", "merchant", false}, {"lumen-games", "access-denied", "merchant", true},
};

}  // namespace

// For every account, sign-in must answer a one-hour token (expires_in 3600), a refresh token and
// an org id, and the access token's claims must carry the listed keys. The claims' organization_id
// must equal the reply's org_id.
TEST(Auth, EveryDemoAccountSignsInWithSignedClaims) {
    auto cli = shared_sandbox().client();
    for (const auto& a : ACCOUNTS) {
        SCOPED_TRACE(std::string(a.company) + "/" + a.user);
        json tokens = login(cli, a.company, a.user);
        EXPECT_EQ(tokens["expires_in"], 3600);
        EXPECT_FALSE(tokens["refresh_token"].get<std::string>().empty());
        EXPECT_FALSE(tokens["org_id"].get<std::string>().empty());
        json claims = claims_of(tokens["access_token"]);
        for (const char* k : {"sub", "scopes", "organization_id", "roles", "exp"})
            EXPECT_TRUE(claims.contains(k)) << k;
        EXPECT_EQ(claims["organization_id"], tokens["org_id"]);
        // The scope list is read from the login reply, not from the token claims, and it is
        // compared with product_scope in both directions.
        auto scopes = tokens["scopes"].get<std::vector<std::string>>();
        bool has_launcher =
            std::find(scopes.begin(), scopes.end(), "launcher:monetization:read") != scopes.end();
        EXPECT_EQ(has_launcher, a.product_scope);
        // roleView ties each account to the console view it gets, for example merchant for both
        // lumen-games users.
        Reply me = get(cli, API + "/users/me", tokens["access_token"]);
        ASSERT_EQ(me.status, 200) << me.text;
        EXPECT_EQ(me.body["roleView"], a.view);
    }
}

// The same company is found whether it is spelled with capitals, with a space in place of the
// hyphen, or all in upper case; each spelling resolves to ent_lumen.
TEST(Auth, CompaniesAreFoundByNameOrSlugInAnyCase) {
    auto cli = shared_sandbox().client();
    for (const char* company : {"Lumen-Games", "lumen games", "LUMEN GAMES"}) {
        Reply r = post(cli, API + "/auth/headless-login",
                       {{"companyName", company}, {"username", "publisher"}, {"password", "orvane-demo"}});
        EXPECT_EQ(r.status, 200) << company;
        EXPECT_EQ(r.body["org_id"], "ent_lumen") << company;
    }
}

// Every refusal, whether for a wrong password, an unknown company or user, a member without a
// password, or the dormant-studio owner, must be a 401 whose body is a JSON object with a string
// message, never a bare status.
TEST(Auth, RefusedSignInsAnswerJsonMessages) {
    auto cli = shared_sandbox().client();
    struct Case {
        const char *company, *user, *password;
        int status;
    };
    const Case cases[] = {
        {"orvane", "ops-admin", "wrong-password", 401},
        {"no-such-company", "ops-admin", "orvane-demo", 401},
        {"orvane", "nobody", "orvane-demo", 401},
        {"sso-only", "mei.lin", "orvane-demo", 401},  // SSO-only members have no password
        {"dormant-studio", "owner", "orvane-demo", 401},
    };
    for (const auto& c : cases) {
        Reply r = post(cli, API + "/auth/headless-login",
                       {{"companyName", c.company}, {"username", c.user}, {"password", c.password}});
        EXPECT_EQ(r.status, c.status) << c.company << "/" << c.user;
        ASSERT_TRUE(r.body.is_object());
        EXPECT_TRUE(r.body["message"].is_string());
    }
}

// A refresh token works once and is replaced by a new one. organizationId is optional, but a wrong
// one is refused with 403 before the token is spent, and a body with no token at all is refused
// with 401.
TEST(Auth, RefreshTokensAreSingleUseAndRotate) {
    auto cli = shared_sandbox().client();
    json first = login(cli, "lumen-games", "publisher");
    std::string org = first["org_id"];
    Reply renewed =
        post(cli, API + "/auth/refresh", {{"organizationId", org}, {"refreshToken", first["refresh_token"]}});
    ASSERT_EQ(renewed.status, 200) << renewed.text;
    EXPECT_NE(renewed.body["refresh_token"], first["refresh_token"]);
    EXPECT_EQ(renewed.body["org_id"], org);
    EXPECT_EQ(get(cli, API + "/users/me", renewed.body["access_token"]).status, 200);

    Reply reused =
        post(cli, API + "/auth/refresh", {{"organizationId", org}, {"refreshToken", first["refresh_token"]}});
    EXPECT_EQ(reused.status, 401);
    EXPECT_TRUE(reused.body["message"].is_string());
    // The rotated token still works once.
    EXPECT_EQ(post(cli, API + "/auth/refresh", {{"refreshToken", renewed.body["refresh_token"]}}).status,
              200);
    // Another organisation is refused without spending the token.
    json other = login(cli, "lumen-games", "publisher");
    // The token belongs to ent_lumen, so naming ent_orvane answers 403. The next line succeeds
    // with the same token, which proves this refusal did not consume it.
    EXPECT_EQ(post(cli, API + "/auth/refresh",
                   {{"organizationId", "ent_orvane"}, {"refreshToken", other["refresh_token"]}})
                  .status,
              403);
    EXPECT_EQ(post(cli, API + "/auth/refresh", {{"refreshToken", other["refresh_token"]}}).status, 200);
    EXPECT_EQ(post(cli, API + "/auth/refresh", json::object()).status, 401);
}

// Only the difference between two readings is checked. One login plus one successful refresh
// raises renewals by exactly 1, so sign-in itself is not counted. Of the three refused refreshes,
// only the spent token raises refreshReuseRefusals.
TEST(Auth, AuthStatsCountRenewalsAndReusedRefreshTokensOnly) {
    auto cli = shared_sandbox().client();
    // Reads both counters from the test hook without any token and returns them as {renewals,
    // reuse refusals}.
    auto stats = [&cli] {
        Reply r = get(cli, "/sandbox/auth-stats");
        EXPECT_EQ(r.status, 200) << r.text;
        return std::array<int64_t, 2>{r.body["renewals"].get<int64_t>(),
                                      r.body["refreshReuseRefusals"].get<int64_t>()};
    };
    const auto before = stats();
    json first = login(cli, "orvane", "ops-admin");
    ASSERT_EQ(post(cli, API + "/auth/refresh", {{"refreshToken", first["refresh_token"]}}).status, 200);
    // A spent token is a reuse; an unknown one and a missing one are not.
    EXPECT_EQ(post(cli, API + "/auth/refresh", {{"refreshToken", first["refresh_token"]}}).status, 401);
    // A token of plausible length that the server does not know is refused, but it is not counted
    // as a reuse.
    EXPECT_EQ(post(cli, API + "/auth/refresh", {{"refreshToken", std::string(64, 'a')}}).status, 401);
    EXPECT_EQ(post(cli, API + "/auth/refresh", json::object()).status, 401);
    const auto after = stats();
    // The server is shared by this binary's tests, which run one at a time.
    EXPECT_EQ(after[0] - before[0], 1);
    EXPECT_EQ(after[1] - before[1], 1);
}

// Signing out with the bearer token answers 204 and ends the whole session. Afterwards both the
// access token and that session's refresh token are refused.
TEST(Auth, LogoutEndsTheSession) {
    auto cli = shared_sandbox().client();
    json tokens = login(cli, "orvane", "ops-admin");
    std::string access = tokens["access_token"];
    Reply out = call(cli, "POST", API + "/auth/logout", access);
    EXPECT_EQ(out.status, 204);
    EXPECT_EQ(get(cli, API + "/users/me", access).status, 401);
    EXPECT_EQ(post(cli, API + "/auth/refresh", {{"refreshToken", tokens["refresh_token"]}}).status, 401);
    // Without any credential the sign-out still succeeds (nothing to end).
    EXPECT_EQ(call(cli, "POST", API + "/auth/logout").status, 204);
}

// Sign-in also sets an HttpOnly orvane_session cookie. A sign-out that carries only that cookie,
// with an empty body and no Authorization header, must end the same session the returned access
// token belongs to.
TEST(Auth, ABodylessSignOutWithTheSessionCookieEndsTheSession) {
    auto cli = shared_sandbox().client();
    auto r = cli.Post((API + "/auth/headless-login").c_str(),
                      R"({"companyName":"lumen-games","username":"publisher","password":"orvane-demo"})",
                      "application/json");
    ASSERT_TRUE(r);
    std::string set_cookie = r->get_header_value("Set-Cookie");
    EXPECT_NE(set_cookie.find("HttpOnly"), std::string::npos);
    // Keeps only the name=value pair before the first ';', dropping cookie attributes such as
    // HttpOnly and Path.
    std::string cookie = set_cookie.substr(0, set_cookie.find(';'));
    // rfind with position 0 succeeds only when the cookie starts with the session cookie name.
    ASSERT_EQ(cookie.rfind("orvane_session=", 0), 0u) << set_cookie;
    std::string access = json::parse(r->body)["access_token"];
    EXPECT_EQ(get(cli, API + "/users/me", access).status, 200);
    // An unrelated cookie is placed first, so the server must pick the session cookie out of
    // several.
    auto out = cli.Post((API + "/auth/logout").c_str(), httplib::Headers{{"Cookie", "theme=dark; " + cookie}},
                        "", "");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 204);
    EXPECT_EQ(get(cli, API + "/users/me", access).status, 401);
}

// The signing key is a 32-byte file readable only by its owner (0600) inside the data directory.
// The test reads it raw and forges tokens with sign_token, showing that a correct signature is
// necessary but not sufficient: expiry and the session id are checked as well.
TEST(Auth, TokensAreSignedWithThePrivateKeyOfTheDataDir) {
    auto& sb = shared_sandbox();
    auto cli = sb.client();
    std::string key_path = sb.data_dir() + "/signing.key";
    struct stat st {};
    ASSERT_EQ(stat(key_path.c_str(), &st), 0);
    // The 0777 mask keeps only the permission bits, dropping the file-type bits of st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);

    std::ifstream in(key_path, std::ios::binary);
    std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    json claims = claims_of(token_of(cli, "orvane", "ops-admin"));
    // Same claims, expired, signed with the right key: refused.
    json expired = claims;
    // Ten seconds in the past is enough to be expired.
    expired["exp"] = sandbox::now_seconds() - 10;
    EXPECT_EQ(get(cli, API + "/users/me", sandbox::sign_token(key, expired)).status, 401);
    // Same claims, valid time, another key: refused.
    EXPECT_EQ(get(cli, API + "/users/me", sandbox::sign_token(std::string(32, 'k'), claims)).status, 401);
    // More scopes than granted, right key but another session id: refused (no such session).
    json forged = claims;
    // Only sid differs from a genuine token, so the 401 shows that the server looks up the
    // session, not just the signature.
    forged["sid"] = "ses_forged";
    EXPECT_EQ(get(cli, API + "/users/me", sandbox::sign_token(key, forged)).status, 401);
    EXPECT_EQ(get(cli, API + "/users/me", "not-a-token").status, 401);
    EXPECT_EQ(get(cli, API + "/users/me").status, 401);
}

// Access to monetization needs more than a token. ops-admin and publisher get 200 with authorized
// true. no-access (no scope) and access-denied both get 403 with a message. productId is echoed in
// either case.
TEST(Auth, ProductAccessCheck) {
    auto cli = shared_sandbox().client();
    struct Case {
        const char *company, *user;
        int status;
    };
    const Case cases[] = {{"orvane", "ops-admin", 200},
                          {"lumen-games", "publisher", 200},
                          {"lumen-games", "no-access", 403},
                          {"lumen-games", "access-denied", 403}};
    for (const auto& c : cases) {
        Reply r = get(cli, API + "/platform/products/monetization/access", token_of(cli, c.company, c.user));
        EXPECT_EQ(r.status, c.status) << c.user;
        EXPECT_EQ(r.body["productId"], "monetization");
        if (c.status == 200)
            EXPECT_EQ(r.body["authorized"], true);
        else
            EXPECT_TRUE(r.body["message"].is_string());
    }
    // Any product other than monetization is refused, even to a user who may use monetization.
    EXPECT_EQ(
        get(cli, API + "/platform/products/other/access", token_of(cli, "lumen-games", "publisher")).status,
        403);
}

// Each route is refused to a role without its scope. The advertiser buyer may not read merchant
// funnel reports or withdrawals, and the merchant publisher may not reach the audit log, open API
// keys, DSP campaigns, withdrawal decisions or placement proposals.
TEST(Auth, CallsWithoutTheScopeAnswer403WithAMessage) {
    auto cli = shared_sandbox().client();
    std::string buyer = token_of(cli, "brightcart", "buyer");
    std::string publisher = token_of(cli, "lumen-games", "publisher");
    struct Case {
        std::string method, path, token;
    };
    const Case cases[] = {
        {"GET", "/monetization/reports/funnel", buyer},
        {"GET", "/monetization/withdrawals", buyer},
        {"GET", "/audit-logs/unified", publisher},
        {"GET", "/monetization/open/api-keys", publisher},
        {"GET", "/monetization/dsp/campaigns", publisher},
        {"POST", "/monetization/withdrawals/wd_1001/decision", publisher},
        {"GET", "/monetization/ai-skill/placement-proposals", publisher},
    };
    for (const auto& c : cases) {
        json body = json::object();
        // POST routes get an empty JSON object as their body, so a 403 cannot be blamed on a
        // missing or non-JSON body. GET routes send none.
        Reply r = call(cli, c.method, API + c.path, c.token, c.method == "POST" ? &body : nullptr);
        EXPECT_EQ(r.status, 403) << c.path << " " << r.text;
        EXPECT_TRUE(r.body.is_object() && r.body["message"].is_string()) << c.path;
    }
}

// The sandbox binary's handoff-ticket command, pointed at the server's data directory, prints a
// ticket of 40 lowercase hex characters. That ticket buys one session for the named user and is
// refused on a second use. An unknown user makes the command itself exit non-zero.
TEST(Auth, LauncherHandoffTicketsFromTheCommandAreSingleUse) {
    auto& sb = shared_sandbox();
    auto cli = sb.client();
    std::string cmd = std::string(ORVANE_SANDBOX_BINARY) +
                      " handoff-ticket --company lumen-games --user publisher --data-dir " + sb.data_dir();
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 128> buf{};
    std::string out;
    while (fgets(buf.data(), buf.size(), p)) out += buf.data();
    ASSERT_EQ(pclose(p), 0);
    // The ticket is the first line of output, without its newline.
    std::string ticket = out.substr(0, out.find('\n'));
    ASSERT_TRUE(std::regex_match(ticket, std::regex("[0-9a-f]{40}"))) << out;

    Reply first =
        post(cli, API + "/auth/launcher-handoff", {{"ticket", ticket}, {"productId", "monetization"}});
    ASSERT_EQ(first.status, 200) << first.text;
    EXPECT_EQ(first.body["org_id"], "ent_lumen");
    // expires_at is compared with now_seconds() * 1000, so it is in epoch milliseconds.
    EXPECT_GT(first.body["expires_at"].get<int64_t>(), sandbox::now_seconds() * 1000);
    EXPECT_EQ(claims_of(first.body["access_token"])["sub"], "usr_publisher");
    EXPECT_EQ(
        post(cli, API + "/auth/launcher-handoff", {{"ticket", ticket}, {"productId", "monetization"}}).status,
        401);
    // A well-formed ticket that was never issued is refused in the same way as a spent one.
    EXPECT_EQ(post(cli, API + "/auth/launcher-handoff", {{"ticket", std::string(40, 'a')}}).status, 401);

    std::string bad = std::string(ORVANE_SANDBOX_BINARY) +
                      " handoff-ticket --company lumen-games --user nobody --data-dir " + sb.data_dir() +
                      " >/dev/null 2>&1";
    // std::system returns the shell's status, which is non-zero when the command fails for the
    // unknown user.
    EXPECT_NE(std::system(bad.c_str()), 0);
}

// Each allow-listed origin (the desktop scheme and the local dev server on port 5114, by name or
// address) is echoed back with credentials allowed and the three request headers permitted. This
// holds on the preflight and on a plain GET alike.
TEST(Cors, AllowListedOriginsAreEchoedWithCredentials) {
    auto cli = shared_sandbox().client();
    for (const char* origin : {"orvane://localhost", "http://localhost:5114", "http://127.0.0.1:5114"}) {
        auto pre = cli.Options((API + "/users/me").c_str(),
                               {{"Origin", origin},
                                {"Access-Control-Request-Method", "GET"},
                                {"Access-Control-Request-Headers", "authorization,x-enterprise-id"}});
        ASSERT_TRUE(pre);
        EXPECT_EQ(pre->status, 204);
        EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), origin);
        EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Credentials"), "true");
        std::string allowed = pre->get_header_value("Access-Control-Allow-Headers");
        for (const char* h : {"Authorization", "Content-Type", "X-Enterprise-Id"})
            EXPECT_NE(allowed.find(h), std::string::npos) << h;
        auto r = cli.Get((API + "/monetization/networks").c_str(), {{"Origin", origin}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), origin);
    }
    auto foreign = cli.Options((API + "/users/me").c_str(),
                               {{"Origin", "http://evil.example"}, {"Access-Control-Request-Method", "GET"}});
    ASSERT_TRUE(foreign);
    // A foreign origin gets no Access-Control-Allow-Origin header at all, so a browser withholds
    // both the preflight and the response from that page.
    EXPECT_FALSE(foreign->has_header("Access-Control-Allow-Origin"));
    auto plain = cli.Get((API + "/users/me").c_str(), {{"Origin", "http://evil.example"}});
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->has_header("Access-Control-Allow-Origin"));
}

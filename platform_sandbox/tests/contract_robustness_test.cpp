// Bad input gets a 4xx with a JSON message, loses nothing, and the server keeps serving.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>

#include "sandbox_process.h"

using namespace sandbox_test;

namespace {

std::string integrity_check(const std::string& db_path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

}  // namespace

TEST(Robustness, BadInputIsRefusedWithAMessage) {
    auto& sb = shared_sandbox();
    auto cli = sb.client();
    reset(cli);
    std::string admin = token_of(cli, "orvane", "ops-admin");
    std::string publisher = token_of(cli, "lumen-games", "publisher");
    struct Case {
        const char* method;
        std::string path, body, token;
        int status;
    };
    const std::string big(70 * 1024, 'x');
    const Case cases[] = {
        {"POST", "/auth/headless-login", "{not json", "", 400},
        {"POST", "/auth/headless-login", "[1,2]", "", 400},
        {"POST", "/auth/headless-login", R"({"companyName":1,"username":"a","password":"b"})", "", 400},
        {"POST", "/auth/headless-login",
         R"({"companyName":"orvane","username":"ops-admin","password":"orvane-demo","extra":1})", "", 400},
        {"POST", "/auth/headless-login", "{\"companyName\":\"" + big + "\"}", "", 413},
        {"POST", "/auth/refresh", R"({"refreshToken":["x"]})", "", 400},
        {"POST", "/monetization/reports/query",
         R"({"groupByList":["date; DROP TABLE users"],"metrics":["cpm"]})", admin, 400},
        {"POST", "/monetization/reports/query", R"({"metrics":["cpm"],"limit":100000000})", admin, 400},
        {"POST", "/monetization/reports/query", R"({"metrics":["cpm"],"limit":10001})", admin, 400},
        {"POST", "/monetization/reports/query", R"({"metrics":["cpm"],"limit":"20"})", admin, 400},
        {"POST", "/monetization/reports/query",
         R"({"metrics":["cpm"],"dateRange":{"from":"2020-01-01","to":"2026-01-01"}})", admin, 400},
        {"POST", "/monetization/reports/query",
         R"({"metrics":["cpm"],"dateRange":{"from":"2026-13-01","to":"2026-12-01"}})", admin, 400},
        {"POST", "/monetization/reports/query", R"({"metrics":["cpm"],"revenueBasis":"guessed"})", admin,
         400},
        {"GET", "/monetization/accounts?limit=-1", "", admin, 400},
        {"GET", "/monetization/accounts?limit=1e99", "", admin, 400},
        {"GET", "/monetization/accounts?limit=abc", "", admin, 400},
        {"GET", "/audit-logs/unified?offset=-5", "", admin, 400},
        {"GET", "/audit-logs/unified?startDate=%27%20OR%201%3D1%20--", "", admin, 400},
        {"POST", "/monetization/withdrawals", R"({"amount":100,"currency":"USD","payeeRole":"merchant"})",
         publisher, 400},
        {"POST", "/monetization/withdrawals", R"({"amount":"1e3","currency":"USD","payeeRole":"merchant"})",
         publisher, 400},
        {"POST", "/monetization/withdrawals",
         R"({"amount":"1.0000001","currency":"USD","payeeRole":"merchant"})", publisher, 400},
        {"POST", "/monetization/withdrawals",
         R"({"amount":"99999999999999999999","currency":"USD","payeeRole":"merchant"})", publisher, 400},
        {"POST", "/monetization/dsp/creatives", R"({"type":"image","materialRef":"x","hack":true})", admin,
         400},
        {"POST", "/monetization/alerts/rules",
         R"({"metric":"cpm","op":"gt","threshold":"1","windowSpec":"forever"})", publisher, 400},
        {"POST", "/monetization/mediation/rules", R"({"adUnitId":"unit_1","enabledNetworks":"admob"})", admin,
         400},
        {"POST", "/monetization/media-apps", R"({"name":"a","platform":"symbian"})", publisher, 400},
        {"GET", "/monetization/no-such-endpoint", "", admin, 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body.substr(0, 80));
        httplib::Headers headers;
        if (!c.token.empty()) headers.emplace("Authorization", "Bearer " + c.token);
        auto r = std::string(c.method) == "GET"
                     ? cli.Get((API + c.path).c_str(), headers)
                     : cli.Post((API + c.path).c_str(), headers, c.body, "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status);
        json body = json::parse(r->body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << r->body;
        EXPECT_TRUE(body["message"].is_string());
    }
    // Still serving, nothing lost, and the database is sound.
    EXPECT_EQ(get(cli, API + "/users/me", admin).status, 200);
    EXPECT_EQ(
        get(cli, API + "/monetization/withdrawals/balances?limit=10", publisher).body[0]["availableAmount"],
        "12840.550000");
    EXPECT_EQ(get(cli, API + "/monetization/withdrawals?limit=100", admin).body.size(), 8u);
    EXPECT_EQ(integrity_check(sb.data_dir() + "/sandbox.db"), "ok");
}

TEST(Robustness, ConcurrentRenewalsSpendARefreshTokenOnce) {
    auto& sb = shared_sandbox();
    auto cli = sb.client();
    json tokens = login(cli, "lumen-games", "publisher");
    std::vector<std::thread> threads;
    std::atomic<int> ok{0}, refused{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            auto c = sb.client();
            Reply r = post(c, API + "/auth/refresh", {{"refreshToken", tokens["refresh_token"]}});
            (r.status == 200 ? ok : refused)++;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok.load(), 1);
    EXPECT_EQ(refused.load(), 7);
}

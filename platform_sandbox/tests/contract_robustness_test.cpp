// Bad input gets a 4xx with a JSON message, loses nothing, and the server keeps serving.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>

#include "sandbox_process.h"

using namespace sandbox_test;

namespace {

// Returns the first row of SQLite's integrity check for the file at db_path, which is "ok" for a
// sound database. The result stays "cannot open" when the open, the prepare or the first step
// fails, so any of those fails the caller's comparison with "ok".
std::string integrity_check(const std::string& db_path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    // The database is opened read-only, so the check cannot write to the file the running server
    // is using.
    if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // Finalizing runs even when prepare failed; sqlite3_finalize on a null statement does
        // nothing.
        sqlite3_finalize(st);
    }
    // Close runs on every path, because sqlite3_open_v2 can hand back a handle even when it fails;
    // closing a null handle does nothing.
    sqlite3_close(db);
    return result;
}

}  // namespace

// Each case goes out as raw text and must get its status plus a JSON object with a string message.
// Afterwards the server must still answer, the seeded balance and withdrawal count must be
// unchanged, and the database file must pass its integrity check.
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
    // 70 * 1024 = 71,680 bytes of 'x', used as a company name so that the body is large enough to
    // draw 413.
    const std::string big(70 * 1024, 'x');
    // The cases cover broken JSON, a top-level array, wrong field types, unknown fields, an
    // oversize body, limits that are negative, huge, exponent-form or textual, reversed or invalid
    // dates, query text shaped like SQL, amounts sent as numbers or with too many digits, enum
    // values outside their sets, and an unknown route.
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
        // The trace cuts the body to 80 bytes, so the 70 KiB case labels its failure without
        // flooding the output.
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body.substr(0, 80));
        // call_text sends the body untouched, so malformed JSON reaches the server exactly as
        // written.
        Reply r = call_text(cli, c.method, API + c.path, c.token, c.body);
        EXPECT_EQ(r.status, c.status);
        // ASSERT returns from the whole test, so a reply that is not a JSON object stops the
        // remaining cases and prints its raw text.
        ASSERT_TRUE(r.body.is_object()) << r.text;
        EXPECT_TRUE(r.body["message"].is_string());
    }
    // Still serving, nothing lost, and the database is sound.
    EXPECT_EQ(get(cli, API + "/users/me", admin).status, 200);
    // The publisher's first balance must still read the seeded value, with six decimals, as a
    // string; any refused withdrawal that had moved money would change it.
    EXPECT_EQ(
        get(cli, API + "/monetization/withdrawals/balances?limit=10", publisher).body[0]["availableAmount"],
        "12840.550000");
    // Eight withdrawals are visible to the admin; a bad withdrawal that had been stored would
    // raise the count.
    EXPECT_EQ(get(cli, API + "/monetization/withdrawals?limit=100", admin).body.size(), 8u);
    // The check runs against sandbox.db in the server's data directory while the server keeps
    // running.
    EXPECT_EQ(integrity_check(sb.data_dir() + "/sandbox.db"), "ok");
}

// The console translates refusals by their exact text, so a write names what was wrong in the same words
// every time; and a caller without the scope is refused before its body is read.
TEST(Robustness, RefusedWritesNameWhatWasWrong) {
    auto cli = shared_sandbox().client();
    reset(cli);
    std::string admin = token_of(cli, "orvane", "ops-admin");
    std::string publisher = token_of(cli, "lumen-games", "publisher");
    // Shared start of an ad-unit body, left open after a trailing comma; each case appends its own
    // adFormat field and the closing brace.
    const std::string unit =
        R"({"accountId":"acct_lumen_admob","network":"admob","name":"U","typeOs":"ios",)";
    struct Case {
        const char* method;
        std::string path, body, token;
        int status;
        std::string message;
    };
    // Messages are compared word for word. The 33 'b' characters are one byte over the 32-byte
    // limit, and a single space counts as missing. The last two cases send the same invalid body:
    // the admin gets the JSON error, while the publisher gets the scope refusal instead, because
    // the scope is checked first.
    const Case cases[] = {
        {"POST", "/monetization/ad-units", unit + R"("adFormat":"square"})", admin, 400,
         "adFormat must be banner, feed, interstitial, rewarded, native or splash"},
        {"POST", "/monetization/ad-units", unit + R"("adFormat":")" + std::string(33, 'b') + R"("})", admin,
         400, "adFormat is too long (at most 32 bytes)"},
        {"POST", "/monetization/ad-units", unit + R"("adFormat":" "})", admin, 400, "adFormat is required"},
        {"POST", "/monetization/ad-spaces",
         R"({"appId":"app_lumen_puzzle","name":"S","adFormat":"feed","area":"moon","countries":["ALL"]})",
         admin, 400, "area must be overseas, domestic or global"},
        {"POST", "/monetization/media-apps", R"({"name":"a","platform":"symbian"})", publisher, 400,
         "platform must be android, ios, web or h5"},
        {"POST", "/monetization/dsp/campaigns", R"({"name":"C","bid":"1","status":"running"})", admin, 400,
         "status must be draft, active or paused"},
        {"PATCH", "/monetization/dsp/campaigns/cmp_spring", R"({"status":"draft"})", admin, 400,
         "status must be active or paused"},
        {"PATCH", "/monetization/dsp/campaigns/cmp_spring", "{}", admin, 400, "status is required"},
        {"POST", "/monetization/dsp/creatives", R"({"type":"image","materialRef":"x","hack":true})", admin,
         400, "unknown field: hack"},
        {"POST", "/monetization/dsp/campaigns", "{not json", admin, 400, "body is not valid JSON"},
        {"POST", "/monetization/dsp/campaigns", "{not json", publisher, 403,
         "missing scope: one of monetization:campaign:create, platform:monetization:manage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body.substr(0, 80));
        Reply r = call_text(cli, c.method, API + c.path, c.token, c.body);
        // On a status mismatch the raw reply text is printed, so the failure shows the server's
        // own message.
        EXPECT_EQ(r.status, c.status) << r.text;
        ASSERT_TRUE(r.body.is_object()) << r.text;
        EXPECT_EQ(r.body["message"], c.message);
    }
}

// Eight threads redeem one refresh token at the same time, and exactly one of them may succeed.
TEST(Robustness, ConcurrentRenewalsSpendARefreshTokenOnce) {
    auto& sb = shared_sandbox();
    auto cli = sb.client();
    // A single login supplies the refresh_token that every thread sends.
    json tokens = login(cli, "lumen-games", "publisher");
    std::vector<std::thread> threads;
    std::atomic<int> ok{0}, refused{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            // Each thread uses its own client, so the eight requests go out on separate
            // connections and can truly race.
            auto c = sb.client();
            Reply r = post(c, API + "/auth/refresh", {{"refreshToken", tokens["refresh_token"]}});
            (r.status == 200 ? ok : refused)++;
        });
    for (auto& t : threads) t.join();
    // One success plus seven refusals accounts for all eight threads.
    EXPECT_EQ(ok.load(), 1);
    EXPECT_EQ(refused.load(), 7);
}

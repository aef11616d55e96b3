// Alerts, open API keys and webhooks, the yield skill, the audit trail and the test hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "db.h"
#include "sandbox_process.h"
#include "seed.h"

using namespace sandbox_test;

using Audit = SeededSandbox;
using Ai = SeededSandbox;
using OpenApi = SeededSandbox;
using Alerts = SeededSandbox;

// Runs as the publisher. It creates a rule and checks validation and access, switches a seeded
// rule off, then runs a scan and compares its counts with the unread notification count. Last, it
// upserts an email channel route.
TEST_F(Alerts, RulesRoutesAndAScanThatNotifies) {
    std::string publisher = token_of(cli, "lumen-games", "publisher");
    // channels lists inapp twice on purpose; the created rule comes back with the repeat removed
    // and the first-seen order kept.
    json rule = {{"metric", "fee_received"},
                 {"op", "gt"},
                 {"threshold", "0.5"},
                 {"windowSpec", "1d"},
                 {"channels", {"inapp", "email", "inapp"}},
                 {"enabled", true}};
    Reply created = post(cli, API + "/monetization/alerts/rules", rule, publisher);
    ASSERT_EQ(created.status, 201) << created.text;
    EXPECT_EQ(created.body["channels"], json({"inapp", "email"}));
    std::string id = created.body["id"];
    // The same body with a non-numeric threshold is refused with a fixed message.
    rule["threshold"] = "abc";
    EXPECT_EQ(post(cli, API + "/monetization/alerts/rules", rule, publisher).body["message"],
              "Threshold must be numeric");
    rule["threshold"] = "0.25";
    // The threshold travels as a string, so "0.25" must come back exactly as sent.
    EXPECT_EQ(patch(cli, API + "/monetization/alerts/rules/" + id, rule, publisher).body["threshold"],
              "0.25");
    // The publisher cannot change this rule; the patch answers 404.
    EXPECT_EQ(patch(cli, API + "/monetization/alerts/rules/alr_platform_gross", rule, publisher).status, 404);
    // Switching alr_lumen_cpm off here is why the scan below reports one rule skipped.
    EXPECT_EQ(
        post(cli, API + "/monetization/alerts/rules/alr_lumen_cpm/enabled", {{"enabled", false}}, publisher)
            .body["enabled"],
        false);

    // Read before the scan, so the growth afterwards can be set against the number of rules fired.
    int64_t unread = get(cli, API + "/notifications/unread-count", publisher).body["count"];
    Reply scan = call(cli, "POST", API + "/monetization/alerts/scan", publisher);
    ASSERT_EQ(scan.status, 200) << scan.text;
    // Three rules scanned with one skipped leaves two evaluated.
    EXPECT_EQ(scan.body["scanned"], 3);
    EXPECT_EQ(scan.body["skipped"], 1);               // the disabled one
    EXPECT_GE(scan.body["fired"].get<int64_t>(), 1);  // today's net is far above 0.25
    EXPECT_EQ(scan.body["failed"], 0);
    // Each fired rule must add exactly one unread notification. For example, 4 unread before and 1
    // fired must give 5.
    EXPECT_EQ(get(cli, API + "/notifications/unread-count", publisher).body["count"],
              unread + scan.body["fired"].get<int64_t>());

    Reply route = put(cli, API + "/monetization/alerts/channels",
                      {{"channel", "email"}, {"target", "ops@lumen.example"}, {"enabled", true}}, publisher);
    ASSERT_EQ(route.status, 200) << route.text;
    // An email route with a target that is not an address is refused with 400 and leaves the saved
    // route untouched.
    EXPECT_EQ(put(cli, API + "/monetization/alerts/channels",
                  {{"channel", "email"}, {"target", "not-an-address"}, {"enabled", true}}, publisher)
                  .status,
              400);
    Reply routes = get(cli, API + "/monetization/alerts/channels", publisher);
    // Two PUTs for the email channel leave a single route, holding the first, valid target.
    ASSERT_EQ(routes.body.size(), 1u);  // upserted, not duplicated
    EXPECT_EQ(routes.body[0]["target"], "ops@lumen.example");
}

// Runs as the operator admin. It reads seeded key statuses, creates a key whose full secret
// appears only in the create reply, refuses a past expiry and revokes the new key. It then
// creates, patches and deletes a webhook and reads seeded deliveries.
TEST_F(OpenApi, KeysShowTheirSecretOnceAndWebhooksKeepDeliveries) {
    std::string admin = token_of(cli, "orvane", "ops-admin");
    std::map<std::string, std::string> status_by_id;
    for (const auto& k : get(cli, API + "/monetization/open/api-keys", admin).body)
        status_by_id[k["id"]] = k["status"];
    EXPECT_EQ(status_by_id["key_reporting"], "active");
    EXPECT_EQ(status_by_id["key_legacy_bi"], "expired");
    EXPECT_EQ(status_by_id["key_partner"], "revoked");

    Reply key = post(cli, API + "/monetization/open/api-keys",
                     {{"name", "BI"}, {"scopes", {"reports:read"}}, {"expiresAt", "2099-01-01"}}, admin);
    ASSERT_EQ(key.status, 201) << key.text;
    std::string secret = key.body["apiKey"];
    // rfind with position 0 returning 0 is a starts-with test: the full secret must begin with the
    // keyPrefix that listings show.
    EXPECT_EQ(secret.rfind(key.body["keyPrefix"].get<std::string>(), 0), 0u);
    // The listing's raw text must not contain the secret anywhere.
    EXPECT_EQ(get(cli, API + "/monetization/open/api-keys", admin).text.find(secret), std::string::npos);
    // A key whose expiry is already past is refused with 400.
    EXPECT_EQ(
        post(cli, API + "/monetization/open/api-keys", {{"name", "Old"}, {"expiresAt", "2001-01-01"}}, admin)
            .status,
        400);
    // Revoking answers 204 but does not remove the key; the loop below finds it still listed, with
    // status revoked.
    EXPECT_EQ(
        call(cli, "DELETE", API + "/monetization/open/api-keys/" + key.body["id"].get<std::string>(), admin)
            .status,
        204);
    for (const auto& k : get(cli, API + "/monetization/open/api-keys", admin).body) {
        if (k["id"] == key.body["id"]) {
            EXPECT_EQ(k["status"], "revoked");
        }
    }

    Reply hook = post(cli, API + "/monetization/open/webhooks",
                      {{"url", "https://hooks.example/in"},
                       {"events", {"withdrawal.paid"}},
                       {"isActive", true},
                       {"secret", "shh"}},
                      admin);
    ASSERT_EQ(hook.status, 201) << hook.text;
    // The webhook's secret must not appear anywhere in the create reply's raw text.
    EXPECT_EQ(hook.text.find("shh"), std::string::npos);
    std::string hid = hook.body["id"];
    EXPECT_EQ(
        patch(cli, API + "/monetization/open/webhooks/" + hid, {{"isActive", false}}, admin).body["isActive"],
        false);
    // A file-scheme URL is refused when the hook is created.
    EXPECT_EQ(post(cli, API + "/monetization/open/webhooks",
                   {{"url", "file:///etc/passwd"}, {"events", {"x"}}}, admin)
                  .status,
              400);
    // whk_finance has four seeded deliveries: limit=2 trims the list, and with no limit all four
    // come back.
    EXPECT_EQ(get(cli, API + "/monetization/open/webhooks/whk_finance/deliveries?limit=2", admin).body.size(),
              2u);
    EXPECT_EQ(get(cli, API + "/monetization/open/webhooks/whk_finance/deliveries", admin).body.size(), 4u);
    EXPECT_EQ(call(cli, "DELETE", API + "/monetization/open/webhooks/" + hid, admin).status, 204);
    // Once the hook is deleted, its deliveries route answers 404.
    EXPECT_EQ(get(cli, API + "/monetization/open/webhooks/" + hid + "/deliveries", admin).status, 404);
}

// Runs the placement skill as a dry run over eight units and the last 30 days and checks the
// proposals. It then checks the two refusals that apply to a real run.
TEST_F(Ai, ADryRunRecordsProposalsWithoutApprovals) {
    std::string admin = token_of(cli, "orvane", "ops-admin");
    // Counted before the run to show the dry run still stores its proposals.
    size_t before = get(cli, API + "/monetization/ai-skill/placement-proposals?limit=50", admin).body.size();
    std::string to = sandbox::civil_from_days(sandbox::today_days());
    std::string from = sandbox::civil_from_days(sandbox::today_days() - 29);
    json body = {
        {"ad_unit_ids", {"unit_1", "unit_2", "unit_3", "unit_4", "unit_5", "unit_6", "unit_7", "unit_8"}},
        {"from", from},
        {"to", to},
        {"approver_employee_id", "emp_9"},
        {"dry_run", true}};
    Reply run = post(cli, API + "/monetization/ai-skill/placement-proposals/run", body, admin);
    ASSERT_EQ(run.status, 200) << run.text;
    EXPECT_EQ(run.body["status"], "dry_run");
    // created is 0 in a dry run, even though proposals are returned and added to the stored list
    // below.
    EXPECT_EQ(run.body["created"], 0);
    ASSERT_TRUE(run.body["proposals"].is_array());
    ASSERT_FALSE(run.body["proposals"].empty());
    for (const auto& p : run.body["proposals"]) {
        // Every proposal moves traffic from one network to a different one and predicts a positive
        // lift.
        EXPECT_NE(p["fromNetwork"], p["toNetwork"]);
        EXPECT_GT(p["expectedLiftPct"].get<double>(), 0.0);
    }
    // The stored list grows by exactly the number of proposals returned.
    EXPECT_EQ(get(cli, API + "/monetization/ai-skill/placement-proposals?limit=50", admin).body.size(),
              before + run.body["proposals"].size());
    body["dry_run"] = false;
    body.erase("approver_employee_id");
    // A real run without an approver is refused with 400.
    EXPECT_EQ(post(cli, API + "/monetization/ai-skill/placement-proposals/run", body, admin).status, 400);
    body["ad_unit_ids"] = {"unit_404"};
    body["approver_employee_id"] = "emp_9";
    // With the approver restored, an unknown unit id answers 404.
    EXPECT_EQ(post(cli, API + "/monetization/ai-skill/placement-proposals/run", body, admin).status, 404);
}

// Checks paging, the total, the source filter, a date filter and the CSV export of the unified
// audit log.
TEST_F(Audit, PagesFiltersAndCsvExport) {
    std::string admin = token_of(cli, "orvane", "ops-admin");
    Reply all = get(cli, API + "/audit-logs/unified?limit=5", admin);
    ASSERT_EQ(all.status, 200);
    EXPECT_EQ(all.body["data"].size(), 5u);
    int64_t total = all.body["total"];
    // 42 entries in all, of which the first page of 5 is only a slice.
    EXPECT_EQ(total, 42);
    std::set<std::string> sources;
    Reply hundred = get(cli, API + "/audit-logs/unified?limit=100", admin);
    for (const auto& e : hundred.body["data"]) sources.insert(e["source"].get<std::string>());
    // A limit of 100 is above the 42 total, so this set covers every entry and must name exactly
    // these four sources.
    EXPECT_EQ(sources, (std::set<std::string>{"enterprise", "openclaw-runtime", "chatwoot", "logto"}));
    Reply logto = get(cli, API + "/audit-logs/unified?limit=100&source=logto", admin);
    // Filtering by one source gives a total of 9, and every returned row carries that source.
    EXPECT_EQ(logto.body["total"], 9);
    for (const auto& e : logto.body["data"]) EXPECT_EQ(e["source"], "logto");
    Reply page2 = get(cli, API + "/audit-logs/unified?limit=5&offset=5", admin);
    // offset=5 skips the first page, so its first id differs from the first page's first id.
    EXPECT_NE(page2.body["data"][0]["id"], all.body["data"][0]["id"]);
    std::string today = sandbox::civil_from_days(sandbox::today_days());
    // Today alone as the range must match nothing, so no seeded entry falls on today.
    EXPECT_EQ(get(cli, API + "/audit-logs/unified?limit=100&startDate=" + today + "&endDate=" + today, admin)
                  .body["total"],
              0);

    Reply csv = get(cli, API + "/audit-logs/unified/export?limit=10000&source=chatwoot", admin);
    ASSERT_EQ(csv.status, 200);
    // rfind at position 0 checks that the CSV begins with this exact header line, column order
    // included.
    EXPECT_EQ(
        csv.text.rfind("id,occurredAt,source,action,resourceType,resourceId,actorEmail,actorUserId\n", 0),
        0u);
    // The source filter leaves 6 rows, so the text holds 7 newlines: one ends the header and one
    // ends each row.
    EXPECT_EQ(std::count(csv.text.begin(), csv.text.end(), '\n'), 1 + 6);
    // A limit one past 10000 is refused with 400.
    EXPECT_EQ(get(cli, API + "/audit-logs/unified/export?limit=10001", admin).status, 400);
}

// The audit filters choose from what the log holds; each choice, sent back, finds rows.
TEST_F(Audit, FacetsNameWhatTheFiltersCanChoose) {
    std::string admin = token_of(cli, "orvane", "ops-admin");
    Reply facets = get(cli, API + "/audit-logs/unified/facets", admin);
    ASSERT_EQ(facets.status, 200) << facets.text;
    // Compared as a JSON array, so the sources must also come in this sorted order.
    EXPECT_EQ(facets.body["sources"], json({"chatwoot", "enterprise", "logto", "openclaw-runtime"}));
    ASSERT_FALSE(facets.body["resourceTypes"].empty());
    ASSERT_FALSE(facets.body["actors"].empty());
    // Each resource type offered must find at least one row when sent back as the filter.
    for (const auto& type : facets.body["resourceTypes"])
        EXPECT_GT(get(cli, API + "/audit-logs/unified?limit=1&resourceType=" + type.get<std::string>(), admin)
                      .body["total"],
                  0)
            << type;
    // Each offered actor's id, sent back as the filter, must match rows, and every row on the page
    // of up to 100 must carry that id.
    for (const auto& actor : facets.body["actors"]) {
        Reply rows = get(
            cli, API + "/audit-logs/unified?limit=100&actorUserId=" + actor["id"].get<std::string>(), admin);
        ASSERT_GT(rows.body["total"], 0) << actor;
        for (const auto& row : rows.body["data"]) EXPECT_EQ(row["actorUserId"], actor["id"]);
    }
    // The buyer login is refused the facets with 403.
    EXPECT_EQ(get(cli, API + "/audit-logs/unified/facets", token_of(cli, "brightcart", "buyer")).status, 403);
}

// Uses the shared sandbox's client directly, without the seeded fixture. The /sandbox fault hooks
// are called with no token.
TEST(Hooks, FaultsAreInjectedCountedAndCleared) {
    auto cli = shared_sandbox().client();
    std::string token = token_of(cli, "orvane", "ops-admin");
    // A fault matched by method and path with a status, a body and times 1: the next matching GET
    // gets the staged answer, and the fault is then used up.
    Reply fault = post(cli, "/sandbox/faults",
                       {{"method", "GET"},
                        {"path", API + "/monetization/networks"},
                        {"status", 503},
                        {"body", {{"message", "maintenance"}}},
                        {"times", 1}});
    ASSERT_EQ(fault.status, 201) << fault.text;
    Reply failed = get(cli, API + "/monetization/networks", token);
    EXPECT_EQ(failed.status, 503);
    EXPECT_EQ(failed.body["message"], "maintenance");
    EXPECT_EQ(get(cli, API + "/monetization/networks", token).status, 200);  // used up
    // A wildcard path with only latencyMs delays matching calls, but the real answer still comes
    // back.
    ASSERT_EQ(post(cli, "/sandbox/faults", {{"path", API + "/monetization/*"}, {"latencyMs", 1}}).status,
              201);
    // The used-up fault is gone from the list; only the wildcard remains.
    EXPECT_EQ(get(cli, "/sandbox/faults").body.size(), 1u);
    EXPECT_EQ(get(cli, API + "/monetization/networks", token).status, 200);
    // DELETE on the collection clears every fault.
    EXPECT_EQ(call(cli, "DELETE", "/sandbox/faults").status, 204);
    EXPECT_TRUE(get(cli, "/sandbox/faults").body.empty());
    // A fault with only a path is refused, and so is one whose status is below 200.
    EXPECT_EQ(post(cli, "/sandbox/faults", {{"path", "/x"}}).status, 400);
    EXPECT_EQ(post(cli, "/sandbox/faults", {{"path", "/x"}, {"status", 199}}).status, 400);
}

// A staged fault may carry a 2xx status with a wrong body. It applies once, and afterwards the
// real https address returns.
TEST(Hooks, SuccessFaultStagesAWrongAnswer) {
    auto cli = shared_sandbox().client();
    std::string token = token_of(cli, "orvane", "ops-admin");
    const std::string install = API + "/monetization/apps/shopify/install";
    // The real answer is an https store address; the staged one is not, for clients that must refuse it.
    Reply real = get(cli, install + "?shop=demo.myshopify.com", token);
    ASSERT_EQ(real.status, 200) << real.text;
    // Starts-with check: the real install address is https on the requested store host.
    EXPECT_EQ(real.body["url"].get<std::string>().rfind("https://demo.myshopify.com/", 0), 0u);
    ASSERT_EQ(post(cli, "/sandbox/faults",
                   {{"method", "GET"},
                    {"path", install},
                    {"status", 200},
                    {"body", {{"url", "http://demo.myshopify.com/admin"}}},
                    {"times", 1}})
                  .status,
              201);
    Reply staged = get(cli, install + "?shop=demo.myshopify.com", token);
    EXPECT_EQ(staged.status, 200);
    // The staged body comes back exactly as posted, with its plain http address.
    EXPECT_EQ(staged.body["url"], "http://demo.myshopify.com/admin");
    EXPECT_EQ(get(cli, install + "?shop=demo.myshopify.com", token)
                  .body["url"]
                  .get<std::string>()
                  .rfind("https://", 0),
              0u);
}

// Shows that reset restores seeded rows and voids existing tokens, then exercises the
// handoff-ticket and release-train hooks.
TEST(Hooks, ResetRestoresTheSeedAndEndsSessions) {
    auto cli = shared_sandbox().client();
    std::string token = token_of(cli, "brightcart", "buyer");
    // An extra campaign that the reset must remove.
    ASSERT_EQ(post(cli, API + "/monetization/dsp/campaigns", {{"name", "Temp"}, {"bid", "1"}}, token).status,
              201);
    reset(cli);
    // The token issued before the reset answers 401.
    EXPECT_EQ(get(cli, API + "/users/me", token).status, 401);
    // A fresh token sees only the 3 seeded campaigns, so the one created above is gone.
    EXPECT_EQ(get(cli, API + "/monetization/dsp/campaigns?limit=50", token_of(cli, "brightcart", "buyer"))
                  .body.size(),
              3u);
    Reply ticket = post(cli, "/sandbox/handoff-tickets", {{"company", "orvane"}, {"username", "ops-admin"}});
    ASSERT_EQ(ticket.status, 201);
    // A ticket made by the sandbox hook for a company and user is accepted by the launcher
    // handoff.
    EXPECT_EQ(post(cli, API + "/auth/launcher-handoff", {{"ticket", ticket.body["ticket"]}}).status, 200);
    // Stages version 9.9.9 for the monetization component, which the stable train read below must
    // then report.
    ASSERT_EQ(put(cli, "/sandbox/release-train",
                  {{"component", "monetization"}, {"version", "9.9.9"}, {"enforcement", "forced"}}, "")
                  .status,
              204);
    Reply train = get(cli, API + "/platform/release-train/current?channel=stable",
                      token_of(cli, "orvane", "ops-admin"));
    bool updated = false;
    // updated turns true only on an entry that is both the monetization component and version
    // 9.9.9.
    for (const auto& c : train.body["components"])
        updated = updated || (c["component"] == "monetization" && c["version"] == "9.9.9");
    EXPECT_TRUE(updated);
    // A second reset keeps the staged release from reaching later tests.
    reset(cli);
}

// Many merchants for the long-list benchmark: a report of 10,000 rows and a downline of some 500.
TEST(Hooks, BulkMerchantsMakeLongReportsAndDownlines) {
    // The shared sandbox's client, without the seeded fixture; the bulk hook is called with no
    // token.
    auto cli = shared_sandbox().client();
    // Tens of thousands of rows go in at once: seconds alone, minutes under ASan beside the other tests.
    cli.set_read_timeout(600);
    struct Refusal {
        json body;
        int status;
    };
    // Every refusal carries a message string. An unknown agent and a merchant named as agent give
    // 404; a count of 0, a count of 201 or no count gives 400.
    for (const auto& c : {Refusal{{{"agent", "no-such-agent"}, {"merchants", 2}}, 404},
                          Refusal{{{"agent", "lumen-games"}, {"merchants", 2}}, 404},  // a merchant
                          Refusal{{{"agent", "northstar-agency"}, {"merchants", 0}}, 400},
                          Refusal{{{"agent", "northstar-agency"}, {"merchants", 201}}, 400},
                          Refusal{{{"agent", "northstar-agency"}}, 400}}) {
        Reply r = post(cli, "/sandbox/bulk-merchants", c.body);
        EXPECT_EQ(r.status, c.status) << c.body.dump();
        EXPECT_TRUE(r.body["message"].is_string()) << r.text;
    }
    Reply bulk = post(cli, "/sandbox/bulk-merchants", {{"agent", "northstar-agency"}, {"merchants", 42}});
    ASSERT_EQ(bulk.status, 201) << bulk.text;
    // Rows added are merchants × 6 × 5 × REPORT_DAYS; for 42 merchants that is 1260 × REPORT_DAYS.
    EXPECT_EQ(bulk.body["reportRowsAdded"], 42 * 6 * 5 * sandbox::REPORT_DAYS);
    // Asked again, it adds nothing.
    EXPECT_EQ(post(cli, "/sandbox/bulk-merchants", {{"agent", "northstar-agency"}, {"merchants", 42}})
                  .body["reportRowsAdded"],
              0);

    // Each merchant's line per ad source and its agent's override above it, for the agent and the platform.
    for (const auto& [company, user] :
         {std::pair{"orvane", "ops-admin"}, std::pair{"northstar-agency", "agent-lead"}}) {
        // Both the platform operator and the agent read the downline; each must see the bulk
        // merchants.
        Reply downline = get(cli, API + "/monetization/downline", token_of(cli, company, user));
        ASSERT_EQ(downline.status, 200) << company;
        // The lower bound is 42 × 6 × 2 = 504 rows.
        EXPECT_GE(downline.body["rows"].size(), 42u * 6 * 2) << company;
    }

    const std::string to = sandbox::civil_from_days(sandbox::today_days());
    const std::string from = sandbox::civil_from_days(sandbox::today_days() - 29);
    // Grouping by four dimensions over 30 days yields more rows than the limit of 10000. rows is
    // capped at the limit, while totalRows counts every row.
    json query = {{"groupByList", {"date", "network", "ad_unit", "country"}},
                  {"metrics", {"fee_received"}},
                  {"dateRange", {{"from", from}, {"to", to}}},
                  {"revenueBasis", "estimated"},
                  {"limit", 10000}};
    Reply report =
        post(cli, API + "/monetization/reports/query", query, token_of(cli, "orvane", "ops-admin"));
    ASSERT_EQ(report.status, 200) << report.text;
    EXPECT_EQ(report.body["rows"].size(), 10000u);
    // (9 × 3 + 42 × 6) × 5 × 30 = 279 × 150 = 41850 rows in all.
    EXPECT_EQ(report.body["totalRows"], (9 * 3 + 42 * 6) * 5 * 30);
    // Removes the bulk merchants and their rows from the shared sandbox.
    reset(cli);
}

namespace {

// A local receiver: /ok answers 204, /fail answers 500; it records what arrived.
struct Receiver {
    // httplib server bound to loopback and run on its own thread, so tests can send it real
    // deliveries.
    httplib::Server svr;
    std::thread thread;
    int port = 0;
    // seen is written from the server thread and read by the test, so every access goes through
    // mu.
    std::mutex mu;
    std::vector<std::pair<std::string, httplib::Headers>> seen;

    Receiver() {
        // Each handler holds a copy of record, which captures this. The destructor stops and joins
        // the server before any member goes away.
        auto record = [this](const httplib::Request& req) {
            std::lock_guard<std::mutex> lock(mu);
            seen.emplace_back(req.path, req.headers);
        };
        svr.Post("/ok", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.status = 204;
        });
        // /in also answers 204; the test of inward targets counts arrivals on it.
        svr.Post("/in", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.status = 204;
        });
        svr.Post("/fail", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.status = 500;
        });
        // Takes a free port on 127.0.0.1. Listening runs on the thread, so the constructor returns
        // at once.
        port = svr.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { svr.listen_after_bind(); });
    }
    ~Receiver() {
        svr.stop();
        thread.join();
    }
    // Counts every arrival on a path, retries included.
    size_t count(const std::string& path) {
        std::lock_guard<std::mutex> lock(mu);
        return std::count_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == path; });
    }
};

// Polls the deliveries of a webhook until every one is final (the attempts run in the background).
json final_deliveries(httplib::Client& cli, const std::string& hook, const std::string& token) {
    // Up to 600 polls 100 ms apart, about a minute. On timeout it returns an empty array, which
    // the callers' size assertions then catch.
    for (int i = 0; i < 600; ++i) {
        json list = get(cli, API + "/monetization/open/webhooks/" + hook + "/deliveries", token).body;
        // An empty list is not done, since a delivery may not have been recorded yet.
        bool done = !list.empty();
        for (const auto& d : list) done = done && (d["status"] == "success" || d["status"] == "failed");
        if (done) return list;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return json::array();
}

}  // namespace

// Starts its own sandbox process in webhook test mode beside a local receiver and creates four
// hooks. It emits one event and checks which hooks got deliveries, their attempts, their status
// codes and the signature.
TEST(Webhooks, DeliveriesAreAttemptedRetriedAndRecorded) {
    Receiver receiver;
    SandboxProcess server({"--webhook-test-mode"});
    auto cli = server.client();
    std::string admin = token_of(cli, "orvane", "ops-admin");
    // The receiver is plain http on loopback, which the shared sandbox refuses as a target. In
    // this process the creates are expected to answer 201.
    std::string base = "http://127.0.0.1:" + std::to_string(receiver.port);
    // extra is merged over the defaults with update, so it can override isActive or events or add
    // a secret.
    auto create = [&](const std::string& path, const json& extra) {
        json body = {{"url", base + path}, {"events", {"payout.sent"}}, {"isActive", true}};
        body.update(extra);
        Reply hook = post(cli, API + "/monetization/open/webhooks", body, admin);
        EXPECT_EQ(hook.status, 201) << hook.text;
        return hook.body["id"].get<std::string>();
    };
    std::string ok = create("/ok", {{"secret", "whsec_demo"}});
    std::string bad = create("/fail", json::object());
    std::string off = create("/ok", {{"isActive", false}});
    std::string other = create("/ok", {{"events", {"other.event"}}});

    Reply emitted = post(cli, "/sandbox/webhook-events",
                         {{"company", "orvane"}, {"event", "payout.sent"}, {"data", {{"amount", "1.00"}}}});
    ASSERT_EQ(emitted.status, 202) << emitted.text;
    // Only two of the four hooks are both active and subscribed to the event, so two deliveries
    // are queued.
    EXPECT_EQ(emitted.body["deliveries"].size(), 2u);

    json delivered = final_deliveries(cli, ok, admin);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0]["status"], "success");
    EXPECT_EQ(delivered[0]["attempts"], 1);
    EXPECT_EQ(delivered[0]["statusCode"], 204);
    EXPECT_EQ(delivered[0]["event"], "payout.sent");

    json refused = final_deliveries(cli, bad, admin);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]["status"], "failed");
    // The failing hook is tried 3 times, each answered 500, which matches the 3 arrivals the
    // receiver counts on /fail.
    EXPECT_EQ(refused[0]["attempts"], 3);
    EXPECT_EQ(refused[0]["statusCode"], 500);
    EXPECT_EQ(receiver.count("/fail"), 3u);
    // The switched-off and the unsubscribed webhook got nothing; the signed one carries its signature.
    EXPECT_EQ(receiver.count("/ok"), 1u);
    EXPECT_TRUE(get(cli, API + "/monetization/open/webhooks/" + off + "/deliveries", admin).body.empty());
    EXPECT_TRUE(get(cli, API + "/monetization/open/webhooks/" + other + "/deliveries", admin).body.empty());
    {
        std::lock_guard<std::mutex> lock(receiver.mu);
        // Every arrival at /ok must carry a signature: "sha256=" followed by 64 characters, the
        // length of a hex SHA-256 digest.
        for (const auto& [path, headers] : receiver.seen) {
            if (path != "/ok") continue;
            auto sig = headers.find("X-Orvane-Signature");
            ASSERT_NE(sig, headers.end());
            EXPECT_EQ(sig->second.rfind("sha256=", 0), 0u);
            EXPECT_EQ(sig->second.size(), 7u + 64u);
        }
    }
}

// Every listed URL is refused. They cover plain http, link-local and metadata hosts, loopback
// written in several forms including the short 127.1, a private 10.x address and localhost. A
// public https URL is then accepted.
TEST(Webhooks, TargetsAreHttpsOnlyAndNeverLinkLocal) {
    auto cli = shared_sandbox().client();
    reset(cli);
    std::string admin = token_of(cli, "orvane", "ops-admin");
    for (const char* url :
         {"http://127.0.0.1:9/in", "http://hooks.example/in", "https://169.254.169.254/latest",
          "https://[fe80::1]/in", "https://metadata.google.internal/", "https://127.0.0.1:9/in",
          "https://127.1/in", "https://10.0.0.1/in", "https://localhost/in"}) {
        Reply r = post(cli, API + "/monetization/open/webhooks", {{"url", url}, {"events", {"x"}}}, admin);
        EXPECT_EQ(r.status, 400) << url << " " << r.text;
    }
    // The same check applies when a patch changes an existing hook's URL.
    EXPECT_EQ(
        patch(cli, API + "/monetization/open/webhooks/whk_finance", {{"url", "http://127.0.0.1/in"}}, admin)
            .status,
        400);
    EXPECT_EQ(post(cli, API + "/monetization/open/webhooks",
                   {{"url", "https://hooks.example/in"}, {"events", {"x"}}}, admin)
                  .status,
              201);
}

// A target saved before it pointed inward (or a name whose answer changed) is checked again when an
// event is delivered: no attempt is made.
TEST(Webhooks, DeliveriesToTargetsThatResolveInwardAreRefusedBeforeConnecting) {
    // Rows are written straight into the webhooks table, skipping the create-time checks. The Db
    // handle closes at the end of its block, before the event is emitted.
    Receiver receiver;
    auto cli = shared_sandbox().client();
    reset(cli);
    std::string admin = token_of(cli, "orvane", "ops-admin");
    const std::string port = std::to_string(receiver.port);
    // Two https targets naming loopback by name or by the short address, and one plain http
    // target, all at the receiver's port.
    const std::string targets[] = {"https://localhost:" + port + "/in", "https://127.1:" + port + "/in",
                                   "http://localhost:" + port + "/in"};
    {
        sandbox::Db db(shared_sandbox().data_dir() + "/sandbox.db");
        int n = 0;
        // Ids run whk_inward_0 to whk_inward_2 in the order of targets, which the loop below
        // relies on.
        for (const auto& url : targets)
            db.run(
                "INSERT INTO webhooks (id, enterprise_id, url, events, is_active, secret_hash, created_at,"
                " updated_at) VALUES (?, 'ent_orvane', ?, '[\"payout.sent\"]', 1, NULL,"
                " '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z')",
                {"whk_inward_" + std::to_string(n++), url});
    }
    Reply emitted = post(cli, "/sandbox/webhook-events", {{"company", "orvane"}, {"event", "payout.sent"}});
    ASSERT_EQ(emitted.status, 202) << emitted.text;
    // Each inward hook records one failed delivery with 0 attempts, so no connection was tried.
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(targets[n]);
        json deliveries = final_deliveries(cli, "whk_inward_" + std::to_string(n), admin);
        ASSERT_EQ(deliveries.size(), 1u);
        EXPECT_EQ(deliveries[0]["status"], "failed");
        EXPECT_EQ(deliveries[0]["attempts"], 0);
    }
    // The receiver saw nothing on /in, confirming that no request left the sandbox.
    EXPECT_EQ(receiver.count("/in"), 0u);
    // Removes the inserted rows and the failed deliveries.
    reset(cli);
}

// A metric outside the merchant view is refused for the publisher with a message naming the view.
// The operator may watch it, and the publisher may watch fee_received; an empty channel list is
// accepted.
TEST_F(Alerts, RulesWatchOnlyMetricsTheViewMaySee) {
    std::string publisher = token_of(cli, "lumen-games", "publisher");
    std::string admin = token_of(cli, "orvane", "ops-admin");
    json rule = {{"metric", "platform_margin"}, {"op", "gt"},     {"threshold", "0"}, {"windowSpec", "1d"},
                 {"channels", json::array()},   {"enabled", true}};
    Reply refused = post(cli, API + "/monetization/alerts/rules", rule, publisher);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body["message"], "metric platform_margin is not available to the merchant view");
    EXPECT_EQ(post(cli, API + "/monetization/alerts/rules", rule, admin).status, 201);
    rule["metric"] = "fee_received";
    EXPECT_EQ(post(cli, API + "/monetization/alerts/rules", rule, publisher).status, 201);
}

TEST_F(Alerts, RulesWatchOnlyMetricsTheCallersViewMaySee) {
    struct Case {
        const char *company, *user, *metric;
        int status;
    };
    // Each row is a caller and a metric with the status its create must get: 400 for a metric that
    // caller's view lacks, 201 otherwise.
    const Case cases[] = {
        {"lumen-games", "publisher", "gross_revenue", 400},
        {"lumen-games", "publisher", "platform_margin", 400},
        {"lumen-games", "publisher", "fee_rate", 400},
        {"lumen-games", "publisher", "spend", 400},
        {"lumen-games", "publisher", "fee_received", 201},
        {"lumen-games", "publisher", "rate_fill", 201},
        {"northstar-agency", "agent-lead", "gross_revenue", 400},
        {"northstar-agency", "agent-lead", "cpm", 201},
        {"orvane", "ops-admin", "gross_revenue", 201},
        {"orvane", "ops-admin", "platform_margin", 201},
        {"orvane", "ops-admin", "spend", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.metric);
        std::string token = token_of(cli, c.company, c.user);
        json rule = {{"metric", c.metric},
                     {"op", "gt"},
                     {"threshold", "1"},
                     {"windowSpec", "1d"},
                     {"channels", {"inapp"}}};
        Reply created = post(cli, API + "/monetization/alerts/rules", rule, token);
        EXPECT_EQ(created.status, c.status) << created.text;
        // A refusal's message must name the metric it refused.
        if (c.status == 400) {
            EXPECT_NE(created.body["message"].get<std::string>().find(c.metric), std::string::npos);
        }
    }
    // Nor can an existing rule be turned into one.
    std::string publisher = token_of(cli, "lumen-games", "publisher");
    json rule = {{"metric", "gross_revenue"}, {"op", "lt"}, {"threshold", "1"}, {"windowSpec", "1d"}};
    // A patch that would switch an existing publisher rule to gross_revenue is refused with 400.
    EXPECT_EQ(patch(cli, API + "/monetization/alerts/rules/alr_lumen_fee", rule, publisher).status, 400);
    Reply rules = get(cli, API + "/monetization/alerts/rules", publisher);
    // Afterwards none of the publisher's rules watches gross_revenue.
    for (const auto& r : rules.body) EXPECT_NE(r["metric"], "gross_revenue") << r.dump();

    // A rule stored before the check is not evaluated: its figure never reaches the merchant.
    {
        sandbox::Db db(shared_sandbox().data_dir() + "/sandbox.db");
        // Inserted straight into alert_rules for the publisher's company, bypassing the metric
        // check applied on create and patch.
        db.run(
            "INSERT INTO alert_rules (id, enterprise_id, metric, op, threshold, window_spec, channels, "
            "enabled, updated_at)"
            " VALUES ('alr_legacy', 'ent_lumen', 'gross_revenue', 'gt', '0', '1d', '[\"inapp\"]', 1, "
            "'2026-01-01T00:00:00Z')");
    }
    Reply scan = call(cli, "POST", API + "/monetization/alerts/scan", publisher);
    ASSERT_EQ(scan.status, 200) << scan.text;
    // The scan counts that rule as failed rather than evaluating it.
    EXPECT_EQ(scan.body["failed"], 1);
    Reply notes = get(cli, API + "/notifications?limit=100", publisher);
    ASSERT_FALSE(notes.body["data"].empty());
    // No notification title names the metric, so nothing about it reaches the publisher.
    for (const auto& n : notes.body["data"])
        EXPECT_EQ(n["title"].get<std::string>().find("gross_revenue"), std::string::npos) << n.dump();
    reset(cli);
}

TEST_F(Alerts, SomeSeededRulesFireAndOthersDoNot) {
    // enabled: rules that are on; fired: those whose threshold today's demo figures cross.
    struct Case {
        const char *company, *user;
        int enabled, fired;
    };
    const Case cases[] = {
        {"orvane", "ops-admin", 2, 1},             // gross far above 1000 a day; fill below 90 %
        {"lumen-games", "publisher", 1, 0},        // net far above 50 a day (the cpm rule is off)
        {"pixel-forge", "owner", 1, 1},            // fill below 90 %
        {"northstar-agency", "agent-lead", 1, 1},  // a week of the downline's net above 100
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.company);
        // Each company scans with its own token, so only that company's rules are counted.
        Reply scan = call(cli, "POST", API + "/monetization/alerts/scan", token_of(cli, c.company, c.user));
        ASSERT_EQ(scan.status, 200) << scan.text;
        // scanned minus skipped gives the rules that are on. For the operator that must be 2, of
        // which 1 fires.
        EXPECT_EQ(scan.body["scanned"].get<int>() - scan.body["skipped"].get<int>(), c.enabled);
        EXPECT_EQ(scan.body["fired"], c.fired);
        EXPECT_EQ(scan.body["failed"], 0);
    }
    // Restores the seed, including the notifications the fired rules created.
    reset(cli);
}

// Downline settlement rows per view, balances and the withdrawal flow.
#include <gtest/gtest.h>

#include <set>

#include "sandbox_process.h"
#include "seed.h"

using namespace sandbox_test;

using Withdrawals = SeededSandbox;

namespace {

// Returns the first entry of the caller's balances list. The tests treat that entry as the
// caller's own balance, and they assert its payee id wherever that matters.
json balance_of(httplib::Client& cli, const std::string& token) {
    return get(cli, API + "/monetization/withdrawals/balances?limit=10", token).body[0];
}

}  // namespace

// Each role sees downline settlement rows only for payees within its reach. The platform admin
// sees six payee enterprises, the agency lead sees its own enterprise and two publishers, and a
// publisher sees only itself.
TEST(Downline, RowsFollowTheCallersSubtree) {
    auto cli = shared_sandbox().client();
    struct Case {
        const char *company, *user;
        std::set<std::string> payees;
        bool gross;
    };
    // gross is true only for the platform admin. So the two margin checks below require gross
    // revenue and platform margin on every platform row and forbid them on agency and publisher
    // rows.
    const Case cases[] = {
        {"orvane",
         "ops-admin",
         {"ent_lumen", "ent_pixel", "ent_bluewave", "ent_ssoonly", "ent_northstar", "ent_harbor"},
         true},
        {"northstar-agency", "agent-lead", {"ent_lumen", "ent_pixel", "ent_northstar"}, false},
        {"lumen-games", "publisher", {"ent_lumen"}, false},
    };
    // The set of payees collected over all rows must equal the case's set exactly, so a missing
    // payee and an extra one both fail.
    for (const auto& c : cases) {
        Reply r = get(cli, API + "/monetization/downline", token_of(cli, c.company, c.user));
        ASSERT_EQ(r.status, 200) << c.user << " " << r.text;
        EXPECT_TRUE(r.body["query"]["groupByList"].is_array());
        std::set<std::string> payees;
        for (const auto& row : r.body["rows"]) {
            payees.insert(row["payee_enterprise_id"].get<std::string>());
            for (const char* k : {"id", "source_enterprise_id", "enterprise_id", "payee_role", "currency",
                                  "net", "report_date", "issued_date", "pay_status", "settlement_path"})
                EXPECT_TRUE(row.contains(k)) << k;
            // A row carries a local amount or the caller's own override amount, and the check
            // accepts either key.
            EXPECT_TRUE(row.contains("amount_local") || row.contains("own_override_amount"));
            EXPECT_EQ(row.contains("gross_revenue"), c.gross);
            EXPECT_EQ(row.contains("platform_margin"), c.gross);
        }
        EXPECT_EQ(payees, c.payees) << c.user;
    }
    // A relative word such as "yesterday" is refused with 400. A date query takes a calendar date
    // string, as the settlement test below builds with civil_from_days.
    EXPECT_EQ(
        get(cli, API + "/monetization/downline?date=yesterday", token_of(cli, "orvane", "ops-admin")).status,
        400);
}

// Walks one request through request, approval, decision and payment, and checks the publisher's
// balance after each money-moving step.
TEST_F(Withdrawals, RequestApproveAndPayMoveTheBalance) {
    std::string publisher = token_of(cli, "lumen-games", "publisher");
    std::string admin = token_of(cli, "orvane", "ops-admin");
    json before = balance_of(cli, publisher);
    ASSERT_EQ(before["payeeEnterpriseId"], "ent_lumen");
    EXPECT_EQ(before["availableAmount"], "12840.550000");

    // The amount is one millionth above the available 12840.55. The over-limit check therefore
    // works at six-decimal precision and must answer 409 with this exact message.
    Reply too_much =
        post(cli, API + "/monetization/withdrawals",
             {{"amount", "12840.550001"}, {"currency", "USD"}, {"payeeRole", "merchant"}}, publisher);
    EXPECT_EQ(too_much.status, 409);
    EXPECT_EQ(too_much.body["message"], "Amount exceeds available balance");
    Reply req = post(cli, API + "/monetization/withdrawals",
                     {{"amount", "840.55"}, {"currency", "USD"}, {"payeeRole", "merchant"}}, publisher);
    ASSERT_EQ(req.status, 201) << req.text;
    EXPECT_EQ(req.body["status"], "requested");
    // Amounts are echoed with six decimals, so "840.55" reads back as "840.550000".
    EXPECT_EQ(req.body["amount"], "840.550000");
    std::string id = req.body["id"];
    json after_request = balance_of(cli, publisher);
    // A request moves money from available to pending at once. Available drops to 12840.55 −
    // 840.55 = 12000.00 and pending rises to 2340.55, so 1500.00 was already pending.
    EXPECT_EQ(after_request["availableAmount"], "12000.000000");
    EXPECT_EQ(after_request["pendingAmount"], "2340.550000");

    // Only the platform decides; payment needs approval first.
    EXPECT_EQ(
        post(cli, API + "/monetization/withdrawals/" + id + "/decision", {{"status", "approved"}}, publisher)
            .status,
        403);
    EXPECT_EQ(post(cli, API + "/monetization/withdrawals/" + id + "/pay",
                   {{"connectedAccountId", "acct_bank_1"}}, admin)
                  .status,
              409);
    // An approval record whose employee ids are blank is refused with 400 before the valid one is
    // created.
    EXPECT_EQ(post(cli, API + "/monetization/withdrawals/" + id + "/approval",
                   {{"submitterEmployeeId", ""}, {"approverEmployeeId", ""}}, admin)
                  .status,
              400);
    Reply approval = post(cli, API + "/monetization/withdrawals/" + id + "/approval",
                          {{"submitterEmployeeId", "emp_1"}, {"approverEmployeeId", "emp_2"}}, admin);
    EXPECT_EQ(approval.status, 201) << approval.text;
    Reply approved =
        post(cli, API + "/monetization/withdrawals/" + id + "/decision", {{"status", "approved"}}, admin);
    ASSERT_EQ(approved.status, 200) << approved.text;
    EXPECT_TRUE(approved.body["approvedAt"].is_string());
    // Once the request is approved, a later rejection of it answers 409, so a decision cannot be
    // replaced.
    EXPECT_EQ(
        post(cli, API + "/monetization/withdrawals/" + id + "/decision", {{"status", "rejected"}}, admin)
            .status,
        409);
    Reply paid = post(cli, API + "/monetization/withdrawals/" + id + "/pay",
                      {{"connectedAccountId", "acct_bank_1"}}, admin);
    ASSERT_EQ(paid.status, 200) << paid.text;
    EXPECT_EQ(paid.body["status"], "paid");
    EXPECT_TRUE(paid.body["paidAt"].is_string());
    json after_pay = balance_of(cli, publisher);
    // Paying takes the amount out of pending: 2340.55 − 840.55 = 1500.00, the pending figure from
    // before the request.
    EXPECT_EQ(after_pay["pendingAmount"], "1500.000000");
    EXPECT_EQ(after_pay["withdrawnTotal"], "39040.550000");

    // Audit trail and the payee's notification follow.
    Reply audit = get(cli, API + "/audit-logs/unified?limit=50&resourceType=mon_withdrawals", admin);
    // Only audit entries whose resourceId is this request are kept. Their distinct actions must be
    // exactly the four steps taken above, no more and no fewer.
    std::set<std::string> actions;
    for (const auto& e : audit.body["data"])
        if (e["resourceId"] == id) actions.insert(e["action"].get<std::string>());
    EXPECT_EQ(actions, (std::set<std::string>{"withdrawal.request", "withdrawal.approval_create",
                                              "withdrawal.approve", "withdrawal.pay"}));
    // Only checks that the request id appears somewhere in the raw text of the publisher's five
    // newest notifications.
    EXPECT_NE(get(cli, API + "/notifications?limit=5", publisher).text.find(id), std::string::npos);
}

TEST_F(Withdrawals, RejectingReturnsTheMoneyAndViewsSeeTheirOwn) {
    std::string admin = token_of(cli, "orvane", "ops-admin");
    std::string agent = token_of(cli, "northstar-agency", "agent-lead");
    Reply rejected =
        post(cli, API + "/monetization/withdrawals/wd_1002/decision", {{"status", "rejected"}}, admin);
    ASSERT_EQ(rejected.status, 200) << rejected.text;
    json bal = balance_of(cli, agent);
    EXPECT_EQ(bal["payeeEnterpriseId"], "ent_northstar");
    EXPECT_EQ(bal["pendingAmount"], "0.000000");
    EXPECT_EQ(bal["availableAmount"], "4115.400000");

    // Every one of the six statuses must appear in the admin's list, so the seed holds at least
    // one withdrawal of each.
    std::set<std::string> statuses;
    for (const auto& w : get(cli, API + "/monetization/withdrawals?limit=50", admin).body)
        statuses.insert(w["status"].get<std::string>());
    EXPECT_EQ(statuses,
              (std::set<std::string>{"requested", "approved", "paid", "rejected", "cancelled", "failed"}));
    // The agency's list may hold its own withdrawals and those of the two publishers below it, the
    // same reach as its downline view.
    for (const auto& w : get(cli, API + "/monetization/withdrawals?limit=50", agent).body) {
        std::string payee = w["payeeEnterpriseId"];
        EXPECT_TRUE(payee == "ent_northstar" || payee == "ent_lumen" || payee == "ent_pixel") << payee;
    }
    // From the agency account, a merchant-role request of 1 and an agent-role request of 0 are
    // both refused with 400.
    EXPECT_EQ(post(cli, API + "/monetization/withdrawals",
                   {{"amount", "1"}, {"currency", "USD"}, {"payeeRole", "merchant"}}, agent)
                  .status,
              400);
    EXPECT_EQ(post(cli, API + "/monetization/withdrawals",
                   {{"amount", "0"}, {"currency", "USD"}, {"payeeRole", "agent"}}, agent)
                  .status,
              400);
    // A decision on an id that does not exist answers 404, not 400 or 409.
    EXPECT_EQ(
        post(cli, API + "/monetization/withdrawals/wd_nope/decision", {{"status", "approved"}}, admin).status,
        404);
}

TEST(Downline, RecentSettlementsShowSeveralPayStatuses) {
    auto cli = shared_sandbox().client();
    // Reads today's platform-wide view. At least three distinct pay statuses must appear, each one
    // of the four listed.
    Reply r = get(cli, API + "/monetization/downline", token_of(cli, "orvane", "ops-admin"));
    ASSERT_EQ(r.status, 200) << r.text;
    std::set<std::string> statuses;
    for (const auto& row : r.body["rows"]) statuses.insert(row["pay_status"].get<std::string>());
    EXPECT_GE(statuses.size(), 3u) << json(statuses).dump();
    for (const auto& s : statuses)
        EXPECT_TRUE(s == "paid" || s == "pending" || s == "approved" || s == "failed") << s;
    // A settlement of two months ago is paid throughout.
    std::string old_day = sandbox::civil_from_days(sandbox::today_days() - 60);
    Reply old =
        get(cli, API + "/monetization/downline?date=" + old_day, token_of(cli, "orvane", "ops-admin"));
    // The old date must return rows, or else the all-paid loop below would pass without checking
    // anything.
    ASSERT_FALSE(old.body["rows"].empty()) << old.text;
    for (const auto& row : old.body["rows"]) EXPECT_EQ(row["pay_status"], "paid");
}

// Rows name their parties, so a page never shows raw ids in place of names.
TEST(Downline, RowsNameThePayeeAndTheSource) {
    auto cli = shared_sandbox().client();
    // Reads the agency lead's view, the same three payees as in the reach test.
    Reply r = get(cli, API + "/monetization/downline", token_of(cli, "northstar-agency", "agent-lead"));
    ASSERT_EQ(r.status, 200) << r.text;
    std::set<std::string> names;
    for (const auto& row : r.body["rows"]) {
        names.insert(row["payee_name"].get<std::string>());
        // Rows paid to the agent role carry the agency's own name.
        if (row["payee_role"] == "agent") EXPECT_EQ(row["payee_name"], "Northstar Agency");
        EXPECT_FALSE(row["source_name"].get<std::string>().empty());
    }
    EXPECT_EQ(names.count("Northstar Agency"), 1u);
    // The agency view shows three distinct payee names, one per payee enterprise, and the agency's
    // name appears among them.
    EXPECT_EQ(names.size(), 3u);
}

// The note of a request and the reason of a rejection are kept and read back; rows name the payee.
TEST_F(Withdrawals, NoteAndRejectionReasonAreKept) {
    std::string publisher = token_of(cli, "lumen-games", "publisher");
    std::string admin = token_of(cli, "orvane", "ops-admin");
    // The note is sent with spaces around it, and the amount with full six-decimal precision.
    Reply made = post(cli, API + "/monetization/withdrawals",
                      {{"amount", "12.345678"},
                       {"currency", "USD"},
                       {"payeeRole", "merchant"},
                       {"note", "  March payout  "}},
                      publisher);
    ASSERT_EQ(made.status, 201) << made.text;
    // The stored note is trimmed, while the amount comes back exactly as sent.
    EXPECT_EQ(made.body["note"], "March payout");
    EXPECT_EQ(made.body["amount"], "12.345678");
    EXPECT_EQ(made.body["payeeName"], "Lumen Games");
    std::string id = made.body["id"];
    Reply rejected = post(cli, API + "/monetization/withdrawals/" + id + "/decision",
                          {{"status", "rejected"}, {"reason", "bank details missing"}}, admin);
    ASSERT_EQ(rejected.status, 200) << rejected.text;
    EXPECT_EQ(rejected.body["decisionReason"], "bank details missing");
    // listed guards against the request being missing from the publisher's list, where the inner
    // checks would never run.
    bool listed = false;
    Reply list = get(cli, API + "/monetization/withdrawals?limit=50", publisher);
    for (const auto& w : list.body)
        if (w["id"] == id) {
            listed = true;
            EXPECT_EQ(w["note"], "March payout");
            EXPECT_EQ(w["decisionReason"], "bank details missing");
        }
    EXPECT_TRUE(listed);
    // A blank note is no note.
    Reply blank =
        post(cli, API + "/monetization/withdrawals",
             {{"amount", "1"}, {"currency", "USD"}, {"payeeRole", "merchant"}, {"note", "   "}}, publisher);
    ASSERT_EQ(blank.status, 201) << blank.text;
    // A whitespace-only note is stored as null, not as an empty string.
    EXPECT_TRUE(blank.body["note"].is_null());
}

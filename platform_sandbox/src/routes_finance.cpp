// Downline settlement rows, balances and withdrawals with their approval, decision and payment.
#include <map>

#include "http.h"
#include "money.h"
#include "seed.h"
#include "visibility.h"

namespace sandbox {
namespace {

// Serves the monetization finance routes: a 30-day downline settlement view built from report
// rows, a monthly net board, and the withdrawal life cycle on payee balances. Requesting a
// withdrawal moves its amount from the payee's available balance into pending and stores it as
// requested. After that it may get approval rows, a decision and a payment. Approval keeps the
// money pending, rejection or cancellation returns it to available through release_pending, and
// payment moves it into the withdrawn total. Each write step runs in one transaction that audits,
// writes notifications and reads the row back before committing, while withdrawal_state supplies
// the fields that these steps check.
const std::vector<std::string_view> DOWNLINE_READ = {
    "monetization:downline:read", "monetization:agent:read", "monetization:settlement:read",
    "platform:monetization:read", "platform:monetization:manage"};
// Scope list passed to both list routes below; it also holds the create scope used by the POST
// route.
const std::vector<std::string_view> WITHDRAWAL_READ = {
    "monetization:withdrawal:read", "monetization:withdrawal:create", "platform:monetization:read",
    "platform:monetization:approve", "platform:monetization:manage"};
// Only these two scopes guard the approval, decision and payment routes.
const std::vector<std::string_view> WITHDRAWAL_APPROVE = {"platform:monetization:approve",
                                                          "platform:monetization:manage"};

const Shape BALANCE_SHAPE{{}, {}, {"availableAmount", "pendingAmount", "withdrawnTotal"}};
const char* BALANCE_COLUMNS =
    "id, enterprise_id AS payeeEnterpriseId, payee_role AS payeeRole, currency, available_micros AS "
    "availableAmount,"
    " pending_micros AS pendingAmount, withdrawn_micros AS withdrawnTotal";
// Balance rows for the balances list; the stored micros columns are renamed to the same amount
// names that the shape's third list holds.
const Resource BALANCES{"payee_balances", BALANCE_COLUMNS, BALANCE_SHAPE};
const Shape WITHDRAWAL_SHAPE{{}, {}, {"amount"}};
// Columns of a withdrawal as sent to clients; payeeName comes from a correlated subquery on
// enterprises, so it is null when no enterprise row matches.
const char* WITHDRAWAL_COLUMNS =
    "id, amount_micros AS amount, currency, enterprise_id AS payeeEnterpriseId, payee_role AS payeeRole, "
    "status,"
    " requested_at AS requestedAt, approved_at AS approvedAt, paid_at AS paidAt, pay_channel AS payChannel,"
    " pay_ref AS payRef, note, decision_reason AS decisionReason,"
    " (SELECT name FROM enterprises WHERE enterprises.id = withdrawals.enterprise_id) AS payeeName";
const Resource WITHDRAWALS{"withdrawals", WITHDRAWAL_COLUMNS, WITHDRAWAL_SHAPE};

// Reads one withdrawal with the client columns; each write route calls this after its updates and
// before commit, so the response shows the transaction's own changes.
json withdrawal(Db& db, const std::string& id) {
    return row_by_id(db, WITHDRAWALS, id);
}

// What the approval, decision and payment steps read of a withdrawal; 404 when there is none.
json withdrawal_state(Db& db, const std::string& id) {
    // Holds only the fields that the state checks and release_pending need; the amount stays in
    // raw micros here, not renamed as in the WITHDRAWALS view.
    auto w = db.row(
        "SELECT status, enterprise_id, payee_role, currency, amount_micros FROM withdrawals WHERE id = ?",
        {id});
    if (!w) throw not_found("no such withdrawal");
    return *w;
}

// Moves a withdrawal's amount out of the payee's pending balance into `to`: the available balance when it
// is turned down, the withdrawn total when it is paid (a column name of this program's own).
void release_pending(Db& db, const json& w, const char* to) {
    // ?1 is bound once and used twice, so the amount taken from pending always equals the amount
    // added to the target column. The balance row is found by the withdrawal's enterprise, role
    // and currency, the same key the create route used. Example: pending 2000000 and available
    // 3000000, cancelled for 2000000, become 0 and 5000000.
    db.run(std::string("UPDATE payee_balances SET pending_micros = pending_micros - ?1, ") + to + " = " + to +
               " + ?1 WHERE enterprise_id = ?2 AND payee_role = ?3 AND currency = ?4",
           {w["amount_micros"].get<int64_t>(), w["enterprise_id"].get<std::string>(),
            w["payee_role"].get<std::string>(), w["currency"].get<std::string>()});
}

// Tells the payee's users what happened to their withdrawal.
void notify_payee(App& app, Db& db, const std::string& enterprise, const std::string& id,
                  const std::string& status) {
    // Each user of the payee enterprise gets one notification; severity is warning for rejected or
    // failed and info otherwise, and the type ends with the status, as in finance.withdrawal_paid.
    for (auto& u : db.rows("SELECT id FROM users WHERE enterprise_id = ?", {enterprise}))
        push_notification(app, db, u["id"].get<std::string>(),
                          {{"title", "Withdrawal " + status},
                           {"body", "Withdrawal " + id + " is now " + status + "."},
                           {"severity", status == "rejected" || status == "failed" ? "warning" : "info"},
                           {"type", "finance.withdrawal_" + status},
                           {"data", {{"link", "/withdrawal"}, {"withdrawalId", id}}}});
}

// Tells the platform's approvers that a payout waits for them.
void notify_approvers(App& app, Db& db, const std::string& id, const std::string& amount) {
    // Recipients are found by a substring match on the stored scopes text, not by reading it as a
    // list.
    for (auto& u : db.rows("SELECT id FROM users WHERE instr(scopes, 'platform:monetization:approve') > 0"))
        push_notification(app, db, u["id"].get<std::string>(),
                          {{"title", "Withdrawal awaiting approval"},
                           {"body", "Withdrawal " + id + " of " + amount + " waits for approval."},
                           {"severity", "warning"},
                           {"category", "finance"},
                           {"type", "finance.withdrawal_requested"},
                           {"data", {{"link", "/withdrawal"}, {"withdrawalId", id}}}});
}

}  // namespace

// The handlers capture app by reference, so it has to outlive the registered routes.
void register_finance_routes(Router& r) {
    App& app = r.app();
    const std::string M = "/monetization";

    // Settlement rows of the caller's downline: each merchant's net per ad source and, above it, the
    // agent's override. Gross and the platform's margin are the platform's to see.
    r.authed("GET", M + "/downline", [&app](const Req& req, Res& res, const AuthContext& ctx) {
        require_scope(ctx, DOWNLINE_READ);
        // The window ends today, or on the date parameter when one is given; a date that does not
        // parse is a 400.
        int64_t to = today_days();
        if (auto d = query_str(req, "date", 16); d && !parse_iso_date(*d, to))
            throw bad_request("date must be a date YYYY-MM-DD");
        // Thirty days inclusive: with to = day N, from is N - 29, and BETWEEN includes both ends.
        int64_t from = to - 29;
        Db& db = app.db();
        // Merchants are inner-joined to their parent enterprise, so a merchant without a parent
        // row yields no lines. Columns 4 to 7 are the gross, fee, margin and agent sums per
        // merchant and network. The parent id, kind and names are the same within a group.
        Stmt st(
            db.handle(),
            "SELECT r.merchant_id, e.parent_id, p.kind, r.network, SUM(r.gross_micros), SUM(r.fee_micros),"
            " SUM(r.margin_micros), SUM(r.agent_micros), e.name, p.name FROM report_rows r JOIN enterprises e"
            " ON e.id = "
            "r.merchant_id"
            " JOIN enterprises p ON p.id = e.parent_id WHERE " +
                visible_where(ctx, "r.merchant_id") +
                " AND r.date BETWEEN ?2 AND ?3 GROUP BY r.merchant_id, r.network ORDER BY r.merchant_id, "
                "r.network");
        // The enterprise id is bound first, as ?1, for the visibility clause, because the dates
        // take ?2 and ?3.
        st.bind({ctx.enterprise_id, civil_from_days(from), civil_from_days(to)});
        const bool platform = ctx.view == RoleView::Platform;
        const std::string report_date = civil_from_days(to);
        // The issued date is the day after the report date.
        const std::string issued = civil_from_days(to + 1);
        // Settlements older than a month are paid; recent ones are at different steps per merchant and
        // ad source (a fixed pick from the pair, so a row keeps its status from one load to the next).
        const bool settled_long_ago = to < today_days() - 30;
        // With today as day T, a report date of T - 31 counts as settled long ago and every row is
        // paid, while T - 30 still goes through the per-row pick.
        auto pay_status_of = [&](const std::string& merchant, const std::string& network) -> std::string {
            if (settled_long_ago) return "paid";
            static const char* steps[] = {"pending", "approved", "paid", "pending", "failed", "paid"};
            // Hashes merchant|network byte by byte (xor, then multiply with 32-bit wraparound) and
            // picks modulo 6. The list holds pending and paid twice each, so those two come up
            // about twice as often as approved or failed.
            uint32_t h = 2166136261u;
            for (unsigned char ch : merchant + "|" + network) h = (h ^ ch) * 16777619u;
            return steps[h % 6];
        };
        json rows = json::array();
        // n counts lines across the whole response, so the ids dl_1, dl_2 and so on name positions
        // in this answer and shift when the visible set changes.
        int n = 0;
        while (st.step()) {
            std::string merchant = st.text(0);
            std::string parent = st.text(1);
            // Column 2 is the parent's kind; only an agent parent gives an override line and the
            // three-part settlement path.
            bool agent_parent = st.text(2) == "agent";
            std::string network = st.text(3);
            const std::string merchant_name = st.text(8);
            const std::string parent_name = st.text(9);
            // Builds one line; net and fee_received both carry the line's own amount, which goes
            // to own_override_amount on the agent line and to amount_local on the merchant line.
            auto add = [&](const std::string& payee, const std::string& payee_name, const std::string& role,
                           int64_t amount, bool override_row) {
                json row = {{"id", "dl_" + std::to_string(++n)},
                            {"payee_enterprise_id", payee},
                            {"payee_name", payee_name},
                            {"source_name", merchant_name},
                            {"source_enterprise_id", merchant},
                            {"enterprise_id", merchant},
                            {"payee_role", role},
                            {"network", network},
                            {"currency", "USD"},
                            {"net", format_money(amount)},
                            {"fee_received", format_money(amount)},
                            {"report_date", report_date},
                            {"issued_date", issued},
                            {"pay_status", pay_status_of(merchant, network)},
                            {"settlement_path",
                             agent_parent ? "platform>" + parent + ">" + merchant : "platform>" + merchant}};
                if (override_row)
                    row["own_override_amount"] = format_money(amount);
                else
                    row["amount_local"] = format_money(amount);
                // Gross and margin come from the current statement row, so the merchant line and
                // the agent line of one group both show that group's totals.
                if (platform) {
                    row["gross_revenue"] = format_money(st.int64(4));
                    row["platform_margin"] = format_money(st.int64(6));
                }
                rows.push_back(row);
            };
            // A merchant sees its own lines only; agents and the platform also the override above them.
            add(merchant, merchant_name, "merchant", st.int64(5), false);
            if (agent_parent && ctx.view != RoleView::Merchant)
                add(parent, parent_name, "agent", st.int64(7), true);
        }
        // Five metrics for the platform and three for agents; a merchant's list is then replaced
        // by two.
        json metrics =
            platform ? json{"gross_revenue", "platform_margin", "amount_local", "own_override_amount", "net"}
                     : json{"amount_local", "own_override_amount", "net"};
        if (ctx.view == RoleView::Merchant) metrics = json{"amount_local", "net"};
        // The projection columns are the same for every view; only the metrics and the
        // platform-only row fields differ.
        send_json(res, {{"enterpriseId", ctx.enterprise_id},
                        {"projection",
                         {{"view", role_view_name(ctx.view)},
                          {"columns", json{"payee_enterprise_id", "payee_role", "network", "amount_local",
                                           "own_override_amount", "net"}}}},
                        {"rows", rows},
                        {"query",
                         {{"groupByList", {"payee_enterprise_id", "payee_role", "network"}},
                          {"metrics", metrics},
                          {"revenueBasis", "estimated"},
                          {"dateRange", {{"from", civil_from_days(from)}, {"to", report_date}}}}}});
    });

    // Net per payee and month over the report history.
    r.authed("GET", M + "/settlements/monthly-board", [&app](const Req&, Res& res, const AuthContext& ctx) {
        require_scope(ctx, DOWNLINE_READ);
        // Groups by the first seven characters of the date, the year and month, and counts the
        // distinct report days in each; net is the fee sum, the same figure the merchant downline
        // lines show.
        auto rows = app.db().rows(
            "SELECT substr(r.date, 1, 7) AS period, r.merchant_id AS payeeEnterpriseId,"
            " 'merchant' AS payeeRole, 'USD' AS currency, SUM(r.fee_micros) AS net,"
            " COUNT(DISTINCT r.date) AS days FROM report_rows r WHERE " +
                visible_where(ctx, "r.merchant_id") +
                " GROUP BY period, r.merchant_id ORDER BY period DESC, r.merchant_id",
            {ctx.enterprise_id}, Shape{{}, {}, {"net"}});
        // The month equal to today's year and month is open; every other month is issued.
        for (auto& row : rows)
            row["status"] = row["period"] == civil_from_days(today_days()).substr(0, 7) ? "open" : "issued";
        send_json(res, rows);
    });

    // Rows whose enterprise_id equals the first bound parameter sort ahead of the rest (true comes
    // first under DESC), then rows are ordered by id.
    r.list(M + "/withdrawals/balances", WITHDRAWAL_READ, BALANCES, "enterprise_id = ?1 DESC, id");

    r.list(M + "/withdrawals", WITHDRAWAL_READ, WITHDRAWALS, "requested_at DESC, id DESC");

    r.write(
        "POST", M + "/withdrawals", {"monetization:withdrawal:create"},
        {"amount", "currency", "payeeRole", "note"},
        [&app](const Req&, Res& res, const AuthContext& ctx, const BodyReader& b) {
            int64_t amount = *b.money("amount", true, false);
            std::string currency = *b.text("currency", true, 8);
            std::string role = *b.text("payeeRole", true, 16);
            auto note = b.str("note", false, 1000);
            if (role != "merchant" && role != "agent")
                throw bad_request("payeeRole must be merchant or agent");
            Db& db = app.db();
            Tx tx(db);
            // The balance lookup, the check and the move run in one transaction, which is
            // committed only after the withdrawal, the audit and the notifications are written.
            auto bal = db.row(
                "SELECT id, available_micros FROM payee_balances WHERE enterprise_id = ? AND payee_role = ?"
                " AND currency = ?",
                {ctx.enterprise_id, role, currency});
            // A missing balance row for this enterprise, role and currency is a 400. An amount
            // above available is a 409, while an amount equal to it is allowed and leaves
            // available at zero.
            if (!bal) throw bad_request("no " + currency.substr(0, 8) + " balance for this payee");
            if (amount > (*bal)["available_micros"].get<int64_t>())
                throw conflict("Amount exceeds available balance");
            // Available 5000000 and pending 0 with a request of 2000000 become 3000000 and
            // 2000000.
            db.run(
                "UPDATE payee_balances SET available_micros = available_micros - ?1, pending_micros = "
                "pending_micros + ?1"
                " WHERE id = ?2",
                {amount, (*bal)["id"].get<std::string>()});
            std::string id = new_id("wd");
            // A note that is missing or only whitespace is stored as NULL; otherwise its trimmed
            // text is stored.
            insert_row(db, "withdrawals",
                       {"id", "enterprise_id", "payee_role", "amount_micros", "currency", "status",
                        "requested_at", "note"},
                       {id, ctx.enterprise_id, role, amount, currency, "requested", now_iso(),
                        note && !trim(*note).empty() ? Arg(trim(*note)) : Arg(nullptr)});
            audit(db, ctx, "withdrawal.request", "mon_withdrawals", id);
            notify_approvers(app, db, id, format_money(amount) + " " + currency);
            json out = withdrawal(db, id);
            tx.commit();
            send_json(res, out, 201);
        });

    r.write("POST", M + "/withdrawals/" + ID + "/approval", WITHDRAWAL_APPROVE,
            {"submitterEmployeeId", "approverEmployeeId"},
            [&app](const Req& req, Res& res, const AuthContext& ctx, const BodyReader& b) {
                std::string submitter = *b.text("submitterEmployeeId", true, 64);
                std::string approver = *b.text("approverEmployeeId", true, 64);
                std::string id = req.matches[1];
                Db& db = app.db();
                Tx tx(db);
                // Only a requested withdrawal gets an approval row. The withdrawal's own status
                // stays unchanged, so each further call adds another pending row, and a later
                // approving decision marks every one of them approved.
                std::string status = withdrawal_state(db, id)["status"];
                if (status != "requested")
                    throw conflict("only a requested withdrawal can go to approval (it is " + status + ")");
                std::string approval = new_id("apv");
                insert_row(db, "withdrawal_approvals",
                           {"id", "withdrawal_id", "submitter", "approver", "status", "created_at"},
                           {approval, id, submitter, approver, "pending", now_iso()});
                audit(db, ctx, "withdrawal.approval_create", "mon_withdrawals", id);
                tx.commit();
                send_json(res,
                          {{"id", approval},
                           {"withdrawalId", id},
                           {"status", "pending"},
                           {"submitterEmployeeId", submitter},
                           {"approverEmployeeId", approver}},
                          201);
            });

    r.write("POST", M + "/withdrawals/" + ID + "/decision", WITHDRAWAL_APPROVE, {"status", "reason"},
            [&app](const Req& req, Res& res, const AuthContext& ctx, const BodyReader& b) {
                std::string next = *b.text("status", true, 16);
                auto reason = b.str("reason", false, 1000);
                const Arg reason_arg = reason && !trim(*reason).empty() ? Arg(trim(*reason)) : Arg(nullptr);
                if (next != "approved" && next != "rejected" && next != "cancelled")
                    throw bad_request("status must be approved, rejected or cancelled");
                std::string id = req.matches[1];
                Db& db = app.db();
                Tx tx(db);
                json w = withdrawal_state(db, id);
                std::string current = w["status"];
                // Allowed moves: requested to approved, rejected or cancelled, and approved to
                // cancelled only. Rejected, cancelled and paid end the route here, and an approved
                // withdrawal cannot be approved again.
                bool allowed = current == "requested" || (current == "approved" && next == "cancelled");
                if (!allowed) throw conflict("a withdrawal that is " + current + " cannot become " + next);
                // Approval keeps the amount in pending until payment; the reason is stored only on
                // rejection and cancellation.
                if (next == "approved") {
                    db.run("UPDATE withdrawals SET status = 'approved', approved_at = ? WHERE id = ?",
                           {now_iso(), id});
                    db.run("UPDATE withdrawal_approvals SET status = 'approved' WHERE withdrawal_id = ?",
                           {id});
                } else {
                    // The money goes back to the available balance.
                    db.run("UPDATE withdrawals SET status = ?, decision_reason = ? WHERE id = ?",
                           {next, reason_arg, id});
                    release_pending(db, w, "available_micros");
                }
                audit(db, ctx,
                      next == "approved"   ? "withdrawal.approve"
                      : next == "rejected" ? "withdrawal.reject"
                                           : "withdrawal.cancel",
                      "mon_withdrawals", id);
                // The payee's users are notified of the new status inside the transaction.
                notify_payee(app, db, w["enterprise_id"], id, next);
                json out = withdrawal(db, id);
                tx.commit();
                app.hub.publish();  // the payee's streams see the committed notification
                send_json(res, out);
            });

    r.write("POST", M + "/withdrawals/" + ID + "/pay", WITHDRAWAL_APPROVE, {"connectedAccountId"},
            [&app](const Req& req, Res& res, const AuthContext& ctx, const BodyReader& b) {
                std::string account = *b.text("connectedAccountId", true, 128);
                std::string id = req.matches[1];
                Db& db = app.db();
                Tx tx(db);
                json w = withdrawal_state(db, id);
                // Only an approved withdrawal is paid; a paid one answers 409, so payment runs at
                // most once.
                if (w["status"] != "approved")
                    throw conflict("only an approved withdrawal can be paid (it is " +
                                   w["status"].get<std::string>() + ")");
                // The reference joins up to 24 characters of the account id and the last four of
                // the withdrawal id: account acct1 and an id ending 9f2c give PAY-acct1-9f2c.
                db.run(
                    "UPDATE withdrawals SET status = 'paid', paid_at = ?, pay_channel = "
                    "'connected_account', pay_ref = ? WHERE id = ?",
                    {now_iso(), "PAY-" + account.substr(0, 24) + "-" + id.substr(id.size() - 4), id});
                // Available is not touched here, because it was lowered when the withdrawal was
                // requested.
                release_pending(db, w, "withdrawn_micros");
                audit(db, ctx, "withdrawal.pay", "mon_withdrawals", id);
                notify_payee(app, db, w["enterprise_id"], id, "paid");
                json out = withdrawal(db, id);
                tx.commit();
                app.hub.publish();  // the payee's streams see the committed notification
                send_json(res, out);
            });
}

}  // namespace sandbox

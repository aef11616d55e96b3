// The yield skill: placement proposals and an optimisation run over ad units.
#include <cmath>

#include "http.h"
#include "seed.h"
#include "visibility.h"

namespace sandbox {
namespace {

// Either scope grants both listing proposals and starting a run.
const std::vector<std::string_view> AI_SCOPES = {"platform:monetization:manage", "monetization:ai-skill:act"};
const char* PROPOSAL_COLUMNS =
    "id, title, status, ad_unit_id AS adUnitId, from_network AS fromNetwork, to_network AS toNetwork,"
    " expected_lift_pct AS expectedLiftPct, comment, created_at AS createdAt, decided_at AS decidedAt,"
    " updated_at AS updatedAt";
const Resource PROPOSALS{"placement_proposals", PROPOSAL_COLUMNS};

}  // namespace

void register_ai_routes(Router& r) {
    App& app = r.app();
    const std::string P = "/monetization/ai-skill/placement-proposals";

    // Lists only the caller's enterprise's proposals, newest first, with ties ordered by id so
    // pages stay stable.
    r.authed("GET", P, [&app](const Req& req, Res& res, const AuthContext& ctx) {
        require_scope(ctx, AI_SCOPES);
        int64_t limit = page_limit(req);
        send_json(
            res,
            app.db().rows(
                std::string("SELECT ") + PROPOSAL_COLUMNS +
                    " FROM placement_proposals WHERE enterprise_id = ? ORDER BY created_at DESC, id LIMIT ?",
                {ctx.enterprise_id, limit}));
    });

    // For each ad unit: when another ad source earned more per mille than the one mediation now puts
    // first, propose moving to it. A dry run records the proposals without opening approvals.
    r.write("POST", P + "/run", AI_SCOPES, {"ad_unit_ids", "from", "to", "approver_employee_id", "dry_run"},
            [&app](const Req&, Res& res, const AuthContext& ctx, const BodyReader& b) {
                // Only ad unit ids are accepted here; an empty list is refused below.
                auto units = *b.str_list("ad_unit_ids", true, 50, 64);
                if (units.empty()) throw bad_request("ad_unit_ids must name at least one ad unit");
                int64_t from = 0;
                int64_t to = 0;
                if (!parse_iso_date(*b.str("from", true, 10), from))
                    throw bad_request("from must be a date YYYY-MM-DD");
                if (!parse_iso_date(*b.str("to", true, 10), to))
                    throw bad_request("to must be a date YYYY-MM-DD");
                // The span is inclusive, so to - from = 365 (366 days) passes and 366 is refused.
                if (from > to || to - from >= 366)
                    throw bad_request("from..to must be a range of at most 366 days");
                auto approver = b.text("approver_employee_id", false, 64);
                bool dry = b.boolean("dry_run").value_or(false);
                if (!dry && !approver)
                    throw bad_request("approver_employee_id is required unless dry_run is true");
                Db& db = app.db();
                // tx.commit() is reached only after the loop has handled every unit, so an error
                // on any unit stops the run before the commit.
                Tx tx(db);
                json proposals = json::array();
                int64_t created = 0;
                for (const auto& unit : units) {
                    // Only the caller's own ad units (a platform operator's: every one); others do not
                    // exist here.
                    require_visible(db, "ad_units", unit, ctx, "ad unit");
                    auto current = db.row(
                        "SELECT u.network, m.enabled_networks FROM ad_units u LEFT JOIN mediation_rules m"
                        " ON m.ad_unit_id = u.id WHERE u.id = ?",
                        {unit}, Shape{{}, {"enabled_networks"}, {}});
                    if (!current) throw bad_request("unknown ad unit: " + unit.substr(0, 64));
                    // The mediation rule's first enabled network counts as current. Without a
                    // rule, or with an empty list, the LEFT JOIN leaves the unit's own network.
                    std::string first = (*current)["network"];
                    if ((*current)["enabled_networks"].is_array() && !(*current)["enabled_networks"].empty())
                        first = (*current)["enabled_networks"][0];
                    // The code takes element 0 as the top earner and reads each ecpm as a decimal
                    // string.
                    json ranking = rank_networks(db, unit, std::nullopt, from, to, RoleView::Platform);
                    if (ranking.empty()) continue;
                    std::string best = ranking[0]["network"];
                    if (best == first) continue;
                    double best_ecpm = std::stod(ranking[0]["ecpm"].get<std::string>());
                    double first_ecpm = 0;
                    for (const auto& row : ranking)
                        if (row["network"] == first) first_ecpm = std::stod(row["ecpm"].get<std::string>());
                    // Lift is the percentage gain, rounded to two decimals. With best 3.30 and
                    // first 3.00, 0.30 / 3.00 * 10000 = 1000, rounded and divided by 100, gives
                    // 10.0. When the current network earned nothing or is not ranked, the lift is
                    // 100.
                    double lift = first_ecpm > 0
                                      ? std::round((best_ecpm - first_ecpm) / first_ecpm * 10000.0) / 100.0
                                      : 100.0;
                    // Rounding can bring a small gain down to 0, and such a unit gets no proposal.
                    if (lift <= 0) continue;
                    std::string id = new_id("prop");
                    std::string now = now_iso();
                    insert_row(db, "placement_proposals",
                               {"id", "enterprise_id", "title", "status", "ad_unit_id", "from_network",
                                "to_network", "expected_lift_pct", "comment", "created_at", "updated_at"},
                               {id, ctx.enterprise_id, "Move " + unit + " to " + best,
                                dry ? "dry_run" : "pending_approval", unit, first, best, lift,
                                dry ? "Dry run: no approval opened" : "Awaiting approval by " + *approver,
                                now, now});
                    // A dry run still returns its proposals but reports created as 0.
                    if (!dry) ++created;
                    proposals.push_back(row_by_id(db, PROPOSALS, id));
                    // One audit entry is written for each proposal, whether or not it is a dry
                    // run.
                    audit(db, ctx, "mon.placement.optimize", "mon_ad_units", unit);
                }
                tx.commit();
                send_json(res, {{"status", dry ? "dry_run" : "submitted"},
                                {"created", created},
                                {"proposals", proposals}});
            });
}

}  // namespace sandbox

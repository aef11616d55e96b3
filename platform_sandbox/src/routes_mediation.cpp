// Mediation rules per ad unit and the ranking of ad sources by recent performance.
#include <algorithm>
#include <cmath>

#include "http.h"
#include "money.h"
#include "report_engine.h"
#include "seed.h"
#include "visibility.h"

namespace sandbox {
namespace {

const std::vector<std::string_view> MEDIATION_READ = {
    "monetization:placement:read", "platform:monetization:read", "platform:monetization:manage"};
const std::vector<std::string_view> MEDIATION_WRITE = {"monetization:placement:manage",
                                                       "platform:monetization:manage"};

const Shape RULE_SHAPE{{}, {"enabledNetworks"}, {}};

// When no rule has been saved yet, a visible unit returns JSON null rather than an error.
json rule_of(Db& db, const std::string& unit) {
    auto rule = db.row(
        "SELECT ad_unit_id AS adUnitId, enabled_networks AS enabledNetworks, floor_ecpm AS floorEcpm,"
        " updated_at AS updatedAt FROM mediation_rules WHERE ad_unit_id = ?",
        {unit}, RULE_SHAPE);
    return rule ? *rule : json(nullptr);
}

// The value is formatted with a fixed number of decimals, so fixed(1.5, 2) gives "1.50".
std::string fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

}  // namespace

// Ad sources of one ad unit ranked by eCPM x fill rate over a date range (also used by the yield skill).
json rank_networks(Db& db, const std::string& unit, const std::optional<std::string>& country, int64_t from,
                   int64_t to, RoleView view) {
    // The query returns one row per network with totals over the range. BETWEEN includes both end
    // dates. A null country matches every country, which is why it is bound twice.
    Stmt st(db.handle(),
            "SELECT network, SUM(requests), SUM(fills), SUM(impressions), SUM(gross_micros), SUM(fee_micros)"
            " FROM report_rows WHERE ad_unit_id = ? AND (? IS NULL OR country = ?) AND date BETWEEN ? AND ?"
            " GROUP BY network");
    st.bind({unit, country, country, civil_from_days(from), civil_from_days(to)});
    struct Rank {
        std::string network;
        double ecpm, fill, score;
    };
    std::vector<Rank> ranks;
    while (st.step()) {
        double impressions = static_cast<double>(st.int64(3));
        // The platform view ranks on the summed gross_micros, every other view on the summed
        // fee_micros. Either is converted from micros to whole units.
        double revenue = static_cast<double>(view == RoleView::Platform ? st.int64(4) : st.int64(5)) / MICROS;
        // eCPM is revenue per thousand impressions: 3.0 over 1500 impressions gives 2.0. With zero
        // impressions it is 0.
        double ecpm = impressions > 0 ? revenue / impressions * 1000.0 : 0.0;
        // The fill rate is a percentage of requests: 80 fills out of 200 requests gives 40.0. With
        // zero requests it is 0.
        double fill = st.int64(1) > 0
                          ? static_cast<double>(st.int64(2)) / static_cast<double>(st.int64(1)) * 100.0
                          : 0.0;
        // The score is eCPM times the fill fraction, rounded to 4 decimals: 2.0 × 40/100 gives
        // 0.8. Rounding before the sort makes nearly equal scores tie exactly.
        ranks.push_back({st.text(0), ecpm, fill, std::round(ecpm * fill / 100.0 * 10000.0) / 10000.0});
    }
    // Higher scores come first, and ties are broken by network name ascending, so the order never
    // depends on row order.
    std::sort(ranks.begin(), ranks.end(), [](const Rank& a, const Rank& b) {
        return a.score != b.score ? a.score > b.score : a.network < b.network;
    });
    json out = json::array();
    // ecpm and fillRate go out as fixed-decimal strings (6 and 2 places), while score stays a
    // number.
    for (const auto& r : ranks)
        out.push_back({{"network", r.network},
                       {"ecpm", fixed(r.ecpm, 6)},
                       {"fillRate", fixed(r.fill, 2)},
                       {"score", r.score}});
    return out;
}

void register_mediation_routes(Router& r) {
    App& app = r.app();
    const std::string M = "/monetization";

    r.authed("GET", M + "/mediation/rules", [&app](const Req& req, Res& res, const AuthContext& ctx) {
        require_scope(ctx, MEDIATION_READ);
        auto unit = query_str(req, "ad_unit_id", 64);
        if (!unit || unit->empty()) throw bad_request("ad_unit_id is required");
        Db& db = app.db();
        require_visible(db, "ad_units", *unit, ctx, "ad unit");
        send_json(res, rule_of(db, *unit));
    });

    r.write("POST", M + "/mediation/rules", MEDIATION_WRITE, {"adUnitId", "enabledNetworks", "floorEcpm"},
            [&app](const Req&, Res& res, const AuthContext& ctx, const BodyReader& b) {
                std::string unit = *b.text("adUnitId", true, 64);
                // Empty names are dropped and repeats are kept once, in first-seen order. A list
                // holding only empty strings ends in the 400 below.
                auto networks = *b.str_list("enabledNetworks", true, 20, 64);
                std::vector<std::string> unique;
                for (const auto& n : networks)
                    if (!n.empty() && std::find(unique.begin(), unique.end(), n) == unique.end())
                        unique.push_back(n);
                if (unique.empty()) throw bad_request("At least one network is required");
                // The floor is optional. It is stored as formatted money text, or NULL when
                // absent.
                auto floor = b.money("floorEcpm");
                Db& db = app.db();
                std::string ent = require_visible(db, "ad_units", unit, ctx, "ad unit");
                // Every network must exist in the networks table; the first unknown one aborts the
                // save before any write.
                for (const auto& n : unique)
                    if (!db.scalar_int("SELECT 1 FROM networks WHERE network = ?", {n}))
                        throw bad_request("unknown network: " + n.substr(0, 64));
                // The upsert keeps one rule per ad unit. On conflict only networks, floor and time
                // change, so enterprise_id keeps the value from the first save.
                db.run(
                    "INSERT INTO mediation_rules (ad_unit_id, enterprise_id, enabled_networks, floor_ecpm, "
                    "updated_at) VALUES (?,?,?,?,?)"
                    " ON CONFLICT(ad_unit_id) DO UPDATE SET enabled_networks = excluded.enabled_networks,"
                    " floor_ecpm = excluded.floor_ecpm, updated_at = excluded.updated_at",
                    {unit, ent, json(unique).dump(), floor ? Arg(format_money(*floor)) : Arg(nullptr),
                     now_iso()});
                audit(db, ctx, "mediation_rule.save", "mon_ad_units", unit);
                send_json(res, rule_of(db, unit));
            });

    r.authed("GET", M + "/mediation/ranking", [&app](const Req& req, Res& res, const AuthContext& ctx) {
        require_scope(ctx, MEDIATION_READ);
        auto unit = query_str(req, "ad_unit_id", 64);
        if (!unit || unit->empty()) throw bad_request("ad_unit_id is required");
        // An empty country is treated as absent, so the ranking spans all countries.
        auto country = query_str(req, "country", 2);
        if (country && country->empty()) country.reset();
        int64_t from = 0;
        int64_t to = 0;
        // A missing date becomes an empty string, which fails to parse, so both from and to are
        // required.
        if (!parse_iso_date(query_str(req, "from", 10).value_or(""), from))
            throw bad_request("from must be a date YYYY-MM-DD");
        if (!parse_iso_date(query_str(req, "to", 10).value_or(""), to))
            throw bad_request("to must be a date YYYY-MM-DD");
        // The span is to minus from, so from == to, a single day, is allowed.
        if (from > to || to - from >= MAX_REPORT_SPAN_DAYS)
            throw bad_request("from..to must be a range of at most 366 days");
        Db& db = app.db();
        require_visible(db, "ad_units", *unit, ctx, "ad unit");
        send_json(res, rank_networks(db, *unit, country, from, to, ctx.view));
    });
}

}  // namespace sandbox

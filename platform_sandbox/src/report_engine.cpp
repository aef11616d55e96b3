#include "report_engine.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "body.h"
#include "errors.h"
#include "money.h"
#include "seed.h"

namespace sandbox {
namespace {

// Dimension keys -> SQL expressions. Only these fixed fragments ever reach the query text.
const std::map<std::string, std::string>& dimension_sql() {
    static const std::map<std::string, std::string> m = {{"date", "r.date"},
                                                         {"network", "r.network"},
                                                         {"ad_unit", "u.name"},
                                                         {"ad_unit_id", "r.ad_unit_id"},
                                                         {"country", "r.country"},
                                                         {"site", "r.site"},
                                                         {"downstream_merchant", "e.slug"}};
    return m;
}

bool is_money_metric(const std::string& m) {
    return m == "gross_revenue" || m == "fee_received" || m == "fee_received_real" ||
           m == "platform_margin" || m == "cpm" || m == "spend" || m == "agent_override";
}

double round_to(double v, int digits) {
    double f = std::pow(10.0, digits);
    return std::round(v * f) / f;
}

int64_t scaled(int64_t micros, int64_t num, int64_t den) {
    if (den == 0) return micros;
    return static_cast<int64_t>(
        std::llround(static_cast<double>(micros) * static_cast<double>(num) / static_cast<double>(den)));
}

std::vector<std::string> read_keys(const nlohmann::json& v, const char* name, size_t max_items) {
    if (!v.is_array()) throw bad_request(std::string(name) + " must be a list of strings");
    if (v.size() > max_items) throw bad_request(std::string(name) + " has too many items");
    std::vector<std::string> out;
    for (const auto& item : v) {
        if (!item.is_string()) throw bad_request(std::string(name) + " must be a list of strings");
        std::string k = item.get<std::string>();
        if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
    }
    return out;
}

}  // namespace

std::string scope_condition(const RowScope& scope, const char* col) {
    switch (scope.view) {
        case RoleView::Platform:
            return "?1 = ?1";  // keeps ?1 bindable in every query
        case RoleView::Agent:
            return std::string(col) + " IN (SELECT id FROM enterprises WHERE parent_id = ?1 OR id = ?1)";
        default:
            return std::string(col) + " = ?1";
    }
}

ReportQuery parse_report_query(const nlohmann::json& body, RoleView view, int64_t today) {
    BodyReader b(body, {"groupByList", "metrics", "dateRange", "dateCompare", "revenueBasis", "limit"});
    ReportQuery q;
    if (b.has("groupByList")) {
        for (const auto& d : read_keys(b.raw("groupByList"), "groupByList", 8)) {
            if (!dimension_sql().count(d)) throw bad_request("unknown dimension: " + d.substr(0, 64));
            if (view_may_group_by(view, d)) q.group_by.push_back(d);
        }
    } else {
        q.group_by = {"date", "network"};
    }
    std::vector<std::string> metrics = b.has("metrics") ? read_keys(b.raw("metrics"), "metrics", 16)
                                                        : std::vector<std::string>{"fee_received"};
    for (const auto& m : metrics) {
        if (std::find(report_metrics().begin(), report_metrics().end(), m) == report_metrics().end())
            throw bad_request("unknown metric: " + m.substr(0, 64));
        if (view_may_see_metric(view, m)) q.metrics.push_back(m);
    }
    q.to = today;
    q.from = today - 29;
    if (b.has("dateRange")) {
        BodyReader r(b.raw("dateRange"), {"from", "to"});
        auto from = r.str("from", true, 10);
        auto to = r.str("to", true, 10);
        if (!parse_iso_date(*from, q.from)) throw bad_request("dateRange.from must be a date YYYY-MM-DD");
        if (!parse_iso_date(*to, q.to)) throw bad_request("dateRange.to must be a date YYYY-MM-DD");
        if (q.from > q.to) throw bad_request("dateRange.from must not be after dateRange.to");
        if (q.to - q.from + 1 > MAX_REPORT_SPAN_DAYS) throw bad_request("dateRange spans more than 366 days");
    }
    if (auto c = b.str("dateCompare", false, 32)) {
        if (*c != "prev_period") throw bad_request("dateCompare must be \"prev_period\"");
        q.compare = true;
    }
    if (auto basis = b.str("revenueBasis", false, 32)) {
        if (*basis != "estimated" && *basis != "settled")
            throw bad_request("revenueBasis must be \"estimated\" or \"settled\"");
        q.settled = *basis == "settled";
    }
    if (auto l = b.integer("limit", 1, MAX_REPORT_LIMIT)) q.limit = *l;
    return q;
}

double metric_number(const std::string& m, const ReportSums& s, bool settled, RoleView view) {
    // Settled figures scale the estimate by what the ad sources finally paid.
    int64_t gross = settled ? scaled(s.gross, s.fee_real, s.fee) : s.gross;
    int64_t margin = settled ? scaled(s.margin, s.fee_real, s.fee) : s.margin;
    int64_t fee = settled ? s.fee_real : s.fee;
    auto pct = [](double a, double b) { return b == 0 ? 0.0 : round_to(a / b * 100.0, 2); };
    const double micros = static_cast<double>(MICROS);
    if (m == "gross_revenue") return static_cast<double>(gross) / micros;
    if (m == "fee_received") return static_cast<double>(fee) / micros;
    if (m == "fee_received_real") return static_cast<double>(s.fee_real) / micros;
    if (m == "platform_margin") return static_cast<double>(margin) / micros;
    if (m == "spend") return static_cast<double>(s.spend) / micros;
    if (m == "agent_override")
        return static_cast<double>(settled ? scaled(s.agent, s.fee_real, s.fee) : s.agent) / micros;
    if (m == "cpm") {
        // Platform: gross per mille; advertisers: what they paid per mille; the others: their net.
        int64_t revenue = view == RoleView::Platform ? gross : view == RoleView::Advertiser ? s.spend : fee;
        if (s.impressions == 0) return 0.0;
        return static_cast<double>(revenue) / micros / static_cast<double>(s.impressions) * 1000.0;
    }
    if (m == "rate_fill") return pct(static_cast<double>(s.fills), static_cast<double>(s.requests));
    if (m == "rate_real") return pct(static_cast<double>(s.fee_real), static_cast<double>(s.fee));
    if (m == "fee_rate") return pct(static_cast<double>(fee), static_cast<double>(gross));
    if (m == "quantity_request") return static_cast<double>(s.requests);
    if (m == "quantity_fill") return static_cast<double>(s.fills);
    if (m == "quantity_show") return static_cast<double>(s.impressions);
    if (m == "quantity_click") return static_cast<double>(s.clicks);
    return 0.0;
}

nlohmann::json metric_value(const std::string& m, const ReportSums& s, bool settled, RoleView view) {
    double v = metric_number(m, s, settled, view);
    if (is_money_metric(m))
        return format_money(static_cast<int64_t>(std::llround(v * static_cast<double>(MICROS))));
    if (m.rfind("quantity_", 0) == 0) return static_cast<int64_t>(v);
    return v;
}

namespace {

// The table the sums are read from; its columns are those of report_rows for every key it holds.
const char* source_table(const ReportQuery& q, const RowScope& scope, ReportPath path) {
    if (scope.view == RoleView::Advertiser) return "delivery_rows";
    if (path == ReportPath::RawRows) return "report_rows";
    bool by_merchant = false;
    for (const auto& d : q.group_by) {
        if (d == "downstream_merchant")
            by_merchant = true;
        else if (d != "date" && d != "network")
            return "report_rows";
    }
    // Only the platform sees every merchant, so only it can skip the merchant key.
    return scope.view == RoleView::Platform && !by_merchant ? "report_daily_network" : "report_daily";
}

}  // namespace

nlohmann::json run_report(Db& db, const ReportQuery& q, const RowScope& scope, ReportPath path) {
    std::string select;
    std::string group;
    for (size_t i = 0; i < q.group_by.size(); ++i) {
        const std::string& expr = dimension_sql().at(q.group_by[i]);
        select += expr + ", ";
        group += (i ? ", " : "") + expr;
    }
    // Names of ad units and merchants are joined in only when a grouping shows them.
    auto grouped_by = [&](const char* d) {
        return std::find(q.group_by.begin(), q.group_by.end(), d) != q.group_by.end();
    };
    const std::string joins =
        std::string(grouped_by("ad_unit") ? " JOIN ad_units u ON u.id = r.ad_unit_id" : "") +
        (grouped_by("downstream_merchant") ? " JOIN enterprises e ON e.id = r.merchant_id" : "");
    // Advertisers see the delivery of their own campaigns; everyone else the publishers' report rows.
    const bool advertiser = scope.view == RoleView::Advertiser;
    const std::string table = source_table(q, scope, path);
    // Grouped by exactly the per-day-and-source key, each stored row is already one group: read it as it is.
    const bool stored_groups = table == "report_daily_network" && q.group_by.size() == 2;
    const std::string sum_columns =
        advertiser ? "0, 0, SUM(r.impressions), SUM(r.clicks), 0, 0, 0, 0, SUM(r.spend_micros), 0 FROM " +
                         table + " r"
        : stored_groups
            ? "r.requests, r.fills, r.impressions, r.clicks, r.gross_micros, r.fee_micros, r.fee_real_micros,"
              " r.margin_micros, 0, r.agent_micros FROM " +
                  table + " r"
            : "SUM(r.requests), SUM(r.fills), SUM(r.impressions), SUM(r.clicks), SUM(r.gross_micros),"
              " SUM(r.fee_micros), SUM(r.fee_real_micros), SUM(r.margin_micros), 0, SUM(r.agent_micros) "
              "FROM " +
                  table + " r";
    const std::string sql =
        "SELECT " + select + sum_columns + joins + " WHERE " +
        (advertiser ? std::string("r.advertiser_id = ?1") : scope_condition(scope, "r.merchant_id")) +
        " AND r.date BETWEEN ?2 AND ?3" + (group.empty() || stored_groups ? "" : " GROUP BY " + group);
    const size_t ndims = q.group_by.size();
    const size_t date_pos =
        static_cast<size_t>(std::find(q.group_by.begin(), q.group_by.end(), "date") - q.group_by.begin());
    const bool by_date = date_pos < ndims;
    // Grouped by date, the rows kept are the first `limit` in day order, so the database can order and cut
    // them (the same order as the sort below: the day descending, then the other keys as text); the
    // previous period then needs only the days those rows move back to.
    const bool narrow = by_date && path == ReportPath::Fastest;
    std::string ordered_sql;
    if (narrow) {
        ordered_sql = sql + " ORDER BY " + dimension_sql().at("date") + " DESC";
        for (const auto& d : q.group_by)
            if (d != "date") ordered_sql += ", " + dimension_sql().at(d);
        ordered_sql += " LIMIT ?4";
    }
    auto fetch = [&](int64_t from, int64_t to, bool cut) {
        std::vector<std::pair<std::vector<std::string>, ReportSums>> out;
        Lease st = db.prepared(cut ? ordered_sql : sql);
        if (cut)
            st->bind({scope.enterprise_id, civil_from_days(from), civil_from_days(to), q.limit});
        else
            st->bind({scope.enterprise_id, civil_from_days(from), civil_from_days(to)});
        while (st->step()) {
            std::vector<std::string> key;
            for (size_t i = 0; i < ndims; ++i) key.push_back(st->text(static_cast<int>(i)));
            int c = static_cast<int>(ndims);
            if (st->is_null(c + 2)) continue;  // an ungrouped query over no rows at all
            ReportSums s{st->int64(c),     st->int64(c + 1), st->int64(c + 2), st->int64(c + 3),
                         st->int64(c + 4), st->int64(c + 5), st->int64(c + 6), st->int64(c + 7),
                         st->int64(c + 8), st->int64(c + 9)};
            out.emplace_back(std::move(key), s);
        }
        return out;
    };
    auto current = fetch(q.from, q.to, narrow);
    // How many rows the grouping gives before the limit cuts them.
    int64_t total_rows = static_cast<int64_t>(current.size());
    if (narrow) {
        Lease count = db.prepared("SELECT COUNT(*) FROM (" + sql + ")");
        count->bind({scope.enterprise_id, civil_from_days(q.from), civil_from_days(q.to)});
        total_rows = count->step() ? count->int64(0) : 0;
    }
    const int64_t span = q.to - q.from + 1;
    // The previous period's rows, keyed like the current ones (its days moved forward by the span).
    std::map<std::vector<std::string>, ReportSums> previous;
    if (q.compare) {
        int64_t prev_from = q.from - span, prev_to = q.from - 1;
        if (narrow && !current.empty()) {
            // Rows come newest first: the last holds the earliest day kept, the first the latest.
            int64_t earliest = q.from, latest = q.to;
            if (parse_iso_date(current.back().first[date_pos], earliest) &&
                parse_iso_date(current.front().first[date_pos], latest)) {
                prev_from = earliest - span;
                prev_to = latest - span;
            }
        }
        for (auto& [key, sums] : fetch(prev_from, prev_to, false)) {
            auto k = key;
            int64_t d = 0;
            if (by_date && parse_iso_date(k[date_pos], d)) k[date_pos] = civil_from_days(d + span);
            previous[k] = sums;
        }
    }
    // Grouped by date, the most recent days first (a limited query keeps the latest days), and within a
    // day the other keys in order; otherwise the strongest rows first.
    const std::string sort_metric = q.metrics.empty() ? "fee_received" : q.metrics.front();
    std::stable_sort(current.begin(), current.end(), [&](const auto& a, const auto& b) {
        if (by_date) {
            if (a.first[date_pos] != b.first[date_pos]) return a.first[date_pos] > b.first[date_pos];
            return a.first < b.first;
        }
        double x = metric_number(sort_metric, a.second, q.settled, scope.view);
        double y = metric_number(sort_metric, b.second, q.settled, scope.view);
        if (x != y) return x > y;
        return a.first < b.first;  // equal figures in key order, whatever order the source gave
    });
    if (static_cast<int64_t>(current.size()) > q.limit) current.resize(static_cast<size_t>(q.limit));

    // Rows grouped above the ad unit (and not by day) name their leading ad unit by net revenue, so
    // that a page working per ad unit (the yield skill's dry run) has one to start from.
    std::map<std::vector<std::string>, std::string> leading_unit;
    if (ndims > 0 && !by_date && !advertiser && !grouped_by("ad_unit_id") && !grouped_by("ad_unit")) {
        Lease st = db.prepared(
            "SELECT " + select + "r.ad_unit_id, SUM(r.fee_micros) AS fee FROM report_rows r" + joins +
            " WHERE " + scope_condition(scope, "r.merchant_id") + " AND r.date BETWEEN ?2 AND ?3 GROUP BY " +
            group + ", r.ad_unit_id ORDER BY fee DESC");
        st->bind({scope.enterprise_id, civil_from_days(q.from), civil_from_days(q.to)});
        while (st->step()) {
            std::vector<std::string> key;
            for (size_t i = 0; i < ndims; ++i) key.push_back(st->text(static_cast<int>(i)));
            leading_unit.emplace(std::move(key),
                                 st->text(static_cast<int>(ndims)));  // the first is the largest
        }
    }

    nlohmann::json rows = nlohmann::json::array();
    for (const auto& [key, sums] : current) {
        nlohmann::json row = nlohmann::json::object();
        for (size_t i = 0; i < ndims; ++i) row[q.group_by[i]] = key[i];
        if (auto lead = leading_unit.find(key); lead != leading_unit.end()) row["ad_unit_id"] = lead->second;
        auto prev = previous.find(key);
        const ReportSums none{};
        const ReportSums& p = prev == previous.end() ? none : prev->second;
        for (const auto& m : q.metrics) {
            row[m] = metric_value(m, sums, q.settled, scope.view);
            if (!q.compare) continue;
            row[m + "_prev"] = metric_value(m, p, q.settled, scope.view);
            double before = metric_number(m, p, q.settled, scope.view);
            double now = metric_number(m, sums, q.settled, scope.view);
            row[m + "_delta_rate"] = before == 0
                                         ? nlohmann::json(nullptr)
                                         : nlohmann::json(round_to((now - before) / before * 100.0, 2));
        }
        rows.push_back(std::move(row));
    }
    // Every metric over the whole period: the ungrouped query's one row (no rows at all sum to zero).
    nlohmann::json totals = nlohmann::json::object();
    if (ndims == 0) {
        const ReportSums none{};
        const ReportSums& all = current.empty() ? none : current.front().second;
        for (const auto& m : q.metrics) totals[m] = metric_value(m, all, q.settled, scope.view);
    } else {
        ReportQuery whole = q;
        whole.group_by.clear();
        whole.compare = false;
        whole.limit = 1;
        totals = run_report(db, whole, scope, path)["totals"];
    }
    nlohmann::json query = {{"groupByList", q.group_by},
                            {"metrics", q.metrics},
                            {"revenueBasis", q.settled ? "settled" : "estimated"},
                            {"dateRange", {{"from", civil_from_days(q.from)}, {"to", civil_from_days(q.to)}}},
                            {"limit", q.limit}};
    if (q.compare) query["dateCompare"] = "prev_period";
    return {
        {"enterpriseId", scope.enterprise_id},
        {"projection", {{"view", role_view_name(scope.view)}, {"columns", projected_columns(scope.view)}}},
        {"rows", rows},
        {"totals", totals},
        {"totalRows", total_rows},
        {"query", query}};
}

}  // namespace sandbox

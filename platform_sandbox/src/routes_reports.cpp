// Revenue reports, saved report views and export field sets, and the auxiliary report reads.
#include "http.h"
#include "report_engine.h"
#include "seed.h"

namespace sandbox {
namespace {

// Scopes for the read-only auxiliary reports (funnel, SDK versions, drilldown, revenue). Unlike
// QUERY_SCOPES, they exclude campaign readers.
const std::vector<std::string_view> REPORT_SCOPES = {
    "monetization:revenue:read", "platform:monetization:read", "platform:monetization:manage"};
// The home page of advertisers asks for a report too; their projection holds no publisher figures.
const std::vector<std::string_view> QUERY_SCOPES = {"monetization:revenue:read", "platform:monetization:read",
                                                    "platform:monetization:manage",
                                                    "monetization:campaign:read"};

// Columns and filters are stored as JSON text and are named in the second group of their shapes.
const Shape COLUMN_SHAPE{{}, {"columns"}, {}};
const Shape REPORT_TEMPLATE_SHAPE{{}, {"filters"}, {}};
const Resource COLUMN_TEMPLATES{"column_templates",
                                "id, page_code AS pageCode, columns, updated_at AS updatedAt", COLUMN_SHAPE};
const Resource REPORT_TEMPLATES{"report_templates",
                                "id, name, page_code AS pageCode, filters, updated_at AS updatedAt",
                                REPORT_TEMPLATE_SHAPE};

// Templates belong to one user; only the platform may read another user's.
std::string template_owner(const Req& req, const AuthContext& ctx) {
    // An absent, empty or own user_id yields the caller. Only the Platform view may name someone
    // else; any other view gets a 403.
    auto user = query_str(req, "user_id", 128);
    if (!user || user->empty() || *user == ctx.user_id) return ctx.user_id;
    if (ctx.view != RoleView::Platform) throw ApiError(403, "templates of another user are not visible");
    return *user;
}

// Both kinds of saved template are listed and deleted alike: a user's own, newest first, of one page when
// the client names it. `what` names the kind in refusals.
void register_template_list_and_delete(Router& r, const std::string& path, const Resource& kind,
                                       const std::string& what) {
    App& app = r.app();
    // kind is captured by reference because it names a namespace-level constant that outlives the
    // routes. what is copied because callers pass a temporary string.
    r.authed("GET", path, [&app, &kind](const Req& req, Res& res, const AuthContext& ctx) {
        std::string owner = template_owner(req, ctx);
        auto page = query_str(req, "page_code", 64);
        // ?2 appears twice, so an absent page_code (bound as null) matches every page, while a
        // given one filters to that page.
        send_json(res, app.db().rows(std::string("SELECT ") + kind.columns + " FROM " + kind.table +
                                         " WHERE user_id = ? AND (?2 IS NULL OR page_code = ?2)"
                                         " ORDER BY updated_at DESC, id",
                                     {owner, page}, kind.shape));
    });
    r.authed("DELETE", path + "/" + ID,
             [&app, &kind, what](const Req& req, Res& res, const AuthContext& ctx) {
                 // Deletion keys on ctx.user_id, not template_owner, so even the Platform view
                 // deletes only its own templates. Another user's id answers 404.
                 if (app.db().run(std::string("DELETE FROM ") + kind.table + " WHERE id = ? AND user_id = ?",
                                  {std::string(req.matches[1]), ctx.user_id}) == 0)
                     throw not_found("no such " + what);
                 no_content(res);
             });
}

// A template of the caller's own with the `fields` given (a null leaves one as it is) changed; another
// user's template does not exist here. Column names are this program's own texts.
json update_own_template(Db& db, const Resource& kind, const std::string& what, const std::string& id,
                         const std::string& user, const std::vector<std::pair<const char*, Arg>>& fields) {
    // Builds one "col = COALESCE(?, col), " per field. For example, page_code and columns give
    // "SET page_code = COALESCE(?, page_code), columns = COALESCE(?, columns), updated_at = ?",
    // and a null value keeps that column.
    std::string sets;
    Args args;
    for (const auto& [column, value] : fields) {
        sets += std::string(column) + " = COALESCE(?, " + column + "), ";
        args.push_back(value);
    }
    // These three values fill the updated_at, id and user_id placeholders that end the statement,
    // in that order.
    args.insert(args.end(), {now_iso(), id, user});
    // No matching row, whether the id is unknown or belongs to another user, becomes 404.
    // updated_at changes even when every field is null.
    if (db.run(std::string("UPDATE ") + kind.table + " SET " + sets +
                   "updated_at = ? WHERE id = ? AND user_id = ?",
               args) == 0)
        throw not_found("no such " + what);
    return row_by_id(db, kind, id);
}

// A JSON value as stored: its text, or null for none.
Arg json_arg(const json& value) {
    // A null JSON value stays null so that COALESCE in update_own_template keeps the stored text.
    return value.is_null() ? Arg(nullptr) : Arg(value.dump());
}

// Returns null when columns is absent and not required, which PATCH passes through json_arg to
// keep the stored list.
json column_list(const BodyReader& b, bool required) {
    if (!b.has("columns")) {
        if (required) throw bad_request("columns is required");
        return nullptr;
    }
    const json& cols = b.raw("columns");
    if (!cols.is_array() || cols.empty() || cols.size() > 64)
        throw bad_request("columns must be a list of 1 to 64 items");
    json out = json::array();
    // order counts positions from 1 and is used for string items and for objects without an order.
    // For example, ["a", {"key":"b"}, {"key":"c","order":7}] gives orders 1, 2 and 7. Duplicate
    // keys are kept.
    int64_t order = 0;
    for (const auto& c : cols) {
        ++order;
        if (c.is_string()) {
            // String items are trimmed, and a blank one is refused. Object keys are taken through
            // text() with a limit of 64, and an object's order must lie in 1 to 1000.
            if (trim(c.get<std::string>()).empty()) throw bad_request("At least one column is required");
            out.push_back({{"key", trim(c.get<std::string>())}, {"order", order}});
            continue;
        }
        BodyReader item(c, {"key", "order"});
        std::string key = *item.text("key", true, 64);
        out.push_back({{"key", key}, {"order", item.integer("order", 1, 1000).value_or(order)}});
    }
    return out;
}

json template_filters(const BodyReader& b, bool required) {
    if (!b.has("filters")) {
        if (required) throw bad_request("filters is required");
        return nullptr;
    }
    // Accepts both groupByList and group_by_list. When both are present, groupByList is read and
    // the other is ignored.
    BodyReader f(b.raw("filters"), {"groupByList", "group_by_list", "metrics", "revenueBasis"});
    const char* groups_key = f.has("groupByList") ? "groupByList" : "group_by_list";
    auto groups = f.str_list(groups_key, false, 8, 64).value_or(std::vector<std::string>{});
    auto metrics = f.str_list("metrics", false, 16, 64).value_or(std::vector<std::string>{});
    // Empty names are dropped before the emptiness checks, so a list of only "" counts as no
    // groups or no metrics.
    groups.erase(std::remove(groups.begin(), groups.end(), ""), groups.end());
    metrics.erase(std::remove(metrics.begin(), metrics.end(), ""), metrics.end());
    if (groups.empty()) throw bad_request("At least one group dimension is required");
    if (metrics.empty()) throw bad_request("At least one metric is required");
    std::string basis = f.text("revenueBasis", false, 16).value_or("estimated");
    if (basis != "estimated" && basis != "settled")
        throw bad_request("revenueBasis must be \"estimated\" or \"settled\"");
    // The stored filters always use the groupByList spelling, and revenueBasis defaults to
    // estimated.
    return {{"groupByList", groups}, {"metrics", metrics}, {"revenueBasis", basis}};
}

// The caller's view and enterprise, which run_report uses to limit the rows it reads.
RowScope scope_of(const AuthContext& ctx) {
    return {ctx.view, ctx.enterprise_id};
}

}  // namespace

void register_report_routes(Router& r) {
    App& app = r.app();
    const std::string M = "/monetization";

    r.authed("POST", M + "/reports/query", [&app](const Req& req, Res& res, const AuthContext& ctx) {
        require_scope(ctx, QUERY_SCOPES);
        // Parsing receives the view and today's day number, so defaults and permitted fields can
        // follow the caller's view.
        ReportQuery q = parse_report_query(body_json(req), ctx.view, today_days());
        send_json(res, run_report(app.db(), q, scope_of(ctx)));
    });

    register_template_list_and_delete(r, M + "/column-templates", COLUMN_TEMPLATES, "column template");

    // No scope check here: any signed-in caller may save a template, always under their own user
    // id.
    r.authed("POST", M + "/column-templates", [&app](const Req& req, Res& res, const AuthContext& ctx) {
        json body = body_json(req);
        BodyReader b(body, {"pageCode", "columns"});
        std::string page = *b.text("pageCode", true, 64);
        json cols = column_list(b, true);
        std::string id = new_id("col");
        Db& db = app.db();
        insert_row(db, "column_templates", {"id", "user_id", "page_code", "columns", "updated_at"},
                   {id, ctx.user_id, page, cols.dump(), now_iso()});
        send_json(res, row_by_id(db, COLUMN_TEMPLATES, id), 201);
    });

    r.authed(
        "PATCH", M + "/column-templates/" + ID, [&app](const Req& req, Res& res, const AuthContext& ctx) {
            json body = body_json(req);
            BodyReader b(body, {"pageCode", "columns"});
            auto page = b.text("pageCode", false, 64);
            // With no columns in the body, cols is null and json_arg binds null, so only pageCode
            // changes.
            json cols = column_list(b, false);
            send_json(res,
                      update_own_template(app.db(), COLUMN_TEMPLATES, "column template", req.matches[1],
                                          ctx.user_id, {{"page_code", page}, {"columns", json_arg(cols)}}));
        });

    register_template_list_and_delete(r, M + "/report-templates", REPORT_TEMPLATES, "report template");

    r.authed("GET", M + "/report-templates/" + ID, [&app](const Req& req, Res& res, const AuthContext& ctx) {
        // Only the caller's own template is returned; any other id, including another user's, is a
        // 404.
        auto t = app.db().row(std::string("SELECT ") + REPORT_TEMPLATES.columns +
                                  " FROM report_templates WHERE id = ? AND user_id = ?",
                              {std::string(req.matches[1]), ctx.user_id}, REPORT_TEMPLATES.shape);
        if (!t) throw not_found("no such report template");
        send_json(res, *t);
    });

    r.authed("POST", M + "/report-templates", [&app](const Req& req, Res& res, const AuthContext& ctx) {
        json body = body_json(req);
        BodyReader b(body, {"name", "pageCode", "filters"});
        std::string name = *b.text("name", true, 128);
        std::string page = *b.text("pageCode", true, 64);
        json filters = template_filters(b, true);
        std::string id = new_id("rpt");
        Db& db = app.db();
        insert_row(db, "report_templates", {"id", "user_id", "name", "page_code", "filters", "updated_at"},
                   {id, ctx.user_id, name, page, filters.dump(), now_iso()});
        send_json(res, row_by_id(db, REPORT_TEMPLATES, id), 201);
    });

    r.authed(
        "PATCH", M + "/report-templates/" + ID, [&app](const Req& req, Res& res, const AuthContext& ctx) {
            json body = body_json(req);
            BodyReader b(body, {"name", "pageCode", "filters"});
            auto name = b.text("name", false, 128);
            auto page = b.text("pageCode", false, 64);
            json filters = template_filters(b, false);
            send_json(res, update_own_template(
                               app.db(), REPORT_TEMPLATES, "report template", req.matches[1], ctx.user_id,
                               {{"name", name}, {"page_code", page}, {"filters", json_arg(filters)}}));
        });

    // Request -> fill -> show -> click over the last 30 days.
    r.authed("GET", M + "/reports/funnel", [&app](const Req&, Res& res, const AuthContext& ctx) {
        require_scope(ctx, REPORT_SCOPES);
        ReportQuery q;
        // No group_by is set, so rows[0] is read as the totals; with no rows every stage counts 0.
        q.metrics = {"quantity_request", "quantity_fill", "quantity_show", "quantity_click", "rate_fill"};
        q.to = today_days();
        // to minus 29 makes 30 days counted inclusively, today included.
        q.from = q.to - 29;
        json result = run_report(app.db(), q, scope_of(ctx));
        json totals = result["rows"].empty() ? json::object() : result["rows"][0];
        json stages = json::array();
        for (const char* k : {"quantity_request", "quantity_fill", "quantity_show", "quantity_click"})
            stages.push_back({{"stage", k}, {"count", totals.value(k, 0)}});
        send_json(res, {{"dateRange", result["query"]["dateRange"]},
                        {"stages", stages},
                        {"fillRate", totals.value("rate_fill", 0.0)}});
    });

    r.authed("GET", M + "/reports/sdk-versions", [](const Req&, Res& res, const AuthContext& ctx) {
        require_scope(ctx, REPORT_SCOPES);
        // Fixed figures, not read from the database; the shares add up to 100.
        send_json(res, json::array({{{"platform", "android"}, {"version", "4.2.1"}, {"share", 71.5}},
                                    {{"platform", "android"}, {"version", "4.1.0"}, {"share", 18.0}},
                                    {{"platform", "ios"}, {"version", "4.2.0"}, {"share", 8.2}},
                                    {{"platform", "web"}, {"version", "2.3.0"}, {"share", 2.3}}}));
    });

    // Last seven days by ad source and country.
    r.authed("GET", M + "/reports/drilldown", [&app](const Req&, Res& res, const AuthContext& ctx) {
        require_scope(ctx, REPORT_SCOPES);
        ReportQuery q;
        q.group_by = {"network", "country"};
        // Only metrics the caller's view may see are requested, so an advertiser's drilldown can
        // have fewer columns.
        for (const char* m : {"gross_revenue", "fee_received", "cpm", "rate_fill"})
            if (view_may_see_metric(ctx.view, m)) q.metrics.push_back(m);
        q.to = today_days();
        // to minus 6 gives seven days inclusive, and the result is capped at 50 rows.
        q.from = q.to - 6;
        q.limit = 50;
        send_json(res, run_report(app.db(), q, scope_of(ctx)));
    });

    // Revenue of one day (default yesterday) per ad source.
    r.authed("GET", M + "/revenue", [&app](const Req& req, Res& res, const AuthContext& ctx) {
        require_scope(ctx, REPORT_SCOPES);
        int64_t day = today_days() - 1;
        // Defaults to yesterday. A date that does not parse is a 400, and one that parses replaces
        // day.
        if (auto d = query_str(req, "date", 16); d && !parse_iso_date(*d, day))
            throw bad_request("date must be a date YYYY-MM-DD");
        ReportQuery q;
        q.group_by = {"date", "network"};
        for (const char* m : {"gross_revenue", "fee_received", "fee_received_real"})
            if (view_may_see_metric(ctx.view, m)) q.metrics.push_back(m);
        // A one-day range; only the rows are sent, without the query echo.
        q.from = q.to = day;
        send_json(res, run_report(app.db(), q, scope_of(ctx))["rows"]);
    });

    // No scope check: any signed-in caller gets the lists. Networks come from the database in
    // their sort order, while the other lists are fixed.
    r.authed("GET", M + "/dictionaries", [&app](const Req&, Res& res, const AuthContext&) {
        json networks = json::array();
        for (auto& n : app.db().rows("SELECT network FROM networks ORDER BY sort"))
            networks.push_back(n["network"]);
        send_json(res, {{"dimensions", report_dimensions()},
                        {"metrics", report_metrics()},
                        {"networks", networks},
                        {"countries", {"US", "CN", "JP", "DE", "BR"}},
                        {"adFormats", {"banner", "interstitial", "rewarded", "native", "splash", "feed"}},
                        {"revenueBases", {"estimated", "settled"}}});
    });
}

}  // namespace sandbox

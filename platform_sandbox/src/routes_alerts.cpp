// Alert rules on report metrics, their notification routes, and the scan that evaluates them.
#include <algorithm>
#include <cmath>
#include <regex>

#include "http.h"
#include "report_engine.h"
#include "seed.h"
#include "visibility.h"
#include "webhooks.h"

namespace sandbox {
namespace {

// Read access is granted by any scope that also grants configuring.
const std::vector<std::string_view> ALERT_READ = {"monetization:alert:read", "monetization:alert:configure",
                                                  "platform:monetization:read",
                                                  "platform:monetization:manage"};
const std::vector<std::string_view> ALERT_WRITE = {"monetization:alert:configure",
                                                   "platform:monetization:manage"};

// enabled comes back as a boolean and channels as a list, instead of the stored raw values.
const Shape RULE_SHAPE{{"enabled"}, {"channels"}, {}};
const char* RULE_COLUMNS =
    "id, metric, op, threshold, window_spec AS windowSpec, channels, enabled, updated_at AS updatedAt";
const Resource RULES{"alert_rules", RULE_COLUMNS, RULE_SHAPE};

struct RuleInput {
    std::string metric, op, threshold, window;
    std::vector<std::string> channels;
    bool enabled = true;
};

// Window "1d", "7d", "24h", "2w" -> days covered (at least 1).
std::optional<int64_t> window_days(const std::string& w) {
    // 1 to 999 with no leading zero, and one unit letter.
    static const std::regex re("^([1-9][0-9]{0,2})([hdw])$");
    std::smatch m;
    if (!std::regex_match(w, m, re)) return std::nullopt;
    int64_t n = std::stoll(m[1]);
    char unit = m[2].str()[0];
    // Hours round up to whole days (1h and 24h give 1, 25h gives 2) and weeks multiply by 7 (2w
    // gives 14). Anything over 366 days, such as 53w = 371, is refused.
    int64_t days = unit == 'h' ? (n + 23) / 24 : unit == 'w' ? n * 7 : n;
    return days > 366 ? std::nullopt : std::optional<int64_t>(days);
}

// A rule watches a figure its owner may see: a merchant's rule on gross revenue would leak the platform's.
RuleInput read_rule(const json& body, RoleView view) {
    // Any body member outside these six is refused.
    BodyReader b(body, {"metric", "op", "threshold", "windowSpec", "channels", "enabled"});
    RuleInput in;
    in.metric = *b.text("metric", true, 64);
    if (std::find(report_metrics().begin(), report_metrics().end(), in.metric) == report_metrics().end())
        throw bad_request("unknown metric: " + in.metric);
    if (!view_may_see_metric(view, in.metric))
        throw bad_request("metric " + in.metric + " is not available to the " +
                          std::string(role_view_name(view)) + " view");
    in.op = *b.text("op", true, 8);
    if (in.op != "gt" && in.op != "gte" && in.op != "lt" && in.op != "lte" && in.op != "eq")
        throw bad_request("op must be gt, gte, lt, lte or eq");
    // The threshold is stored as the text sent. The whole string must parse as a finite number, so
    // "1.5x", "inf" and "nan" are refused.
    in.threshold = *b.text("threshold", true, 32);
    char* end = nullptr;
    double t = std::strtod(in.threshold.c_str(), &end);
    if (end != in.threshold.c_str() + in.threshold.size() || !std::isfinite(t))
        throw bad_request("Threshold must be numeric");
    in.window = *b.text("windowSpec", true, 8);
    if (!window_days(in.window)) throw bad_request("windowSpec must look like 1d, 24h or 2w");
    static const std::regex channel_re("^[a-z][a-z0-9_-]{0,31}$");
    // Channels are matched by pattern only, not against configured routes. Duplicates are dropped,
    // keeping first-seen order, and an absent list gives none.
    for (const auto& c : b.str_list("channels", false, 10, 32).value_or(std::vector<std::string>{})) {
        if (!std::regex_match(c, channel_re)) throw bad_request("unknown channel: " + c);
        if (std::find(in.channels.begin(), in.channels.end(), c) == in.channels.end())
            in.channels.push_back(c);
    }
    in.enabled = b.boolean("enabled").value_or(true);
    return in;
}

bool compare(double value, const std::string& op, double threshold) {
    if (op == "gt") return value > threshold;
    if (op == "gte") return value >= threshold;
    if (op == "lt") return value < threshold;
    if (op == "lte") return value <= threshold;
    // eq allows a 1e-9 tolerance; read_rule lets only the five known ops reach this function.
    return std::fabs(value - threshold) < 1e-9;
}

// Any kind other than platform or agent, including an unknown one, gets the merchant view.
RoleView view_of_kind(const std::string& kind) {
    if (kind == "platform") return RoleView::Platform;
    if (kind == "agent") return RoleView::Agent;
    return RoleView::Merchant;
}

}  // namespace

void register_alert_routes(Router& r) {
    App& app = r.app();
    const std::string A = "/monetization/alerts";

    r.authed("GET", A + "/rules", [&app](const Req&, Res& res, const AuthContext& ctx) {
        require_scope(ctx, ALERT_READ);
        send_json(res, app.db().rows(std::string("SELECT ") + RULE_COLUMNS +
                                         " FROM alert_rules WHERE enterprise_id = ?"
                                         " ORDER BY updated_at DESC, id",
                                     {ctx.enterprise_id}, RULE_SHAPE));
    });

    // channels is stored as JSON text, which RULE_SHAPE turns back into a list when read.
    r.authed("POST", A + "/rules", [&app](const Req& req, Res& res, const AuthContext& ctx) {
        require_scope(ctx, ALERT_WRITE);
        RuleInput in = read_rule(body_json(req), ctx.view);
        std::string id = new_id("alr");
        Db& db = app.db();
        insert_row(db, "alert_rules",
                   {"id", "enterprise_id", "metric", "op", "threshold", "window_spec", "channels", "enabled",
                    "updated_at"},
                   {id, ctx.enterprise_id, in.metric, in.op, in.threshold, in.window,
                    json(in.channels).dump(), in.enabled, now_iso()});
        send_json(res, row_by_id(db, RULES, id), 201);
    });

    // The body goes through read_rule, so a PATCH must resend every required field. A rule of
    // another enterprise updates zero rows and gets the same 404 as a missing one.
    r.authed("PATCH", A + "/rules/" + ID, [&app](const Req& req, Res& res, const AuthContext& ctx) {
        require_scope(ctx, ALERT_WRITE);
        RuleInput in = read_rule(body_json(req), ctx.view);
        std::string id = req.matches[1];
        Db& db = app.db();
        if (db.run("UPDATE alert_rules SET metric = ?, op = ?, threshold = ?, window_spec = ?, channels = ?, "
                   "enabled = ?,"
                   " updated_at = ? WHERE id = ? AND enterprise_id = ?",
                   {in.metric, in.op, in.threshold, in.window, json(in.channels).dump(), in.enabled,
                    now_iso(), id, ctx.enterprise_id}) == 0)
            throw not_found("no such alert rule");
        send_json(res, row_by_id(db, RULES, id));
    });

    r.write(
        "POST", A + "/rules/" + ID + "/enabled", ALERT_WRITE, {"enabled"},
        [&app](const Req& req, Res& res, const AuthContext& ctx, const BodyReader& b) {
            bool enabled = *b.boolean("enabled", true);
            std::string id = req.matches[1];
            Db& db = app.db();
            if (db.run(
                    "UPDATE alert_rules SET enabled = ?, updated_at = ? WHERE id = ? AND enterprise_id = ?",
                    {enabled, now_iso(), id, ctx.enterprise_id}) == 0)
                throw not_found("no such alert rule");
            send_json(res, row_by_id(db, RULES, id));
        });

    // Evaluates every enabled rule of the caller's enterprise over its window; a rule that fires
    // notifies the enterprise's users in the app.
    r.authed("POST", A + "/scan", [&app](const Req& req, Res& res, const AuthContext& ctx) {
        require_scope(ctx, ALERT_WRITE);
        // A non-empty body must still pass body_json, though its result is not used.
        if (!trim(req.body).empty()) body_json(req, true);
        Db& db = app.db();
        // The scope follows the enterprise's kind, not the caller's view; an enterprise with no
        // row falls back to merchant.
        std::string kind = db.scalar_text("SELECT kind FROM enterprises WHERE id = ?", {ctx.enterprise_id})
                               .value_or("merchant");
        RowScope scope{view_of_kind(kind), ctx.enterprise_id};
        int64_t scanned = 0, fired = 0, skipped = 0, failed = 0;
        for (auto& rule : db.rows("SELECT id, metric, op, threshold, window_spec, enabled FROM alert_rules "
                                  "WHERE enterprise_id = ?",
                                  {ctx.enterprise_id}, Shape{{"enabled"}, {}, {}})) {
            ++scanned;
            auto days = window_days(rule["window_spec"].get<std::string>());
            // Disabled rules and stored windows that no longer parse both count as skipped.
            if (!rule["enabled"].get<bool>() || !days) {
                ++skipped;
                continue;
            }
            // Rules stored before metrics were checked against the view are not evaluated.
            if (!view_may_see_metric(scope.view, rule["metric"].get<std::string>())) {
                ++failed;
                continue;
            }
            ReportQuery q;
            q.metrics = {rule["metric"].get<std::string>()};
            // The window ends today and includes it: a 7d window with today = 20000 covers days
            // 19994 to 20000.
            q.to = today_days();
            q.from = q.to - *days + 1;
            json result = run_report(db, q, scope);
            // With no group_by, the code reads the single first row. A report with no rows skips
            // the rule instead of comparing against zero.
            if (result["rows"].empty()) {
                ++skipped;
                continue;
            }
            const json& v = result["rows"][0][q.metrics[0]];
            // Money metrics arrive as decimal strings and are parsed back to numbers; the others
            // are JSON numbers.
            double value =
                v.is_string() ? std::strtod(v.get<std::string>().c_str(), nullptr) : v.get<double>();
            double threshold = std::strtod(rule["threshold"].get<std::string>().c_str(), nullptr);
            // A rule that is evaluated but does not fire adds to none of the other counters, so
            // scanned can exceed fired + skipped + failed.
            if (!compare(value, rule["op"].get<std::string>(), threshold)) continue;
            ++fired;
            emit_webhook_event(app, ctx.enterprise_id, "alert.fired",
                               {{"ruleId", rule["id"]},
                                {"metric", q.metrics[0]},
                                {"op", rule["op"]},
                                {"threshold", rule["threshold"]},
                                {"windowSpec", rule["window_spec"]},
                                {"value", v}});
            // Every user of the enterprise is notified each time a scan finds the rule firing;
            // nothing records an earlier firing.
            for (auto& u : db.rows("SELECT id FROM users WHERE enterprise_id = ?", {ctx.enterprise_id}))
                push_notification(
                    app, db, u["id"].get<std::string>(),
                    {{"title", "Alert: " + q.metrics[0] + " " + rule["op"].get<std::string>() + " " +
                                   rule["threshold"].get<std::string>()},
                     {"body", q.metrics[0] + " is " + (v.is_string() ? v.get<std::string>() : v.dump()) +
                                  " over the last " + rule["window_spec"].get<std::string>() + "."},
                     {"severity", "warning"},
                     {"category", "health"},
                     {"type", "health.alert_fired"},
                     {"data", {{"link", "/alerts"}, {"ruleId", rule["id"]}}}});
        }
        send_json(res, {{"scanned", scanned}, {"fired", fired}, {"skipped", skipped}, {"failed", failed}});
    });

    r.authed("GET", A + "/channels", [&app](const Req&, Res& res, const AuthContext& ctx) {
        require_scope(ctx, ALERT_READ);
        send_json(res, app.db().rows(
                           "SELECT id, channel, target, enabled, updated_at AS updatedAt FROM alert_routes"
                           " WHERE enterprise_id = ? ORDER BY channel",
                           {ctx.enterprise_id}, Shape{{"enabled"}, {}, {}}));
    });

    // Routes are keyed by enterprise and channel. A second PUT for the same channel replaces its
    // target and enabled flag, and keeps the original id, because the new id is used only on
    // insert.
    r.write(
        "PUT", A + "/channels", ALERT_WRITE, {"channel", "target", "enabled"},
        [&app](const Req&, Res& res, const AuthContext& ctx, const BodyReader& b) {
            std::string channel = *b.text("channel", true, 32);
            static const std::regex channel_re("^[a-z][a-z0-9_-]{0,31}$");
            if (!std::regex_match(channel, channel_re)) throw bad_request("unknown channel: " + channel);
            std::string target = *b.text("target", true, 512);
            // The e-mail check only requires an '@' and no space.
            if (channel == "email" &&
                (target.find('@') == std::string::npos || target.find(' ') != std::string::npos))
                throw bad_request("target must be an e-mail address");
            if (channel == "webhook" && !is_http_url(target))
                throw bad_request("target must be an http(s) URL");
            bool enabled = b.boolean("enabled").value_or(true);
            Db& db = app.db();
            db.run(
                "INSERT INTO alert_routes (id, enterprise_id, channel, target, enabled, updated_at) VALUES "
                "(?,?,?,?,?,?)"
                " ON CONFLICT(enterprise_id, channel) DO UPDATE SET target = excluded.target, enabled = "
                "excluded.enabled,"
                " updated_at = excluded.updated_at",
                {new_id("route"), ctx.enterprise_id, channel, target, enabled, now_iso()});
            // The route is read back so the response carries the stored id, including an id kept
            // from an earlier insert.
            send_json(res,
                      *db.row("SELECT id, channel, target, enabled, updated_at AS updatedAt FROM alert_routes"
                              " WHERE enterprise_id = ? AND channel = ?",
                              {ctx.enterprise_id, channel}, Shape{{"enabled"}, {}, {}}));
        });
}

}  // namespace sandbox

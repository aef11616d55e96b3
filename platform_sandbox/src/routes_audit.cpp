// The unified audit log: filtered pages and the CSV export.
#include "http.h"
#include "seed.h"

namespace sandbox {
namespace {

// The scope list that each of the three routes below checks before reading anything.
const std::vector<std::string_view> AUDIT_SCOPES = {"platform:monetization:manage",
                                                    "platform:monetization:read"};
// Columns are aliased to the camelCase keys that the JSON page and the CSV export read. The export
// looks cells up by these aliases, so renaming one here breaks the matching CSV column.
const char* AUDIT_COLUMNS =
    "id, source, action, resource_type AS resourceType, resource_id AS resourceId, actor_email AS actorEmail,"
    " actor_user_id AS actorUserId, occurred_at AS occurredAt";

// Holds a WHERE clause with numbered placeholders ?1 to ?5 and the five values bound to them, in
// that order. Callers append further arguments only after these five.
struct AuditFilter {
    std::string where;
    Args args;
};

AuditFilter audit_filter(const Req& req) {
    // Turns a YYYY-MM-DD query value into a date string moved by `shift` days. An absent or empty
    // value gives no bound, and a malformed one gives a 400. The 10-character cap admits exactly
    // the date form.
    auto date = [&](const char* name, int64_t shift) -> std::optional<std::string> {
        auto v = query_str(req, name, 10);
        if (!v || v->empty()) return std::nullopt;
        int64_t d = 0;
        if (!parse_iso_date(*v, d)) throw bad_request(std::string(name) + " must be a date YYYY-MM-DD");
        return civil_from_days(d + shift);
    };
    AuditFilter f;
    // Each clause switches itself off when its value is NULL, so one fixed statement serves every
    // mix of filters. The date range is half-open: at least startDate, and before the day after
    // endDate.
    f.where =
        "(?1 IS NULL OR actor_user_id = ?1) AND (?2 IS NULL OR resource_type = ?2) AND (?3 IS NULL OR source "
        "= ?3)"
        " AND (?4 IS NULL OR occurred_at >= ?4) AND (?5 IS NULL OR occurred_at < ?5)";
    auto opt = [&](const char* name) {
        auto v = query_str(req, name, 128);
        return v && !v->empty() ? v : std::nullopt;
    };
    // The list order fixes the placeholder numbers: actorUserId is ?1, resourceType ?2, source ?3,
    // startDate ?4 and endDate ?5. An empty value binds NULL. endDate is shifted one day, so an
    // endDate of day N keeps rows before day N+1 and the whole of day N is included.
    for (auto v :
         {opt("actorUserId"), opt("resourceType"), opt("source"), date("startDate", 0), date("endDate", 1)})
        f.args.push_back(v ? Arg(*v) : Arg(nullptr));
    return f;
}

// One page of the log under the request's filters, newest first; `limit` and `offset` come from the query.
json audit_rows(Db& db, const Req& req, const AuditFilter& f, int64_t max_limit, int64_t default_limit) {
    // Limit is bounded to 1..max_limit and offset to 0..1000000000 by query_int. An absent limit
    // falls back to default_limit and an absent offset to 0.
    int64_t limit = query_int(req, "limit", 1, max_limit).value_or(default_limit);
    int64_t offset = query_int(req, "offset", 0, 1000000000).value_or(0);
    // Limit and offset go after the five filter values so they bind to ?6 and ?7. Working on a
    // copy leaves f.args as it was for the count query.
    Args args = f.args;
    args.emplace_back(limit);
    args.emplace_back(offset);
    // Ties on occurred_at are ordered by id, so the order stays fixed from page to page even when
    // rows share a timestamp.
    return db.rows(std::string("SELECT ") + AUDIT_COLUMNS + " FROM audit_logs WHERE " + f.where +
                       " ORDER BY occurred_at DESC, id DESC LIMIT ?6 OFFSET ?7",
                   args);
}

// Renders one value as a CSV field: null as empty, strings as they are, and other JSON as its
// dump. A field containing a comma, quote or line break is wrapped in quotes with inner quotes
// doubled, e.g. a"b,c becomes "a""b,c".
std::string csv_cell(const json& v) {
    std::string s = v.is_null() ? "" : v.is_string() ? v.get<std::string>() : v.dump();
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace

void register_audit_routes(Router& r) {
    App& app = r.app();

    r.authed("GET", "/audit-logs/unified", [&app](const Req& req, Res& res, const AuthContext& ctx) {
        require_scope(ctx, AUDIT_SCOPES);
        AuditFilter f = audit_filter(req);
        Db& db = app.db();
        // A page holds at most 1000 rows, and 50 when no limit is given.
        json data = audit_rows(db, req, f, 1000, 50);
        // The count reuses the same WHERE and the same five arguments without limit or offset. So
        // `total` is the size of the whole filtered log, while `data` is one page of it.
        int64_t total = db.scalar_int("SELECT COUNT(*) FROM audit_logs WHERE " + f.where, f.args).value_or(0);
        send_json(res, {{"data", data}, {"total", total}});
    });

    r.authed("GET", "/audit-logs/unified/export", [&app](const Req& req, Res& res, const AuthContext& ctx) {
        require_scope(ctx, AUDIT_SCOPES);
        AuditFilter f = audit_filter(req);
        // The export is one page of up to 10000 rows, 10000 by default. Offset still applies, so a
        // log longer than that is exported in several requests.
        json rows = audit_rows(app.db(), req, f, 10000, 10000);
        // The header order must match the key order in the loop below, since each row writes one
        // cell per key in that order.
        std::string csv = "id,occurredAt,source,action,resourceType,resourceId,actorEmail,actorUserId";
        for (const auto& row : rows) {
            csv += "\n";
            bool first = true;
            for (const char* k : {"id", "occurredAt", "source", "action", "resourceType", "resourceId",
                                  "actorEmail", "actorUserId"}) {
                csv += (first ? "" : ",") + csv_cell(row[k]);
                first = false;
            }
        }
        // The response is served as a download, and the body ends with a newline after the last
        // row.
        res.set_header("Content-Disposition", "attachment; filename=\"orvane-audit.csv\"");
        res.set_content(csv + "\n", "text/csv; charset=utf-8");
    });

    // What the filters can choose from: the sources, resource types and actors the log holds.
    r.authed("GET", "/audit-logs/unified/facets", [&app](const Req&, Res& res, const AuthContext& ctx) {
        require_scope(ctx, AUDIT_SCOPES);
        Db& db = app.db();
        // Returns up to 200 distinct non-empty values of one column, sorted. `column` is spliced
        // into the SQL text, and it only ever takes the fixed names passed below.
        auto values = [&](const char* column) {
            json out = json::array();
            for (const auto& row :
                 db.rows(std::string("SELECT DISTINCT ") + column + " AS v FROM audit_logs WHERE " + column +
                             " IS NOT NULL AND " + column + " <> '' ORDER BY v LIMIT 200",
                         {}))
                out.push_back(row["v"]);
            return out;
        };
        // Gives one entry per actor id, using the largest email logged for it. Actors without any
        // email sort last, and the rest sort by email and then id.
        json actors = db.rows(
            "SELECT actor_user_id AS id, MAX(actor_email) AS email FROM audit_logs WHERE actor_user_id IS "
            "NOT NULL"
            " AND actor_user_id <> '' GROUP BY actor_user_id ORDER BY email IS NULL, email, id LIMIT 200",
            {});
        send_json(
            res,
            {{"sources", values("source")}, {"resourceTypes", values("resource_type")}, {"actors", actors}});
    });
}

}  // namespace sandbox

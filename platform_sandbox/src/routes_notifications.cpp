// The notification feed of the signed-in user and its server-sent event stream.
#include <memory>
#include <optional>

#include "http.h"
#include "seed.h"

namespace sandbox {
namespace {

// isRead goes out as a flag and data as parsed JSON.
const Shape NOTE_SHAPE{{"isRead"}, {"data"}, {}};
const char* NOTE_COLUMNS =
    "id, title, body, created_at AS createdAt, is_read AS isRead, severity, category, type, data";
const Resource NOTES{"notifications", NOTE_COLUMNS, NOTE_SHAPE};

// Every read and write names the owner twice over: the user and the organisation the token was issued for.
int64_t unread_count(Db& db, const std::string& user, const std::string& enterprise) {
    // The count is only of unread rows, and it falls back to 0 when the query yields nothing.
    return db
        .scalar_int(
            "SELECT COUNT(*) FROM notifications WHERE user_id = ? AND enterprise_id = ? AND is_read = 0",
            {user, enterprise})
        .value_or(0);
}

// Only a null category is removed; any other null field stays in the output.
json strip_nulls(json note) {
    if (note.contains("category") && note["category"].is_null()) note.erase("category");
    return note;
}

// dump() without indentation writes the JSON on one line. That matters because a newline inside a
// data: line would split the event.
std::string sse(const json& message) {
    return "data: " + message.dump() + "\n\n";
}

}  // namespace

// Adds a notification for a user and wakes the streams. Used by alert scans and the test hooks.
json push_notification(App& app, Db& db, const std::string& user_id, const json& fields) {
    std::string id = new_id("ntf");
    // Streams deliver by sequence number, so two pushes must never share one: the number is taken and
    // used under the write lock, in the caller's transaction when it holds one (BEGIN IMMEDIATE).
    std::optional<Tx> own;
    // When no transaction is open, the function opens its own. Otherwise the insert joins the
    // caller's.
    if (sqlite3_get_autocommit(db.handle())) own.emplace(db);
    // The enterprise is copied from the user's row. seq is the global maximum plus one, shared by
    // all users. Missing fields default to empty title and body, severity info, type
    // system.message and data {}. category is stored only when it is a string.
    db.run(
        "INSERT INTO notifications (id, user_id, enterprise_id, title, body, created_at, is_read, severity, "
        "category, type,"
        " data, seq) VALUES (?1,?2,(SELECT enterprise_id FROM users WHERE id = ?2),?3,?4,?5,0,?6,?7,?8,?9,"
        "(SELECT COALESCE(MAX(seq), 0) + 1 FROM notifications))",
        {id, user_id, fields.value("title", ""), fields.value("body", ""), now_iso(),
         fields.value("severity", "info"),
         fields.contains("category") && fields["category"].is_string()
             ? Arg(fields["category"].get<std::string>())
             : Arg(nullptr),
         fields.value("type", "system.message"), fields.value("data", json::object()).dump()});
    // The row is read back inside the same transaction, before the commit.
    json note = strip_nulls(row_by_id(db, NOTES, id));
    if (own) own->commit();
    // Inside a caller's transaction this wakes the streams early; the caller publishes again after its
    // commit.
    app.hub.publish();
    return note;
}

void register_notification_routes(Router& r) {
    App& app = r.app();

    r.authed("GET", "/notifications", [&app](const Req& req, Res& res, const AuthContext& ctx) {
        auto category = query_str(req, "category", 64);
        std::string unread = query_str(req, "unread", 8).value_or("false");
        if (unread != "true" && unread != "false") throw bad_request("unread must be true or false");
        int64_t limit = query_int(req, "limit", 1, 500).value_or(20);
        // ?3 matches the category column, the exact type, or a dotted type prefix: "billing" also
        // matches type "billing.alert". ?4 set to 1 keeps only unread rows.
        std::string where =
            "user_id = ?1 AND enterprise_id = ?2"
            " AND (?3 IS NULL OR category = ?3 OR type = ?3 OR type LIKE ?3 || '.%')"
            " AND (?4 = 0 OR is_read = 0)";
        Db& db = app.db();
        // The argument order follows ?1..?5, with the limit last.
        Args args{ctx.user_id, ctx.enterprise_id, category, unread == "true" ? 1 : 0, limit};
        json data = json::array();
        for (auto& n : db.rows(std::string("SELECT ") + NOTE_COLUMNS + " FROM notifications WHERE " + where +
                                   " ORDER BY created_at DESC, seq DESC LIMIT ?5",
                               args, NOTE_SHAPE))
            data.push_back(strip_nulls(n));
        // Dropping the limit leaves ?1..?4 for the count, so total counts every match, not just
        // the returned page.
        args.pop_back();
        int64_t total = db.scalar_int("SELECT COUNT(*) FROM notifications WHERE " + where, args).value_or(0);
        // The unread figure ignores the category and unread filters.
        send_json(
            res,
            {{"data", data}, {"total", total}, {"unread", unread_count(db, ctx.user_id, ctx.enterprise_id)}});
    });

    r.authed("GET", "/notifications/unread-count", [&app](const Req&, Res& res, const AuthContext& ctx) {
        send_json(res, {{"count", unread_count(app.db(), ctx.user_id, ctx.enterprise_id)}});
    });

    r.authed(
        "PATCH", "/notifications/" + ID + "/read", [&app](const Req& req, Res& res, const AuthContext& ctx) {
            // Zero changed rows means no notification with that id belongs to this user and
            // organisation, which gives a 404.
            if (app.db().run(
                    "UPDATE notifications SET is_read = 1 WHERE id = ? AND user_id = ? AND enterprise_id = ?",
                    {std::string(req.matches[1]), ctx.user_id, ctx.enterprise_id}) == 0)
                throw not_found("no such notification");
            // Publishing wakes the open streams so they send the new unread count.
            app.hub.publish();
            no_content(res);
        });

    r.authed("POST", "/notifications/read-all", [&app](const Req&, Res& res, const AuthContext& ctx) {
        // Finding nothing to mark is not an error.
        app.db().run(
            "UPDATE notifications SET is_read = 1 WHERE user_id = ? AND enterprise_id = ? AND is_read = 0",
            {ctx.user_id, ctx.enterprise_id});
        app.hub.publish();
        no_content(res);
    });

    // Registered before the {id} route so that "clear" is never taken for an id.
    r.authed("DELETE", "/notifications/clear", [&app](const Req& req, Res& res, const AuthContext& ctx) {
        std::string only_read = query_str(req, "onlyRead", 8).value_or("false");
        if (only_read != "true" && only_read != "false") throw bad_request("onlyRead must be true or false");
        // With onlyRead false every notification of the user is deleted; with true only the read
        // ones are.
        app.db().run(
            "DELETE FROM notifications WHERE user_id = ? AND enterprise_id = ? AND (? = 0 OR is_read = 1)",
            {ctx.user_id, ctx.enterprise_id, only_read == "true" ? 1 : 0});
        app.hub.publish();
        no_content(res);
    });

    r.authed("DELETE", "/notifications/" + ID, [&app](const Req& req, Res& res, const AuthContext& ctx) {
        if (app.db().run("DELETE FROM notifications WHERE id = ? AND user_id = ? AND enterprise_id = ?",
                         {std::string(req.matches[1]), ctx.user_id, ctx.enterprise_id}) == 0)
            throw not_found("no such notification");
        app.hub.publish();
        no_content(res);
    });

    // Event stream: the unread count at once, then every new notification and count change.
    r.pub("GET", "/notifications/stream", [&app](const Req& req, Res& res) {
        AuthContext ctx = authenticate(app, req, true);
        Db& db = app.db();
        // The state lives behind a shared_ptr because the content provider runs many times after
        // this handler returns.
        struct State {
            std::string user;
            std::string enterprise;
            std::string session;
            int64_t last_seq = 0;
            // Starting at -1 makes the first pass always send the unread count, even when it is 0.
            int64_t last_unread = -1;
            uint64_t version = 0;
            bool drop = false;
            bool sent_any = false;
        };
        auto st = std::make_shared<State>();
        st->user = ctx.user_id;
        st->enterprise = ctx.enterprise_id;
        st->session = ctx.session_id;
        // The stream starts from the current global maximum seq, so notifications that already
        // exist are not replayed.
        st->last_seq = db.scalar_int("SELECT COALESCE(MAX(seq), 0) FROM notifications").value_or(0);
        auto fault = app.faults.take("GET", req.path, true);
        // A matching fault with drop_stream makes the stream end after its first chunk.
        st->drop = fault && fault->drop_stream;
        // These headers ask clients and proxies not to cache or buffer the events, so each chunk
        // reaches the client as it is written.
        res.set_header("Cache-Control", "no-cache");
        res.set_header("X-Accel-Buffering", "no");
        App* a = &app;
        // The provider is called again after each chunk; returning false ends the response.
        res.set_chunked_content_provider("text/event-stream", [a, st](size_t, httplib::DataSink& sink) {
            if (a->hub.stopping()) return false;
            if (st->drop && st->sent_any)
                return false;  // a dropped stream: the client sees the connection end
            // The first pass sends at once. Later passes block until the hub version changes or 15
            // seconds pass, so an idle stream still writes at least every 15 seconds.
            if (st->sent_any)
                st->version = a->hub.wait(st->version, std::chrono::seconds(15));
            else
                st->version = a->hub.version();
            if (a->hub.stopping()) return false;
            Db& conn = a->db();
            // Signing out (or a reset) ends the session, and with it the stream: the client sees the end.
            if (!conn.scalar_int("SELECT 1 FROM sessions WHERE id = ? AND revoked_at IS NULL", {st->session}))
                return false;
            std::string out;
            // seq is shared by all users, so rows are filtered to this user and organisation.
            // last_seq moves to the highest one delivered.
            for (auto& n :
                 conn.rows(std::string("SELECT seq, ") + NOTE_COLUMNS +
                               " FROM notifications WHERE user_id = ? AND enterprise_id = ? AND seq > ?"
                               " ORDER BY seq",
                           {st->user, st->enterprise, st->last_seq}, NOTE_SHAPE)) {
                st->last_seq = n["seq"].get<int64_t>();
                // seq is removed so each payload has the same keys as a list-route row.
                n.erase("seq");
                out += sse({{"kind", "notification"}, {"payload", strip_nulls(n)}});
            }
            int64_t unread = unread_count(conn, st->user, st->enterprise);
            if (unread != st->last_unread) {
                st->last_unread = unread;
                out += sse({{"kind", "unread"}, {"payload", {{"count", unread}}}});
            }
            // A line starting with ':' is an event-stream comment that clients ignore. It keeps
            // the connection alive and lets a failed write end the stream.
            if (out.empty()) out = ": keep-alive\n\n";
            st->sent_any = true;
            // A failed write, such as one to a closed client, returns false and ends the stream.
            return sink.write(out.data(), out.size());
        });
    });
}

}  // namespace sandbox

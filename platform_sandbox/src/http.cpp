/*
 * Registers API routes in layers: pub wraps every handler in guarded, authed runs authenticate
 * first, and write and list add a scope check and then the body reader or a page of visible rows.
 * authenticate takes the bearer token, or the access_token query parameter when allowed, and
 * verifies it. It then reads the claims into an AuthContext and refuses sessions that are missing
 * or revoked. The query helpers and guarded turn bad input and thrown errors into JSON error
 * answers.
 */
#include "http.h"

#include <charconv>
#include <iostream>
#include <stdexcept>

#include "seed.h"
#include "tokens.h"
#include "visibility.h"

namespace sandbox {

void send_json(Res& res, const json& body, int status) {
    res.status = status;
    // Compact output that keeps non-ASCII text as is; strings holding invalid UTF-8 are written
    // with replacement characters instead of making dump throw.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void send_error(Res& res, int status, const std::string& message) {
    send_json(res, {{"message", message}}, status);
}

void no_content(Res& res) {
    res.status = 204;
    // A 204 carries no body, so anything set earlier is dropped.
    res.body.clear();
}

AuthContext authenticate(App& app, const Req& req, bool allow_query_token) {
    std::string token;
    std::string header = req.get_header_value("Authorization");
    // rfind at position 0 is a prefix test and is case-sensitive. A header token always wins over
    // the query parameter.
    if (header.rfind("Bearer ", 0) == 0)
        token = trim(header.substr(7));
    else if (allow_query_token && req.has_param("access_token"))
        token = req.get_param_value("access_token");
    if (token.empty()) throw ApiError(401, "sign-in required");
    // Oversized tokens are refused before any signature work is done.
    if (token.size() > 8192) throw ApiError(401, "invalid access token");
    auto claims = verify_token(app.signing_key, token, now_seconds());
    if (!claims) throw ApiError(401, "invalid or expired access token");
    AuthContext ctx;
    try {
        ctx.user_id = claims->at("sub").get<std::string>();
        ctx.enterprise_id = claims->at("organization_id").get<std::string>();
        ctx.session_id = claims->at("sid").get<std::string>();
        ctx.scopes = claims->at("scopes").get<std::vector<std::string>>();
        ctx.roles = claims->at("roles").get<std::vector<std::string>>();
        ctx.username = claims->value("preferred_username", "");
        ctx.email = claims->value("email", "");
    } catch (const json::exception&) {
        throw ApiError(401, "invalid access token");
    }
    // Signing out (or a reset of the sandbox) ends the session's access tokens too.
    auto revoked = app.db().row("SELECT revoked_at FROM sessions WHERE id = ?", {ctx.session_id});
    // A session row that does not exist counts as ended, just like one with revoked_at set.
    if (!revoked || !(*revoked)["revoked_at"].is_null())
        throw ApiError(401, "session has ended; sign in again");
    ctx.view = role_view_of(ctx.scopes);
    return ctx;
}

void require_scope(const AuthContext& ctx, const std::vector<std::string_view>& any_of) {
    // Holding any one of the listed scopes is enough.
    for (auto s : any_of)
        if (has_any_scope(ctx.scopes, {s})) return;
    std::string list;
    // For example, scopes {"a", "b"} give "missing scope: one of a, b".
    for (auto s : any_of) list += (list.empty() ? "" : ", ") + std::string(s);
    throw ApiError(403, "missing scope: one of " + list);
}

std::optional<int64_t> query_int(const Req& req, const char* name, int64_t lo, int64_t hi) {
    if (!req.has_param(name)) return std::nullopt;
    std::string v = req.get_param_value(name);
    int64_t n = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // The whole value must be consumed: "12x" stops at 'x' and is refused. Out-of-range digits
    // give a non-zero ec, and a leading '+' or space is refused.
    if (v.empty() || ec != std::errc() || p != v.data() + v.size() || n < lo || n > hi)
        throw bad_request(std::string(name) + " must be an integer between " + std::to_string(lo) + " and " +
                          std::to_string(hi));
    return n;
}

int64_t page_limit(const Req& req) {
    // With no limit parameter the result is 100; "0" or "1001" is a 400.
    return query_int(req, "limit", 1, 1000).value_or(100);
}

std::optional<std::string> query_str(const Req& req, const char* name, size_t max_len) {
    if (!req.has_param(name)) return std::nullopt;
    std::string v = req.get_param_value(name);
    if (v.size() > max_len) throw bad_request(std::string(name) + " is too long");
    // Only bytes below 0x20 are refused; DEL and UTF-8 bytes pass.
    for (unsigned char c : v)
        if (c < 0x20) throw bad_request(std::string(name) + " contains control characters");
    return v;
}

json body_json(const Req& req, bool allow_empty) {
    return parse_json_body(req.body, allow_empty);
}

std::string new_id(std::string_view prefix) {
    // For example, the prefix "aud" gives "aud_" followed by the random_hex(6) output.
    return std::string(prefix) + "_" + random_hex(6);
}

void audit(Db& db, const AuthContext& ctx, const std::string& action, const std::string& resource_type,
           const std::string& resource_id) {
    insert_row(db, "audit_logs",
               {"id", "enterprise_id", "source", "action", "resource_type", "resource_id", "actor_email",
                "actor_user_id", "occurred_at"},
               {new_id("aud"), ctx.enterprise_id, "enterprise", action, resource_type, resource_id, ctx.email,
                ctx.user_id, now_iso()});
}

void guarded(Res& res, const std::function<void()>& fn) {
    try {
        // Only these three exception types become answers here; any other exception leaves
        // guarded.
        fn();
    } catch (const ApiError& e) {
        send_error(res, e.status, e.what());
    } catch (const DbError& e) {
        std::string what = e.what();
        // Database errors whose text mentions a constraint become 409. All others are logged to
        // stderr and reach the client only as a generic 500.
        if (what.find("constraint") != std::string::npos) {
            send_error(res, 409, "the change conflicts with stored data");
        } else {
            std::cerr << "[sandbox] database error: " << what << "\n";
            send_error(res, 500, "internal database error");
        }
    } catch (const json::exception& e) {
        // A json exception that escapes the handler, such as a body value of the wrong type,
        // becomes a 400 carrying the library's message.
        send_error(res, 400, std::string("malformed input: ") + e.what());
    }
}

void add_route(httplib::Server& svr, const char* method, const std::string& path, PublicHandler handler) {
    std::string m = method;
    if (m == "GET")
        svr.Get(path, std::move(handler));
    else if (m == "POST")
        svr.Post(path, std::move(handler));
    else if (m == "PUT")
        svr.Put(path, std::move(handler));
    else if (m == "PATCH")
        svr.Patch(path, std::move(handler));
    else if (m == "DELETE")
        svr.Delete(path, std::move(handler));
    else
        throw std::logic_error("no such HTTP method: " + m);
}

void Router::pub(const char* method, const std::string& pattern, PublicHandler handler) {
    // Every pattern is mounted under the "/api/v1" prefix.
    add_route(svr_, method, API + pattern,
              [handler](const Req& req, Res& res) { guarded(res, [&] { handler(req, res); }); });
}

void Router::authed(const char* method, const std::string& pattern, AuthedHandler handler) {
    // The lambda keeps a pointer to the App, so the App must outlive the server's routes.
    App* app = &app_;
    pub(method, pattern, [app, handler](const Req& req, Res& res) {
        // When authenticate throws, the handler never runs and guarded answers the ApiError.
        AuthContext ctx = authenticate(*app, req);
        handler(req, res, ctx);
    });
}

void Router::write(const char* method, const std::string& pattern,
                   const std::vector<std::string_view>& scopes, std::vector<std::string_view> members,
                   WriteHandler handler) {
    authed(method, pattern,
           [scopes, members = std::move(members), handler](const Req& req, Res& res, const AuthContext& ctx) {
               require_scope(ctx, scopes);
               json body = body_json(req);
               BodyReader b(body, members);
               handler(req, res, ctx, b);
           });
}

void Router::list(const std::string& pattern, const std::vector<std::string_view>& read_scopes,
                  const Resource& resource, const char* order, const char* filter) {
    App* app = &app_;
    // resource is captured by reference, and order and filter are captured as raw pointers. The
    // objects and strings behind them must stay alive as long as the route does.
    authed("GET", pattern, [=, &resource](const Req& req, Res& res, const AuthContext& ctx) {
        require_scope(ctx, read_scopes);
        // Without a filter column, or without the parameter, the value passed on is nullopt.
        // Filter values longer than 64 characters are a 400.
        auto value = filter ? query_str(req, filter, 64) : std::nullopt;
        send_json(res, visible_rows(app->db(), resource, ctx, order, page_limit(req), filter, value));
    });
}

std::string html_escape(const std::string& s) {
    // Each character is escaped on its own, so "a<b" becomes "a&lt;b". Both quote kinds are
    // escaped, so the text can also sit inside quoted attribute values.
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace sandbox

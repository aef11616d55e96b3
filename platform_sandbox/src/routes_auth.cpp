// Password sign-in, token renewal, sign-out, launcher handoff and the product access check.
#include "http.h"
#include "seed.h"
#include "session_tokens.h"
#include "tokens.h"

namespace sandbox {
namespace {

// These are the decoding rules for the user row; issue_access reads `disabled` from it with
// get<bool>.
const Shape USER_SHAPE{{"product_access_denied", "disabled", "sso_enforced"}, {"scopes", "roles"}, {}};

// Loads the user joined to its enterprise, so the row also carries the enterprise's `disabled`
// flag. A user that cannot be found is answered with 401.
json load_user(Db& db, const std::string& user_id) {
    auto u = db.row(
        "SELECT u.id, u.username, u.email, u.display_name, u.scopes, u.roles, u.enterprise_id,"
        " e.disabled FROM users u JOIN enterprises e ON e.id = u.enterprise_id WHERE u.id = ?",
        {user_id}, USER_SHAPE);
    if (!u) throw ApiError(401, "the account no longer exists");
    return *u;
}

// Builds the token set for one session: a signed access token, a signed id token with the same
// lifetime, and a fresh refresh token. Only the refresh token's SHA-256 is stored, with its own
// TTL. It is called on sign-in and on every renewal, so a disabled enterprise stops both.
json issue_access(App& app, Db& db, const std::string& user_id, const std::string& session_id) {
    json u = load_user(db, user_id);
    if ((*u.find("disabled")).get<bool>()) throw ApiError(403, "企业账号已停用,请联系商务恢复");
    const int64_t now = now_seconds();
    const int64_t exp = now + app.settings.access_token_ttl;
    json claims = {{"sub", u["id"]},
                   {"organization_id", u["enterprise_id"]},
                   {"scopes", u["scopes"]},
                   {"roles", u["roles"]},
                   {"preferred_username", u["username"]},
                   {"email", u["email"]},
                   {"sid", session_id},
                   {"iat", now},
                   {"exp", exp},
                   {"iss", "orvane-platform-sandbox"}};
    json id_claims = {
        {"sub", u["id"]}, {"email", u["email"]}, {"name", u["display_name"]},       {"aud", "monetization"},
        {"iat", now},     {"exp", exp},          {"iss", "orvane-platform-sandbox"}};
    // Creates 32 random bytes as hex. Each call adds a new refresh row for the same session, and
    // the renewal route spends the token that was presented.
    std::string refresh = random_hex(32);
    insert_row(db, "refresh_tokens", {"token_hash", "session_id", "expires_at"},
               {sha256_hex(refresh), session_id, now + app.settings.refresh_token_ttl});
    // `expires_in` is in seconds, while `expires_at` is in milliseconds: exp * 1000.
    return {{"access_token", sign_token(app.signing_key, claims)},
            {"refresh_token", refresh},
            {"id_token", sign_token(app.signing_key, id_claims)},
            {"token_type", "Bearer"},
            {"expires_in", app.settings.access_token_ttl},
            {"expires_at", exp * 1000},
            {"org_id", u["enterprise_id"]},
            {"enterprise_id", u["enterprise_id"]},
            {"scopes", u["scopes"]},
            {"email", u["email"]},
            {"display_name", u["display_name"]},
            // Who is being signed in, in words a person recognises (a launcher hand-off shows it).
            {"enterprise_name", db.scalar_text("SELECT name FROM enterprises WHERE id = ?",
                                               {u["enterprise_id"].get<std::string>()})
                                    .value_or("")}};
}

// "a=1; b=2" -> {{"a","1"},{"b","2"}}
std::vector<std::pair<std::string, std::string>> split_cookies(const std::string& header) {
    // Items without '=' are dropped, and names and values are trimmed. An empty header yields an
    // empty list.
    std::vector<std::pair<std::string, std::string>> out;
    size_t pos = 0;
    while (pos < header.size()) {
        size_t end = header.find(';', pos);
        // The last item has no ';' after it, so npos takes the rest of the header.
        std::string item = trim(header.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        auto eq = item.find('=');
        if (eq != std::string::npos) out.emplace_back(trim(item.substr(0, eq)), trim(item.substr(eq + 1)));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return out;
}

// Accepts 1 to 64 characters from a-z, 0-9, '-' and '_'; for example, "Ad-Hub" fails on its
// capitals.
bool valid_product_id(const std::string& p) {
    if (p.empty() || p.size() > 64) return false;
    for (char c : p)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
    return true;
}

}  // namespace

// Matches company case-insensitively against slug or name. When one enterprise's slug and
// another's name both match, the ORDER BY puts the slug match first and LIMIT 1 keeps it.
std::optional<json> find_enterprise(Db& db, const std::string& company) {
    return db.row(
        "SELECT id, slug, name, kind, sso_provider, sso_enforced, disabled FROM enterprises"
        " WHERE lower(slug) = lower(?1) OR lower(name) = lower(?1) ORDER BY lower(slug) = lower(?1) DESC "
        "LIMIT 1",
        {company}, Shape{{"sso_enforced", "disabled"}, {}, {}});
}

// Creates a session, a session cookie and the first token set. The cookie is stored only as its
// SHA-256, and the plain value is returned for Set-Cookie. Callers hold the transaction that makes
// these inserts land together.
StartedSession start_session(App& app, Db& db, const std::string& user_id) {
    std::string sid = new_id("ses");
    insert_row(db, "sessions", {"id", "user_id", "created_at"}, {sid, user_id, now_seconds()});
    std::string cookie = random_hex(32);
    insert_row(db, "session_cookies", {"cookie_hash", "session_id"}, {sha256_hex(cookie), sid});
    return {issue_access(app, db, user_id, sid), cookie};
}

// The cookie is only sent to the auth routes. An empty value with Max-Age 0 is how logout clears
// it.
std::string session_cookie_header(const std::string& value, int64_t max_age_s) {
    return std::string(SESSION_COOKIE) + "=" + value +
           "; Path=/api/v1/auth; HttpOnly; SameSite=Lax; Max-Age=" + std::to_string(max_age_s);
}

namespace {

// The ticket row with the `columns` asked for, marked used, while it is unused and unexpired.
std::optional<json> redeem_ticket(Db& db, const char* table, const char* columns, const json& body) {
    // Only `ticket` and `productId` are accepted in the body, and productId is only
    // length-checked. The ticket is looked up by its hash, so its plain value is never stored.
    BodyReader b(body, {"ticket", "productId"});
    const std::string hash = sha256_hex(*b.str("ticket", true, 128));
    b.str("productId", false, 64);
    auto row = db.row(std::string("SELECT ") + columns + " FROM " + table +
                          " WHERE ticket_hash = ? AND used_at IS NULL AND expires_at > ?",
                      {hash, now_seconds()});
    // Marking the ticket used here means a second redemption of the same ticket fails the `used_at
    // IS NULL` test.
    if (row)
        db.run(std::string("UPDATE ") + table + " SET used_at = ? WHERE ticket_hash = ?",
               {now_seconds(), hash});
    return row;
}

}  // namespace

// Redeems a one-time ticket from `table` and signs its user in. When `carried` names a column,
// that column is read with the ticket and copied into the token response under the same key.
// Unknown, used and expired tickets all get the same 401 `refusal`. Spending the ticket and
// creating the session commit together.
void sign_in_with_ticket(App& app, const json& body, Res& res, const char* table, const char* refusal,
                         const char* carried) {
    Db& db = app.db();
    Tx tx(db);
    std::string columns = std::string("user_id") + (carried ? std::string(", ") + carried : "");
    auto row = redeem_ticket(db, table, columns.c_str(), body);
    if (!row) throw ApiError(401, refusal);
    StartedSession started = start_session(app, db, (*row)["user_id"].get<std::string>());
    if (carried) started.tokens[carried] = (*row)[carried];
    tx.commit();
    res.set_header("Set-Cookie", session_cookie_header(started.cookie, app.settings.refresh_token_ttl));
    send_json(res, started.tokens);
}

// Returns a single-use ticket for the named user of the named company, or nothing when either is
// unknown; the two cases are not told apart. Only the hash is stored, expiring ttl_s seconds from
// now.
std::optional<std::string> mint_handoff_ticket(Db& db, const std::string& company,
                                               const std::string& username, int64_t ttl_s) {
    auto ent = find_enterprise(db, company);
    if (!ent) return std::nullopt;
    auto user = db.scalar_text("SELECT id FROM users WHERE enterprise_id = ? AND username = ?",
                               {(*ent)["id"].get<std::string>(), username});
    if (!user) return std::nullopt;
    std::string ticket = random_hex(20);  // 40 hex digits
    insert_row(db, "handoff_tickets", {"ticket_hash", "user_id", "expires_at"},
               {sha256_hex(ticket), *user, now_seconds() + ttl_s});
    return ticket;
}

void register_auth_routes(Router& r) {
    App& app = r.app();

    r.pub("POST", "/auth/headless-login", [&app](const Req& req, Res& res) {
        json body = body_json(req);
        BodyReader b(body, {"companyName", "username", "password", "productId"});
        std::string company = *b.text("companyName", true, 128);
        std::string username = *b.text("username", true, 128);
        std::string password = *b.str("password", true, 512);
        b.str("productId", false, 64);
        Db& db = app.db();
        // One refusal covers an unknown company, an unknown user and a wrong password, so the
        // answer does not tell which one was wrong.
        const char* refused = "公司名称、用户名或密码不正确";
        auto ent = find_enterprise(db, company);
        if (!ent) throw ApiError(401, refused);
        auto user = db.row("SELECT id, password_hash FROM users WHERE enterprise_id = ? AND username = ?",
                           {(*ent)["id"].get<std::string>(), username});
        if (!user || !verify_password(password, (*user)["password_hash"].get<std::string>()))
            throw ApiError(401, refused);
        // Disabled and SSO-enforced enterprises are reported only after the password checks pass,
        // so these 403s reach only callers with valid credentials.
        if ((*ent)["disabled"].get<bool>()) throw ApiError(403, "企业账号已停用,请联系商务恢复");
        if ((*ent)["sso_enforced"].get<bool>())
            throw ApiError(403, "该企业已启用强制 SSO 登录,请使用第三方账号登录");
        Tx tx(db);
        StartedSession started = start_session(app, db, (*user)["id"].get<std::string>());
        tx.commit();
        res.set_header("Set-Cookie", session_cookie_header(started.cookie, app.settings.refresh_token_ttl));
        send_json(res, started.tokens);
    });

    r.pub("POST", "/auth/refresh", [&app](const Req& req, Res& res) {
        // The body may be absent, but a missing or empty refreshToken is a 401.
        json body = body_json(req, true);
        BodyReader b(body, {"organizationId", "refreshToken"});
        auto org = b.str("organizationId", false, 128);
        auto token = b.str("refreshToken", false, 256);
        if (!token || token->empty()) throw ApiError(401, "refresh token required");
        Db& db = app.db();
        Tx tx(db);
        auto row = db.row(
            "SELECT t.session_id, t.expires_at, t.used_at, s.revoked_at, s.user_id, u.enterprise_id"
            " FROM refresh_tokens t JOIN sessions s ON s.id = t.session_id"
            " JOIN users u ON u.id = s.user_id WHERE t.token_hash = ?",
            {sha256_hex(*token)});
        // A token presented again after use is counted before it is refused.
        if (row && !(*row)["used_at"].is_null()) ++app.refresh_reuse_refusals;
        // Unknown, used, revoked and expired tokens share one message. A token whose session was
        // revoked by logout fails here even though the token itself is unused.
        if (!row || !(*row)["used_at"].is_null() || !(*row)["revoked_at"].is_null() ||
            (*row)["expires_at"].get<int64_t>() <= now_seconds())
            throw ApiError(401, "refresh token is unknown, used, revoked or expired");
        // organizationId, when given, must be the user's enterprise. Only its first 64 characters
        // are echoed back.
        if (org && !org->empty() && *org != (*row)["enterprise_id"].get<std::string>())
            throw ApiError(403, "the account is not a member of organisation " + org->substr(0, 64));
        // Single use: the token is spent even when two renewals race for it.
        if (db.run("UPDATE refresh_tokens SET used_at = ? WHERE token_hash = ? AND used_at IS NULL",
                   {now_seconds(), sha256_hex(*token)}) != 1) {
            // Reached when the update finds the token already spent. It is counted with the other
            // reuse refusals.
            ++app.refresh_reuse_refusals;
            throw ApiError(401, "refresh token is unknown, used, revoked or expired");
        }
        // The new tokens belong to the same session: sid stays the same, and only a new refresh
        // row is added.
        json tokens = issue_access(app, db, (*row)["user_id"].get<std::string>(),
                                   (*row)["session_id"].get<std::string>());
        tx.commit();
        // The counter is incremented only after commit, so refused or failed renewals are not
        // included.
        ++app.renewals;
        send_json(res, tokens);
    });

    r.pub("POST", "/auth/logout", [&app](const Req& req, Res& res) {
        Db& db = app.db();
        // Three credentials can each name a session: a bearer access token, the session cookie, or
        // a refresh token in the body. Every session found this way is revoked. None of them is
        // required, and the answer is 204 either way.
        std::string header = req.get_header_value("Authorization");
        if (header.rfind("Bearer ", 0) == 0) {
            // A session is named only by a token that verify_token accepts and that carries a
            // string sid.
            if (auto claims = verify_token(app.signing_key, trim(header.substr(7)), now_seconds());
                claims && claims->contains("sid") && (*claims)["sid"].is_string())
                db.run("UPDATE sessions SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL",
                       {now_seconds(), (*claims)["sid"].get<std::string>()});
        }
        // The console signs out with cookies only: the session cookie names the session to end.
        for (const auto& part : split_cookies(req.get_header_value("Cookie")))
            if (part.first == SESSION_COOKIE)
                db.run(
                    "UPDATE sessions SET revoked_at = ? WHERE revoked_at IS NULL AND id ="
                    " (SELECT session_id FROM session_cookies WHERE cookie_hash = ?)",
                    {now_seconds(), sha256_hex(part.second)});
        // The cookie is cleared whether or not a session was found.
        res.set_header("Set-Cookie", session_cookie_header("", 0));
        // A refresh token in a body ends its session too.
        json body = body_json(req, true);
        BodyReader b(body, {"refreshToken"});
        if (auto t = b.str("refreshToken", false, 256))
            db.run(
                "UPDATE sessions SET revoked_at = ? WHERE revoked_at IS NULL AND id ="
                " (SELECT session_id FROM refresh_tokens WHERE token_hash = ?)",
                {now_seconds(), sha256_hex(*t)});
        app.hub.publish();  // wakes the event streams so that those of the ended session close
        no_content(res);
    });

    r.pub("POST", "/auth/launcher-handoff", [&app](const Req& req, Res& res) {
        // Redeems the tickets made by mint_handoff_ticket.
        sign_in_with_ticket(app, body_json(req), res, "handoff_tickets",
                            "handoff ticket is unknown, used or expired");
    });

    // Answers whether the caller may use one product. The scopes must grant it, and the user's
    // product_access_denied flag must be 0.
    r.authed("GET", "/platform/products/" + ID + "/access",
             [&app](const Req& req, Res& res, const AuthContext& ctx) {
                 std::string product = req.matches[1];
                 if (!valid_product_id(product)) throw bad_request("unknown product id");
                 auto denied = app.db().scalar_int("SELECT product_access_denied FROM users WHERE id = ?",
                                                   {ctx.user_id});
                 // A user row that cannot be found counts as denied through value_or(1). A refusal
                 // is sent as a 403 body with authorized false rather than thrown as an error.
                 if (!grants_product(ctx.scopes, product) || denied.value_or(1) != 0) {
                     send_json(res,
                               {{"message", "当前账号未获授权使用此应用，请联系管理员单独授权。"},
                                {"productId", product},
                                {"authorized", false}},
                               403);
                     return;
                 }
                 send_json(res, {{"productId", product}, {"authorized", true}});
             });
}

}  // namespace sandbox

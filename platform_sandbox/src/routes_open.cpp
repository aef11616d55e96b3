// Open API keys and webhook subscriptions with their delivery history.
#include "http.h"
#include "seed.h"
#include "tokens.h"
#include "webhooks.h"

namespace sandbox {
namespace {

// Scope list that every route in this file passes on, either to require_scope or as r.write's
// scope argument; how a caller's scopes must match it is decided there.
const std::vector<std::string_view> OPEN_API = {"platform:monetization:manage",
                                                "monetization:webhook:manage"};

// The scopes column is stored as JSON text (see the insert in POST /api-keys) and is named in the
// shape's second group, as events is in HOOK_SHAPE.
const Shape KEY_SHAPE{{}, {"scopes"}, {}};
// A key's status follows from its revocation and expiry times.
const char* KEY_COLUMNS =
    "id, name, key_prefix AS keyPrefix, scopes, CASE WHEN revoked_at IS NOT NULL THEN 'revoked'"
    " WHEN expires_at IS NOT NULL AND expires_at <= ?9 THEN 'expired' ELSE 'active' END AS status,"
    " expires_at AS expiresAt, revoked_at AS revokedAt, created_at AS createdAt";
// isActive and hasSecret are computed in HOOK_COLUMNS (is_active, and whether secret_hash is set)
// and sit together in the shape's first group, while events, stored as JSON text, sits in the
// second.
const Shape HOOK_SHAPE{{"isActive", "hasSecret"}, {"events"}, {}};
// Only whether a secret hash exists is selected, never the hash itself, so no listing or response
// returns it.
const char* HOOK_COLUMNS =
    "id, url, events, is_active AS isActive, secret_hash IS NOT NULL AS hasSecret, created_at AS createdAt,"
    " updated_at AS updatedAt";
// Used by row_by_id to read a webhook back after POST and PATCH, so those responses have the same
// columns as the listing.
const Resource HOOKS{"webhooks", HOOK_COLUMNS, HOOK_SHAPE};

// ISO timestamp or date; dates mean the end of that day (UTC).
std::optional<std::string> normalise_expiry(const std::string& text) {
    // parse_iso_date fills day, which counts whole days, so day * 86400 + 86399 is the last second
    // (23:59:59) of that date.
    int64_t day = 0;
    // A bare date of exactly 10 characters becomes the end of that day, so a key dated 2030-05-01
    // stays active through that whole day.
    if (text.size() == 10 && parse_iso_date(text, day)) return iso_at(day * 86400 + 86399);
    // A timestamp of 16 or more characters with a valid date and a 'T' at index 10, such as
    // 2030-05-01T12:00, is returned as given. Only the date part and the T are checked.
    if (text.size() >= 16 && parse_iso_date(text.substr(0, 10), day) && text[10] == 'T') return text;
    // Anything else, including 11 to 15 characters or a missing 'T', yields nullopt, which POST
    // /api-keys turns into a 400.
    return std::nullopt;
}

// Dereferences the row unchecked, so it is meant for ids just inserted. The seven nulls fill ?2 to
// ?8, so now_iso() lands on ?9, which KEY_COLUMNS compares expires_at against.
json key_row(Db& db, const std::string& id) {
    return *db.row(std::string("SELECT ") + KEY_COLUMNS + " FROM api_keys WHERE id = ?1",
                   {id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, now_iso()}, KEY_SHAPE);
}

// Reads events through str_list with limits of 50 and 64. When required, an absent or empty list
// is refused, and any empty name is refused either way.
std::vector<std::string> read_events(const BodyReader& b, bool required) {
    auto events = b.str_list("events", required, 50, 64).value_or(std::vector<std::string>{});
    // Both callers pass required = true, so events:[] in POST or PATCH is a 400, not an empty
    // subscription.
    if (required && events.empty()) throw bad_request("events must name at least one event");
    for (const auto& e : events)
        if (e.empty()) throw bad_request("events must not hold empty names");
    return events;
}

}  // namespace

void register_open_routes(Router& r) {
    App& app = r.app();
    const std::string O = "/monetization/open";

    // Lists only the caller's enterprise's keys, newest first, with id breaking ties between equal
    // creation times. Status is computed per row against the current time bound to ?9.
    r.authed("GET", O + "/api-keys", [&app](const Req&, Res& res, const AuthContext& ctx) {
        require_scope(ctx, OPEN_API);
        send_json(res,
                  app.db().rows(std::string("SELECT ") + KEY_COLUMNS +
                                    " FROM api_keys WHERE enterprise_id = ?1 ORDER BY created_at DESC, id",
                                {ctx.enterprise_id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, now_iso()},
                                KEY_SHAPE));
    });

    // The scope list and the accepted body fields go to r.write, which is why this handler, unlike
    // the authed routes, does not call require_scope itself.
    r.write("POST", O + "/api-keys", OPEN_API, {"name", "scopes", "expiresAt"},
            [&app](const Req&, Res& res, const AuthContext& ctx, const BodyReader& b) {
                std::string name = *b.text("name", true, 128);
                // Scopes are optional; an absent list is stored as the JSON text [].
                auto scopes = b.str_list("scopes", false, 50, 64).value_or(std::vector<std::string>{});
                std::optional<std::string> expires;
                // The expiry is normalised before the future check, so a bare date is compared as
                // its 23:59:59 timestamp. The comparison with now_iso() is a text comparison.
                if (auto e = b.text("expiresAt", false, 40)) {
                    expires = normalise_expiry(*e);
                    if (!expires) throw bad_request("expiresAt must be an ISO date or timestamp");
                    if (*expires <= now_iso()) throw bad_request("expiresAt must be in the future");
                }
                // The key is shown once, here; only its hash is kept.
                std::string key = "ovk_" + random_hex(24);
                std::string id = new_id("key");
                Db& db = app.db();
                // key_prefix keeps the first 12 characters ("ovk_" plus 8 hex digits) for display.
                // Only the SHA-256 of the full key is stored, and expires_at is null when no
                // expiry was given.
                insert_row(db, "api_keys",
                           {"id", "enterprise_id", "name", "key_prefix", "key_hash", "scopes", "expires_at",
                            "created_at"},
                           {id, ctx.enterprise_id, name, key.substr(0, 12), sha256_hex(key),
                            json(scopes).dump(), expires, now_iso()});
                audit(db, ctx, "open_api_key.create", "mon_open_api_keys", id);
                // The key is read back so the response carries the computed status. apiKey is
                // added to this response alone.
                json out = key_row(db, id);
                out["apiKey"] = key;
                send_json(res, out, 201);
            });

    r.authed("DELETE", O + "/api-keys/" + ID, [&app](const Req& req, Res& res, const AuthContext& ctx) {
        require_scope(ctx, OPEN_API);
        std::string id = req.matches[1];
        Db& db = app.db();
        // The ownership check comes first, so a key of another enterprise answers 404 rather than
        // being revoked.
        if (!db.scalar_int("SELECT 1 FROM api_keys WHERE id = ? AND enterprise_id = ?",
                           {id, ctx.enterprise_id}))
            throw not_found("no such API key");
        // The revoked_at IS NULL guard keeps the first revocation time. Revoking again still
        // answers 204 and writes another audit entry.
        db.run("UPDATE api_keys SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL", {now_iso(), id});
        audit(db, ctx, "open_api_key.revoke", "mon_open_api_keys", id);
        no_content(res);
    });

    r.authed("GET", O + "/webhooks", [&app](const Req&, Res& res, const AuthContext& ctx) {
        require_scope(ctx, OPEN_API);
        send_json(res,
                  app.db().rows(std::string("SELECT ") + HOOK_COLUMNS +
                                    " FROM webhooks WHERE enterprise_id = ? ORDER BY created_at DESC, id",
                                {ctx.enterprise_id}, HOOK_SHAPE));
    });

    r.write("POST", O + "/webhooks", OPEN_API, {"url", "events", "isActive", "secret"},
            [&app](const Req&, Res& res, const AuthContext& ctx, const BodyReader& b) {
                std::string url = *b.text("url", true, 2048);
                // webhook_url_refusal returns a message when it refuses the URL, under the rules
                // selected by the test-mode setting; that message becomes the 400 text.
                if (auto refusal = webhook_url_refusal(url, app.settings.webhook_test_mode))
                    throw bad_request(*refusal);
                auto events = read_events(b, true);
                // A new subscription is active unless isActive is false.
                bool active = b.boolean("isActive").value_or(true);
                // An absent or empty secret stores a null hash; otherwise only its SHA-256 is
                // kept.
                auto secret = b.str("secret", false, 256);
                std::string id = new_id("whk");
                Db& db = app.db();
                insert_row(db, "webhooks",
                           {"id", "enterprise_id", "url", "events", "is_active", "secret_hash", "created_at",
                            "updated_at"},
                           {id, ctx.enterprise_id, url, json(events).dump(), active,
                            secret && !secret->empty() ? Arg(sha256_hex(*secret)) : Arg(nullptr), now_iso(),
                            now_iso()});
                audit(db, ctx, "webhook.create", "mon_webhook_subscriptions", id);
                send_json(res, row_by_id(db, HOOKS, id), 201);
            });

    r.write(
        "PATCH", O + "/webhooks/" + ID, OPEN_API, {"url", "events", "isActive", "secret"},
        [&app](const Req& req, Res& res, const AuthContext& ctx, const BodyReader& b) {
            // Every field is optional. A URL is checked only when given.
            auto url = b.text("url", false, 2048);
            if (url) {
                if (auto refusal = webhook_url_refusal(*url, app.settings.webhook_test_mode))
                    throw bad_request(*refusal);
            }
            std::optional<std::string> events;
            // events is touched only when the key is present, and then it must name at least one
            // event.
            if (b.has("events")) events = json(read_events(b, true)).dump();
            auto active = b.boolean("isActive");
            auto secret = b.str("secret", false, 256);
            std::string id = req.matches[1];
            Db& db = app.db();
            // Each absent field is bound as null, and COALESCE then keeps the stored value. An
            // empty secret is also bound as null, so it leaves the current hash as it is.
            // updated_at is always set. run returns the affected row count, and zero (an unknown
            // id or another enterprise's webhook) becomes 404.
            if (db.run(
                    "UPDATE webhooks SET url = COALESCE(?, url), events = COALESCE(?, events), is_active = "
                    "COALESCE(?, is_active),"
                    " secret_hash = COALESCE(?, secret_hash), updated_at = ? WHERE id = ? AND enterprise_id "
                    "= ?",
                    {url, events, active ? Arg(*active) : Arg(nullptr),
                     secret && !secret->empty() ? Arg(sha256_hex(*secret)) : Arg(nullptr), now_iso(), id,
                     ctx.enterprise_id}) == 0)
                throw not_found("no such webhook");
            audit(db, ctx, "webhook.update", "mon_webhook_subscriptions", id);
            send_json(res, row_by_id(db, HOOKS, id));
        });

    r.authed("DELETE", O + "/webhooks/" + ID, [&app](const Req& req, Res& res, const AuthContext& ctx) {
        require_scope(ctx, OPEN_API);
        std::string id = req.matches[1];
        Db& db = app.db();
        // The row is deleted outright, and the enterprise condition makes another enterprise's
        // webhook a 404.
        if (db.run("DELETE FROM webhooks WHERE id = ? AND enterprise_id = ?", {id, ctx.enterprise_id}) == 0)
            throw not_found("no such webhook");
        audit(db, ctx, "webhook.delete", "mon_webhook_subscriptions", id);
        no_content(res);
    });

    r.authed(
        "GET", O + "/webhooks/" + ID + "/deliveries",
        [&app](const Req& req, Res& res, const AuthContext& ctx) {
            require_scope(ctx, OPEN_API);
            std::string id = req.matches[1];
            // Defaults to 50 when limit is absent; 1 and 1000 are the bounds handed to query_int.
            int64_t limit = query_int(req, "limit", 1, 1000).value_or(50);
            Db& db = app.db();
            // The delivery query filters only by webhook_id, so this ownership check is what keeps
            // another enterprise's history hidden.
            if (!db.scalar_int("SELECT 1 FROM webhooks WHERE id = ? AND enterprise_id = ?",
                               {id, ctx.enterprise_id}))
                throw not_found("no such webhook");
            send_json(
                res,
                db.rows(
                    "SELECT id, event, status, attempts, status_code AS statusCode, created_at AS createdAt"
                    " FROM webhook_deliveries WHERE webhook_id = ? ORDER BY created_at DESC, id LIMIT ?",
                    {id, limit}));
        });
}

}  // namespace sandbox

// Ad source registry, network accounts and integration credential routes.
#include <algorithm>

#include "http.h"
#include "seed.h"
#include "tokens.h"
#include "visibility.h"

namespace sandbox {
namespace {

// The three array-like network columns go in Shape's second slot. SETTING_SHAPE uses the same slot
// for metadata, which is written as dumped JSON text.
const Shape NETWORK_SHAPE{{}, {"supportedPlacements", "supportedCurrencies", "credentialSchema"}, {}};
const char* NETWORK_COLUMNS =
    "network, auth_type AS authType, placements AS supportedPlacements, currencies AS supportedCurrencies,"
    " credential_schema AS credentialSchema, revenue_granularity AS revenueGranularity";
const char* ACCOUNT_COLUMNS =
    "id, external_account_id AS externalAccountId, network, enterprise_id AS enterpriseId, status,"
    " created_at AS createdAt";
const Resource ACCOUNTS{"network_accounts", ACCOUNT_COLUMNS};
const Shape SETTING_SHAPE{{"enabled"}, {"metadata"}, {}};
const char* SETTING_COLUMNS =
    "id, owner_type AS ownerType, network, credential_ref AS credentialRef, provider, mode, cred_type AS "
    "credType,"
    " external_account_id AS externalAccountId, api_version AS apiVersion, enabled, metadata,"
    " enterprise_id AS enterpriseId, updated_at AS updatedAt";
const Resource SETTINGS{"integration_settings", SETTING_COLUMNS, SETTING_SHAPE};

const std::vector<std::string_view> ACCOUNT_READ = {
    "monetization:account:manage", "monetization:ad-unit:read", "monetization:network:read",
    "platform:monetization:read", "platform:monetization:manage"};
const std::vector<std::string_view> ACCOUNT_WRITE = {"monetization:account:manage",
                                                     "platform:monetization:manage"};

void require_network(Db& db, const std::string& network) {
    // scalar_int gives an empty optional when no row matches, so any name absent from networks is
    // rejected. At most the first 64 characters of the name are echoed back.
    if (!db.scalar_int("SELECT 1 FROM networks WHERE network = ?", {network}))
        throw bad_request("unknown network: " + network.substr(0, 64));
}

// Outside aggregators whose reports the platform can fetch with an API key. They are no ad sources of
// the registry, so they are known here rather than in the networks table.
const std::vector<std::string> AGGREGATORS = {"aggregator_x"};

void require_network_or_aggregator(Db& db, const std::string& network) {
    // Names listed in AGGREGATORS pass without a table lookup. Any other name must be a row of
    // networks.
    if (std::find(AGGREGATORS.begin(), AGGREGATORS.end(), network) != AGGREGATORS.end()) return;
    require_network(db, network);
}

constexpr int64_t OAUTH_TTL = 600;

const char* VAULT_COLUMNS =
    "id, 'vault://' || id AS ref, network, kind, enterprise_id AS enterpriseId, created_at AS createdAt";

// Validates ownerType and returns the caller's own enterprise id whichever type was chosen, so
// every setting row is stored under the caller's enterprise. "platform" additionally needs the
// platform view, and any other text is rejected.
std::string owner_enterprise(const AuthContext& ctx, const std::string& owner_type) {
    if (owner_type != "platform" && owner_type != "enterprise")
        throw bad_request("ownerType must be \"platform\" or \"enterprise\"");
    if (owner_type == "platform" && ctx.view != RoleView::Platform)
        throw ApiError(403, "only the platform may set platform-wide credentials");
    return ctx.enterprise_id;
}

}  // namespace

void register_supply_routes(Router& r) {
    App& app = r.app();
    const std::string M = "/monetization";

    r.authed("GET", M + "/networks", [&app](const Req&, Res& res, const AuthContext&) {
        send_json(res,
                  app.db().rows(std::string("SELECT ") + NETWORK_COLUMNS + " FROM networks ORDER BY sort", {},
                                NETWORK_SHAPE));
    });

    // Adds linkedAccounts, the count of caller-visible accounts on this network. The enterprise id
    // is bound first for the visibility clause, so the network is bound as ?2. A count that yields
    // no value becomes 0.
    r.authed(
        "GET", M + "/networks/" + ID + "/meta", [&app](const Req& req, Res& res, const AuthContext& ctx) {
            Db& db = app.db();
            auto n = db.row(std::string("SELECT ") + NETWORK_COLUMNS + " FROM networks WHERE network = ?",
                            {std::string(req.matches[1])}, NETWORK_SHAPE);
            if (!n) throw not_found("no such network");
            (*n)["linkedAccounts"] =
                db.scalar_int(
                      "SELECT COUNT(*) FROM network_accounts WHERE network = ?2 AND " + visible_where(ctx),
                      {ctx.enterprise_id, std::string(req.matches[1])})
                    .value_or(0);
            send_json(res, *n);
        });

    r.list(M + "/accounts", ACCOUNT_READ, ACCOUNTS, "created_at, id");

    // Links an account through a credential already stored for the caller's enterprise. That
    // credential must exist for the enterprise and match the given network, or the request fails
    // before anything is written.
    r.write(
        "POST", M + "/accounts/link", ACCOUNT_WRITE, {"network", "vaultCredentialId", "externalAccountId"},
        [&app](const Req&, Res& res, const AuthContext& ctx, const BodyReader& b) {
            std::string network = *b.text("network", true, 64);
            std::string vault = *b.text("vaultCredentialId", true, 128);
            auto external = b.text("externalAccountId", false, 128);
            Db& db = app.db();
            require_network(db, network);
            // A stored credential serves only its own enterprise: not even the platform or a parent agent
            // links an account with another tenant's authorization.
            auto cred = db.row(
                "SELECT enterprise_id, network FROM vault_credentials WHERE id = ?2 AND enterprise_id = ?1",
                {ctx.enterprise_id, vault});
            if (!cred)
                throw not_found("no stored credential " + vault.substr(0, 64) + " for this enterprise");
            if ((*cred)["network"] != network)
                throw bad_request("the stored credential belongs to another network");
            std::string id = new_id("acct");
            // The row takes the credential's enterprise id, which the query above forces to equal
            // the caller's. With an externalAccountId the status starts as "active"; without one
            // it starts as "pending_verification".
            insert_row(db, "network_accounts",
                       {"id", "enterprise_id", "network", "external_account_id", "vault_credential_id",
                        "status", "created_at"},
                       {id, (*cred)["enterprise_id"].get<std::string>(), network, external, vault,
                        external ? "active" : "pending_verification", now_iso()});
            audit(db, ctx, "account.link", "mon_network_accounts", id);
            // Answers 201 with the new row read back through ACCOUNT_COLUMNS, so the reply has the
            // same field names as the listing route.
            send_json(res, row_by_id(db, ACCOUNTS, id), 201);
        });

    // The caller's own stored credentials (by id when linking an account, by "vault://id" in a credential
    // route). Only references: the secrets themselves never leave the server.
    r.authed("GET", M + "/vault-credentials", [&app](const Req& req, Res& res, const AuthContext& ctx) {
        require_scope(ctx, ACCOUNT_READ);
        // An absent network binds as NULL, which makes "?2 IS NULL" true and lists every network
        // of the enterprise; a given network filters to it. Rows come newest first, with ties
        // broken by id.
        auto network = query_str(req, "network", 64);
        send_json(res, app.db().rows(std::string("SELECT ") + VAULT_COLUMNS +
                                         " FROM vault_credentials WHERE enterprise_id = ?1"
                                         " AND (?2 IS NULL OR network = ?2) ORDER BY created_at DESC, id",
                                     {ctx.enterprise_id, network}));
    });

    // Authorizing at an OAuth ad source: the console starts an attempt, the user grants it in the system
    // browser on the provider's page (here the stand-in's own), and the console asks for the outcome. The
    // granted credential belongs to the enterprise and user that started the attempt.
    r.write(
        "POST", M + "/oauth/authorizations", ACCOUNT_WRITE, {"network"},
        [&app](const Req& req, Res& res, const AuthContext& ctx, const BodyReader& b) {
            std::string network = *b.text("network", true, 64);
            Db& db = app.db();
            // One lookup serves two checks. No row means an unknown network; a row with another
            // auth_type means the network does not use OAuth.
            auto auth = db.scalar_text("SELECT auth_type FROM networks WHERE network = ?", {network});
            if (!auth) throw bad_request("unknown network: " + network.substr(0, 64));
            if (*auth != "oauth") throw bad_request("network " + network + " does not authorize by OAuth");
            // The random id doubles as the state in authorizeUrl, and the consent page and
            // callback find the attempt by it. It stays usable for OAUTH_TTL, 600 seconds.
            std::string id = random_hex(16);
            insert_row(db, "oauth_authorizations",
                       {"id", "enterprise_id", "user_id", "network", "status", "expires_at", "created_at"},
                       {id, ctx.enterprise_id, ctx.user_id, network, "pending", now_seconds() + OAUTH_TTL,
                        now_iso()});
            // authorizeUrl is built from the request's Host header over plain http. It points the
            // browser at the consent page on this same server.
            std::string host = req.get_header_value("Host");
            send_json(res,
                      {{"id", id},
                       {"network", network},
                       {"status", "pending"},
                       {"authorizeUrl", "http://" + host + API + "/oauth-provider/authorize?state=" + id}},
                      201);
        });

    // Polled by the console. The query also matches enterprise and user, so an attempt is visible
    // only to the user who started it.
    r.authed("GET", M + "/oauth/authorizations/" + ID,
             [&app](const Req& req, Res& res, const AuthContext& ctx) {
                 require_scope(ctx, ACCOUNT_READ);
                 Db& db = app.db();
                 auto row = db.row(
                     "SELECT id, network, status, vault_credential_id AS vaultCredentialId, expires_at AS "
                     "expiresAt"
                     " FROM oauth_authorizations WHERE id = ? AND enterprise_id = ? AND user_id = ?",
                     {std::string(req.matches[1]), ctx.enterprise_id, ctx.user_id});
                 // Another user's attempt does not exist for the caller.
                 if (!row) throw not_found("no such authorization");
                 // A pending attempt past its time is reported as expired without writing
                 // anything. With expiresAt 1000 and now 1000 the reply says expired, which
                 // matches the consent page's demand of expires_at > now.
                 if ((*row)["status"] == "pending" && (*row)["expiresAt"].get<int64_t>() <= now_seconds())
                     (*row)["status"] = "expired";
                 // expiresAt is used only for the check above and is removed from the reply.
                 row->erase("expiresAt");
                 send_json(res, *row);
             });

    // The stand-in provider's consent page, opened in the system browser (no console token there).
    r.pub("GET", "/oauth-provider/authorize", [&app](const Req& req, Res& res) {
        std::string state = query_str(req, "state", 64).value_or("");
        Db& db = app.db();
        auto row = db.row(
            "SELECT o.network, e.name FROM oauth_authorizations o JOIN enterprises e ON e.id = "
            "o.enterprise_id"
            " WHERE o.id = ? AND o.status = 'pending' AND o.expires_at > ?",
            {state, now_seconds()});
        if (!row) throw bad_request("the authorization is unknown, finished or expired; start again");
        std::string network = html_escape((*row)["network"].get<std::string>());
        // Shared prefix of the Allow and Deny links, which differ only in decision. "&amp;" is the
        // HTML spelling of '&' inside the attribute.
        std::string link = API + "/oauth-provider/callback?state=" + state + "&amp;decision=";
        res.set_content(
            "<!doctype html><html><head><meta charset=\"utf-8\"><title>Authorize " + network +
                " (sandbox)</title><style>body{font-family:sans-serif;max-width:32rem;margin:3rem auto}"
                "a{display:inline-block;padding:.6rem 1rem;margin:.4rem .4rem 0 0;border:1px solid #ccc;"
                "border-radius:8px;text-decoration:none;color:#222}</style></head><body><h1>" +
                network + "</h1><p>Let <strong>Orvane Monetization</strong> read the reports of <strong>" +
                html_escape((*row)["name"].get<std::string>()) + "</strong>?</p><a id=\"allow\" href=\"" +
                link + "allow\">Allow</a><a id=\"deny\" href=\"" + link + "deny\">Deny</a></body></html>",
            "text/html; charset=utf-8");
    });

    r.pub("GET", "/oauth-provider/callback", [&app](const Req& req, Res& res) {
        std::string state = query_str(req, "state", 64).value_or("");
        // Only the exact text "allow" grants. Any other value, or a missing decision, counts as a
        // denial.
        bool allow = query_str(req, "decision", 8).value_or("") == "allow";
        Db& db = app.db();
        Tx tx(db);
        auto row = db.row(
            "SELECT enterprise_id, network FROM oauth_authorizations WHERE id = ? AND status = 'pending'"
            " AND expires_at > ?",
            {state, now_seconds()});
        if (!row) throw bad_request("the authorization is unknown, finished or expired; start again");
        std::optional<std::string> vault;
        // On allow, a credential of kind oauth is stored for the enterprise that started the
        // attempt. Its fingerprint is the first 16 hex characters of the SHA-256 of fresh random
        // text, since no secret arrives here.
        if (allow) {
            vault = new_id("vault");
            insert_row(
                db, "vault_credentials",
                {"id", "enterprise_id", "network", "kind", "fingerprint", "created_at"},
                {*vault, (*row)["enterprise_id"].get<std::string>(), (*row)["network"].get<std::string>(),
                 "oauth", sha256_hex(random_hex(16)).substr(0, 16), now_iso()});
        }
        // On deny, vault stays empty and no credential is created. Either status ends the pending
        // state, so the consent page and this callback reject the same id afterwards.
        db.run("UPDATE oauth_authorizations SET status = ?, vault_credential_id = ? WHERE id = ?",
               {allow ? "granted" : "denied", vault, state});
        tx.commit();
        res.set_content(std::string("<!doctype html><html><head><meta charset=\"utf-8\"><title>Done</title>"
                                    "</head><body><p id=\"outcome\">") +
                            (allow ? "Authorized." : "Not authorized.") +
                            " You can close this page and return to Orvane Monetization.</p></body></html>",
                        "text/html; charset=utf-8");
    });

    // Lists the settings the caller may see, plus every platform-wide row. "owner_type DESC" puts
    // "platform" before "enterprise" because 'p' sorts after 'e'; rows are then ordered by network
    // and id.
    r.authed("GET", M + "/integration-settings", [&app](const Req&, Res& res, const AuthContext& ctx) {
        require_scope(ctx, ACCOUNT_READ);
        send_json(res, app.db().rows(std::string("SELECT ") + SETTING_COLUMNS +
                                         " FROM integration_settings WHERE " + visible_where(ctx) +
                                         " OR owner_type = 'platform' ORDER BY owner_type DESC, network, id",
                                     {ctx.enterprise_id}, SETTING_SHAPE));
    });

    r.write(
        "POST", M + "/integration-settings", ACCOUNT_WRITE,
        {"ownerType", "network", "credentialRef", "provider", "mode", "credType", "externalAccountId",
         "apiVersion", "enabled"},
        [&app](const Req&, Res& res, const AuthContext& ctx, const BodyReader& b) {
            std::string owner = *b.text("ownerType", true, 16);
            std::string ent = owner_enterprise(ctx, owner);
            std::string network = *b.text("network", true, 64);
            Db& db = app.db();
            require_network(db, network);
            auto ref = b.text("credentialRef", false, 256);
            if (ref) {
                // References point at credentials stored here: "vault://<id>".
                std::string id = ref->rfind("vault://", 0) == 0 ? ref->substr(8) : *ref;
                // The credential must pass the same visibility clause the listing routes use, or
                // the setting is refused.
                if (!db.scalar_int("SELECT 1 FROM vault_credentials WHERE id = ?2 AND " + visible_where(ctx),
                                   {ctx.enterprise_id, id}))
                    throw bad_request("credentialRef does not name a stored credential of this enterprise");
                ref = "vault://" + id;
            }
            std::string id = new_id("ints");
            // Optional texts are stored as read, and enabled defaults to true when the body leaves
            // it out.
            insert_row(
                db, "integration_settings",
                {"id", "enterprise_id", "owner_type", "network", "credential_ref", "provider", "mode",
                 "cred_type", "external_account_id", "api_version", "enabled", "updated_at"},
                {id, ent, owner, network, ref, b.text("provider", false, 64), b.text("mode", false, 32),
                 b.text("credType", false, 32), b.text("externalAccountId", false, 128),
                 b.text("apiVersion", false, 32), b.boolean("enabled").value_or(true), now_iso()});
            audit(db, ctx, "integration_setting.create", "mon_integration_settings", id);
            send_json(res, row_by_id(db, SETTINGS, id), 201);
        });

    r.write("POST", M + "/integration-settings/credentials", ACCOUNT_WRITE,
            {"ownerType", "network", "apiKey", "apiSecret", "externalAccountId", "apiVersion", "enabled",
             "metadata"},
            [&app](const Req&, Res& res, const AuthContext& ctx, const BodyReader& b) {
                std::string owner = *b.text("ownerType", true, 16);
                std::string ent = owner_enterprise(ctx, owner);
                std::string network = *b.text("network", true, 64);
                std::string api_key = *b.text("apiKey", true, 512);
                auto secret = b.text("apiSecret", false, 512);
                json metadata = json::object();
                // Only reportEndpoint, authHeaderName and secretHeaderName are read from metadata.
                // The endpoint must be an http(s) URL. Keys that are left out are missing from the
                // stored object rather than set empty.
                if (b.has("metadata")) {
                    BodyReader m(b.raw("metadata"), {"reportEndpoint", "authHeaderName", "secretHeaderName"});
                    if (auto ep = m.text("reportEndpoint", false, 2048)) {
                        if (!is_http_url(*ep))
                            throw bad_request("metadata.reportEndpoint must be an http(s) URL");
                        metadata["reportEndpoint"] = *ep;
                    }
                    if (auto h = m.text("authHeaderName", false, 64)) metadata["authHeaderName"] = *h;
                    if (auto h = m.text("secretHeaderName", false, 64)) metadata["secretHeaderName"] = *h;
                }
                Db& db = app.db();
                // Unlike the other credential routes, this one also accepts aggregator names,
                // which have no row in networks.
                require_network_or_aggregator(db, network);
                // The transaction starts only after every input check. It covers the credential
                // row, the setting row, the audit entry and the read-back.
                Tx tx(db);
                // Secrets are kept only as a fingerprint: nothing ever shows them again.
                std::string vault = new_id("vault");
                // The fingerprint is the first 16 hex characters of the SHA-256 of key, newline
                // and secret (empty when none). The newline keeps key "ab" with secret "c" apart
                // from key "a" with secret "bc".
                insert_row(db, "vault_credentials",
                           {"id", "enterprise_id", "network", "kind", "fingerprint", "created_at"},
                           {vault, ent, network, "api_key",
                            sha256_hex(api_key + "\n" + secret.value_or("")).substr(0, 16), now_iso()});
                std::string id = new_id("ints");
                // The setting points at the new credential and is fixed to provider "aggregator"
                // and mode "api". credType records whether a secret came with the key.
                insert_row(
                    db, "integration_settings",
                    {"id", "enterprise_id", "owner_type", "network", "credential_ref", "provider", "mode",
                     "cred_type", "external_account_id", "api_version", "enabled", "metadata", "updated_at"},
                    {id, ent, owner, network, "vault://" + vault, "aggregator", "api",
                     secret ? "api_key_secret" : "api_key", b.text("externalAccountId", false, 128),
                     b.text("apiVersion", false, 32), b.boolean("enabled").value_or(true), metadata.dump(),
                     now_iso()});
                audit(db, ctx, "integration_credential.create", "mon_integration_settings", id);
                // The row is read back inside the transaction, before commit, so the reply is the
                // row exactly as written.
                json out = row_by_id(db, SETTINGS, id);
                tx.commit();
                send_json(res, out, 201);
            });
}

}  // namespace sandbox

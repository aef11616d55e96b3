// Media apps, ad spaces and ad units.
#include <algorithm>
#include <cctype>

#include "http.h"
#include "seed.h"
#include "tokens.h"
#include "visibility.h"

namespace sandbox {
namespace {

const std::vector<std::string_view> INVENTORY_READ = {
    "monetization:ad-unit:read", "monetization:account:manage", "platform:monetization:read",
    "platform:monetization:manage"};
const std::vector<std::string_view> APP_CREATE = {"monetization:app:create", "monetization:ad-unit:create",
                                                  "platform:monetization:manage"};
const std::vector<std::string_view> UNIT_CREATE = {"monetization:ad-unit:create",
                                                   "platform:monetization:manage"};

// Both shapes put allowedOrigins, countries and enabledNetworks in the middle list and enabled and
// serverVerify in the first. The routes write the middle-list columns as dumped JSON arrays and
// the first-list columns as 0 or 1.
const Shape APP_SHAPE{{}, {"allowedOrigins"}, {}};
// Each column is aliased to the camelCase key the API returns. adSpaceCount is a correlated
// subquery, so it is recomputed on every read and never stored. A freshly created app therefore
// reports 0.
const char* APP_COLUMNS =
    "a.id, a.name, a.platform, a.package_name AS packageName, a.app_key AS appKey,"
    " (SELECT COUNT(*) FROM ad_spaces s WHERE s.app_id = a.id) AS adSpaceCount, a.status,"
    " a.allowed_origins AS allowedOrigins, a.enterprise_id AS enterpriseId, a.created_at AS createdAt";
// The table carries the alias a that the column list uses, so the key column is passed qualified
// as a.id. SPACES and UNITS have no alias and leave this argument out.
const Resource APPS{"media_apps a", APP_COLUMNS, APP_SHAPE, "a.id"};
const Shape SPACE_SHAPE{{"enabled"}, {"countries"}, {}};
const char* SPACE_COLUMNS =
    "id, app_id AS appId, name, ad_format AS adFormat, area, countries, frequency_daily AS frequencyDaily, "
    "enabled,"
    " status, enterprise_id AS enterpriseId, created_at AS createdAt";
const Resource SPACES{"ad_spaces", SPACE_COLUMNS, SPACE_SHAPE};
const Shape UNIT_SHAPE{{"enabled", "serverVerify"}, {}, {}};
const char* UNIT_COLUMNS =
    "id, name, network, ad_format AS adFormat, type_os AS typeOs, audit_status AS auditStatus, enabled,"
    " account_id AS accountId, app_bundle AS appBundle, site_domain AS siteDomain, site_id AS siteId,"
    " server_verify AS serverVerify, reward_count AS rewardCount, enterprise_id AS enterpriseId, created_at "
    "AS createdAt";
const Resource UNITS{"ad_units", UNIT_COLUMNS, UNIT_SHAPE};

// "https://Shop.Example.com/path" -> "https://shop.example.com"; nullopt when it is no http(s) origin.
std::optional<std::string> normalise_origin(const std::string& text) {
    // The input is trimmed before the check, so leading and trailing spaces around an origin do
    // not make it fail.
    std::string t = trim(text);
    if (!is_http_url(t)) return std::nullopt;
    auto scheme_end = t.find("://");
    auto host_end = t.find_first_of("/?#", scheme_end + 3);
    // With no delimiter, npos takes the rest of the string. Otherwise the length is host_end minus
    // the host's start index, scheme_end + 3.
    std::string host = t.substr(
        scheme_end + 3, host_end == std::string::npos ? std::string::npos : host_end - scheme_end - 3);
    if (host.empty() || host.find('@') != std::string::npos) return std::nullopt;
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // After lowercasing, only letters, digits, '.', '-', ':' for a port and brackets for an IPv6
    // literal are allowed. Any other character, such as '_' or '%', makes the whole entry invalid.
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' ||
              c == ']'))
            return std::nullopt;
    return t.substr(0, scheme_end + 3) + host;
}

// The caller lowercases first, because only a-z, digits, '.' and '-' pass. At least one dot is
// required, so "localhost" fails and "demo.myshopify.com" passes. A leading or trailing dot also
// fails, as does anything longer than 253 characters.
bool valid_hostname(const std::string& h) {
    if (h.empty() || h.size() > 253 || h.front() == '.' || h.back() == '.' ||
        h.find('.') == std::string::npos)
        return false;
    return std::all_of(h.begin(), h.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    });
}

}  // namespace

void register_inventory_routes(Router& r) {
    App& app = r.app();
    const std::string M = "/monetization";

    // The listing is ordered by creation time with id as a tiebreak, so apps created in the same
    // instant still keep a fixed order. Both names carry the a alias.
    r.list(M + "/media-apps", INVENTORY_READ, APPS, "a.created_at, a.id");

    r.write("POST", M + "/media-apps", APP_CREATE, {"name", "platform", "packageName", "status"},
            [&app](const Req&, Res& res, const AuthContext& ctx, const BodyReader& b) {
                // The true flag marks the field required, and the result is dereferenced at once
                // on that basis. The 128 sets the size limit for the name.
                std::string name = *b.text("name", true, 128);
                std::string platform = *b.word("platform", true, 16, {"android", "ios", "web", "h5"});
                auto package = b.text("packageName", false, 256);
                // Only android insists on a package name. For ios, web and h5 it may be absent and
                // is inserted as an empty optional.
                if (platform == "android" && !package) throw bad_request("Android 应用必须填写包名");
                std::string status = b.text("status", false, 16).value_or("pending");
                // The status is checked before the override below. A publisher who sends an
                // unknown value still gets a 400, while a known value such as "approved" is
                // quietly replaced by "pending".
                if (!one_of(status, {"pending", "approved", "enabled", "disabled", "rejected"}))
                    throw bad_request("unknown status");
                // New apps of publishers wait for the platform's review.
                if (ctx.view != RoleView::Platform) status = "pending";
                std::string id = new_id("app");
                Db& db = app.db();
                // The enterprise comes from the caller's token, not the body. app_key is generated
                // here once; the PATCH route below never touches it.
                insert_row(db, "media_apps",
                           {"id", "enterprise_id", "name", "platform", "package_name", "app_key", "status",
                            "created_at"},
                           {id, ctx.enterprise_id, name, platform, package, "ak_" + random_hex(14), status,
                            now_iso()});
                audit(db, ctx, "media_app.create", "mon_media_apps", id);
                // The response re-reads the row through APPS, so it has the same aliases and
                // adSpaceCount as the list route, and returns 201.
                send_json(res, row_by_id(db, APPS, id), 201);
            });

    r.write("PATCH", M + "/media-apps/" + ID, APP_CREATE, {"allowedOrigins", "name", "status"},
            [&app](const Req& req, Res& res, const AuthContext& ctx, const BodyReader& b) {
                std::string id = req.matches[1];
                Db& db = app.db();
                // The visibility check comes before any write, so an app the caller may not see is
                // never modified. Its returned enterprise is not needed here.
                require_visible(db, "media_apps", id, ctx, "media app");
                std::optional<std::string> origins;
                // Given countries below uses 250 and 3 for two-letter codes, the two numbers read
                // as at most 50 entries of up to 2048 characters each.
                if (auto list = b.str_list("allowedOrigins", false, 50, 2048)) {
                    json out = json::array();
                    for (const auto& o : *list) {
                        auto n = normalise_origin(o);
                        // The error echoes at most 128 characters of the offending entry.
                        if (!n) throw bad_request("not an http(s) origin: " + o.substr(0, 128));
                        if (std::find(out.begin(), out.end(), *n) == out.end()) out.push_back(*n);
                    }
                    origins = out.dump();
                }
                auto name = b.text("name", false, 128);
                auto status = b.text("status", false, 16);
                if (status) {
                    if (!one_of(*status, {"pending", "approved", "enabled", "disabled", "rejected"}))
                        throw bad_request("unknown status");
                    // Only the platform view may set status. Publishers can still rename an app or
                    // change its origins.
                    if (ctx.view != RoleView::Platform)
                        throw ApiError(403, "only the platform reviews media apps");
                }
                // Each field that was left out binds as NULL, so COALESCE keeps the stored value.
                // A body with none of the three fields changes nothing but is still audited.
                db.run(
                    "UPDATE media_apps SET allowed_origins = COALESCE(?, allowed_origins), name = "
                    "COALESCE(?, name),"
                    " status = COALESCE(?, status) WHERE id = ?",
                    {origins, name, status, id});
                audit(db, ctx, "media_app.update", "mon_media_apps", id);
                send_json(res, row_by_id(db, APPS, id));
            });

    r.authed(
        "GET", M + "/apps/(shopify|shoplazza)/install", [](const Req& req, Res& res, const AuthContext& ctx) {
            // This handler checks scope itself, since it is registered through authed rather than
            // write.
            require_scope(ctx, APP_CREATE);
            std::string platform = req.matches[1];
            // A missing shop becomes an empty string, which valid_hostname rejects. The
            // lowercasing below runs before validation, so "Demo.MyShopify.com" is accepted.
            std::string shop = trim(query_str(req, "shop", 253).value_or(""));
            for (char& c : shop) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (!valid_hostname(shop))
                throw bad_request("shop must be a shop domain such as demo.myshopify.com");
            // The state value is returned only inside the URL; this handler stores nothing.
            std::string state = random_hex(12);
            // matches[1] can only be shopify or shoplazza, from the route pattern. Each builds its
            // own authorize URL form on the shop's host.
            std::string url =
                platform == "shopify"
                    ? "https://" + shop +
                          "/admin/oauth/"
                          "authorize?client_id=orvane-monetization&scope=write_script_tags&state=" +
                          state
                    : "https://" + shop + "/admin/oauth/authorize?app=orvane-monetization&state=" + state;
            send_json(res, {{"url", url}, {"platform", platform}, {"shop", shop}});
        });

    r.list(M + "/ad-spaces", INVENTORY_READ, SPACES, "created_at, id");

    r.write("POST", M + "/ad-spaces", UNIT_CREATE,
            {"appId", "name", "adFormat", "area", "countries", "frequencyDaily"},
            [&app](const Req&, Res& res, const AuthContext& ctx, const BodyReader& b) {
                std::string app_id = *b.text("appId", true, 64);
                std::string name = *b.text("name", true, 128);
                std::string format = *b.word(
                    "adFormat", true, 32, {"feed", "splash", "banner", "interstitial", "rewarded", "native"});
                std::string area = *b.word("area", true, 16, {"overseas", "domestic", "global"});
                // A country list is required. Each entry must be "ALL" or exactly two uppercase
                // ASCII letters, so "US" passes, "us" and "USA" fail, and ["ALL","US"] is accepted
                // as is.
                auto countries = *b.str_list("countries", true, 250, 3);
                if (countries.empty()) throw bad_request("countries must name at least one country or ALL");
                for (const auto& c : countries)
                    if (c != "ALL" && (c.size() != 2 || !std::isupper(static_cast<unsigned char>(c[0])) ||
                                       !std::isupper(static_cast<unsigned char>(c[1]))))
                        throw bad_request("countries holds two-letter country codes or ALL");
                // frequencyDaily is limited to 0..1000000 and defaults to 0 when absent.
                int64_t freq = b.integer("frequencyDaily", 0, 1000000).value_or(0);
                Db& db = app.db();
                // The space is filed under the app's enterprise, returned by the visibility check,
                // not the caller's. A platform user adding a space to a publisher's app files it
                // under the publisher.
                std::string ent = require_visible(db, "media_apps", app_id, ctx, "media app");
                std::string id = new_id("space");
                // New spaces start enabled (1) with status pending. The countries are stored as a
                // JSON array string.
                insert_row(db, "ad_spaces",
                           {"id", "enterprise_id", "app_id", "name", "ad_format", "area", "countries",
                            "frequency_daily", "enabled", "status", "created_at"},
                           {id, ent, app_id, name, format, area, json(countries).dump(), freq, 1, "pending",
                            now_iso()});
                audit(db, ctx, "ad_space.create", "mon_ad_spaces", id);
                send_json(res, row_by_id(db, SPACES, id), 201);
            });

    r.list(M + "/ad-units", INVENTORY_READ, UNITS, "created_at, id");

    r.write(
        "POST", M + "/ad-units", UNIT_CREATE,
        {"accountId", "network", "name", "adFormat", "typeOs", "appBundle", "siteDomain", "siteId",
         "serverVerify", "rewardCount"},
        [&app](const Req&, Res& res, const AuthContext& ctx, const BodyReader& b) {
            std::string account = *b.text("accountId", true, 64);
            std::string network = *b.text("network", true, 64);
            std::string name = *b.text("name", true, 128);
            std::string format = *b.word("adFormat", true, 32,
                                         {"banner", "feed", "interstitial", "rewarded", "native", "splash"});
            std::string os = *b.word("typeOs", true, 16, {"android", "ios", "web"});
            std::optional<int64_t> verify;
            std::optional<int64_t> reward;
            // serverVerify and rewardCount are read, and required, only for the rewarded format.
            // For any other format both stay empty even if sent.
            if (format == "rewarded") {
                verify = *b.boolean("serverVerify", true) ? 1 : 0;
                reward = *b.integer("rewardCount", 1, 1000, true);
            }
            Db& db = app.db();
            // ctx.enterprise_id binds first for the clause from visible_where, so the account id
            // is addressed as ?2. An account the caller cannot see yields no row, the same as one
            // that does not exist.
            auto acc = db.row(
                "SELECT enterprise_id, network FROM network_accounts WHERE id = ?2 AND " + visible_where(ctx),
                {ctx.enterprise_id, account});
            if (!acc)
                throw not_found("no such account: " + account.substr(0, 64));  // others' do not exist here
            // The body's network must equal the account's stored network exactly, including case.
            if ((*acc)["network"] != network)
                throw bad_request("network does not match the account's network");
            std::string id = new_id("unit");
            // The unit belongs to the account's enterprise. It starts with audit_status pending
            // and enabled 0, unlike ad spaces, which start enabled.
            insert_row(db, "ad_units",
                       {"id", "enterprise_id", "account_id", "network", "name", "ad_format", "type_os",
                        "app_bundle", "site_domain", "site_id", "server_verify", "reward_count",
                        "audit_status", "enabled", "created_at"},
                       {id, (*acc)["enterprise_id"].get<std::string>(), account, network, name, format, os,
                        b.text("appBundle", false, 256), b.text("siteDomain", false, 253),
                        b.text("siteId", false, 128), verify, reward, "pending", 0, now_iso()});
            audit(db, ctx, "ad_unit.create", "mon_ad_units", id);
            send_json(res, row_by_id(db, UNITS, id), 201);
        });
}

}  // namespace sandbox

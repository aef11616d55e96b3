/*
 * Builds the sandbox's demo data: fixed tables of enterprises, users, SSO employees, ad sources,
 * credentials, apps, ad spaces and ad units, plus REPORT_DAYS days of report rows per unit. Date
 * helpers convert between day counts since 1970-01-01 and ISO strings, and seed_database dates
 * every row relative to the `today` it is given. report_figures and delivery_figures hash their
 * key strings with fnv1a and draw jitter from unit, so the same inputs always give the same
 * figures. After seed_database or add_bulk_merchants writes report_rows, rebuild_report_aggregates
 * recomputes report_daily and report_daily_network from them.
 */
#include "seed.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "tokens.h"

namespace sandbox {

// Counts days from 1970-01-01 using a March-based year, so the leap day falls at the end of the
// year, and 400-year eras of 146097 days; valid for negative years too. Trace for 1970-01-01: y
// becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097+135080-719468 = 0.
int64_t days_from_civil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    // Floor division for negative years, so that years before 0 land in the right era.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<int64_t>(era) * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of days_from_civil, returning "YYYY-MM-DD". Trace for z = 0: z becomes 719468, era 4,
// doe 135080, yoe 369, y 1969, doy 306, mp 10, d 1, m 1, and the printed year is 1969+1 = 1970,
// giving "1970-01-01".
std::string civil_from_days(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y + (m <= 2)), m, d);
    return buf;
}

// Accepts exactly "YYYY-MM-DD" with digits only, years 1970 to 2200 and a day that exists in that
// month. On success it writes the day count to `days`; on any failure it returns false and leaves
// `days` as it was.
bool parse_iso_date(std::string_view t, int64_t& days) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
    int parts[3] = {0, 0, 0};
    const size_t starts[3] = {0, 5, 8};
    const size_t lens[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (size_t i = 0; i < lens[p]; ++i) {
            char c = t[starts[p] + i];
            if (c < '0' || c > '9') return false;
            parts[p] = parts[p] * 10 + (c - '0');
        }
    // The day's upper bound is checked below; only its lower bound is checked here.
    if (parts[0] < 1970 || parts[0] > 2200 || parts[1] < 1 || parts[1] > 12 || parts[2] < 1) return false;
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: "2024-02-29" passes, but "2100-02-29" fails because 2100 is divisible by 100
    // and not by 400.
    int leap = (parts[0] % 4 == 0 && parts[0] % 100 != 0) || parts[0] % 400 == 0;
    if (parts[2] > mdays[parts[1] - 1] + (parts[1] == 2 ? leap : 0)) return false;
    days = days_from_civil(parts[0], static_cast<unsigned>(parts[1]), static_cast<unsigned>(parts[2]));
    return true;
}

// Whole seconds since the system clock's epoch, truncated toward zero.
int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Days since the epoch; this plain division is the floor only while the clock is past the epoch.
int64_t today_days() {
    return now_seconds() / 86400;
}

// Formats epoch seconds as "YYYY-MM-DDTHH:MM:SSZ". The day uses floor division so that negative
// times stay correct: s = -1 gives days -1 and rest 86399, which is "1969-12-31T23:59:59Z".
std::string iso_at(int64_t s) {
    int64_t days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
    int64_t rest = s - days * 86400;
    char buf[48];
    std::snprintf(buf, sizeof buf, "T%02lld:%02lld:%02lldZ", static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    return civil_from_days(days) + buf;
}

std::string now_iso() {
    return iso_at(now_seconds());
}

namespace {

// 64-bit FNV-1a with the standard offset basis and prime: each byte is XORed in and then
// multiplied, so the result depends on byte order as well as content.
uint64_t fnv1a(std::string_view s) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// A value in [0,1) drawn from a hash and a salt.
double unit(uint64_t h, uint64_t salt) {
    // Multiplying the salt by a large odd constant gives each salt its own spread-out start, so
    // unit(h, 2) and unit(h, 3) are unrelated even though they share h; the next lines are the
    // well-known SplitMix64 finalizer.
    uint64_t z = h + salt * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // Keeps the top 53 bits and divides by 2^53, so the result is an exact double in [0, 1) that
    // never reaches 1.
    return static_cast<double>(z >> 11) / 9007199254740992.0;
}

// Base eCPM per network, read by report_figures as money per thousand impressions; any other name,
// such as "mintegral", gets 4.8.
double network_ecpm(std::string_view network) {
    if (network == "admob") return 6.5;
    if (network == "adsense") return 4.2;
    if (network == "applovin") return 8.1;
    if (network == "unity") return 5.4;
    if (network == "pangle") return 3.6;
    return 4.8;
}

// Multiplier on eCPM and on campaign impressions; countries not listed, such as "BR", get 0.5.
double country_factor(std::string_view country) {
    if (country == "US") return 1.6;
    if (country == "JP") return 1.3;
    if (country == "DE") return 1.2;
    if (country == "CN") return 0.8;
    return 0.5;
}

// Share of requests an ad unit fills: most inventory is healthy (at least 90 %), Pixel Forge's fills
// poorly and Bluewave's sits just below, so the views and rows of the demo differ visibly.
struct FillBand {
    // The fill ratio is drawn uniformly from [low, low + spread): 48–72 % for unit_5/6, 78–88 %
    // for unit_7/8 and 90–98 % for the rest.
    double low, spread;
};
FillBand fill_band(std::string_view ad_unit) {
    if (ad_unit == "unit_5" || ad_unit == "unit_6") return {0.48, 0.24};
    if (ad_unit == "unit_7" || ad_unit == "unit_8") return {0.78, 0.1};
    return {0.9, 0.08};
}

// Rounds to the nearest integer, halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
int64_t to_i(double v) {
    return static_cast<int64_t>(std::llround(v));
}

// Scope lists are stored as JSON array text in users.scopes, exactly as written.
const char* PLATFORM_SCOPES =
    R"(["platform:monetization:read","platform:monetization:manage","platform:monetization:approve","platform:openclaw:admin","monetization:revenue:read","monetization:network:read","monetization:account:manage","monetization:ad-unit:read","monetization:ad-unit:create","monetization:app:create","monetization:placement:read","monetization:downline:read","monetization:agent:read","monetization:settlement:read","monetization:withdrawal:read","monetization:reconcile:read","monetization:campaign:read","monetization:campaign:create","monetization:creative:create","monetization:recharge:create","monetization:alert:read","monetization:alert:configure","monetization:ai-skill:act","monetization:webhook:manage","launcher:monetization:read"])";
const char* AGENT_SCOPES =
    R"(["monetization:downline:read","monetization:agent:read","monetization:revenue:read","monetization:settlement:read","monetization:withdrawal:read","monetization:withdrawal:create","monetization:alert:read","monetization:alert:configure","launcher:monetization:read"])";
const char* MERCHANT_SCOPES =
    R"(["monetization:revenue:read","monetization:account:manage","monetization:ad-unit:read","monetization:ad-unit:create","monetization:app:create","monetization:settlement:read","monetization:withdrawal:read","monetization:withdrawal:create","monetization:reconcile:read","monetization:alert:read","monetization:alert:configure","launcher:monetization:read"])";
const char* ADVERTISER_SCOPES =
    R"(["monetization:campaign:read","monetization:campaign:create","monetization:creative:create","monetization:recharge:create","launcher:monetization:read"])";

// The site is stored as site_domain for web units and as app_bundle otherwise (see the ad_units
// insert).
struct UnitSeed {
    const char *id, *merchant, *name, *network, *format, *os, *site;
};
const UnitSeed UNITS[] = {
    {"unit_1", "ent_lumen", "Lumen Puzzle Banner", "admob", "banner", "android",
     "puzzle.lumen-games.example"},
    {"unit_2", "ent_lumen", "Lumen Puzzle Rewarded", "applovin", "rewarded", "android",
     "puzzle.lumen-games.example"},
    {"unit_3", "ent_lumen", "Lumen Runner Interstitial", "unity", "interstitial", "ios",
     "runner.lumen-games.example"},
    {"unit_4", "ent_lumen", "Lumen Arcade Feed", "adsense", "native", "web", "arcade.lumen-games.example"},
    {"unit_5", "ent_pixel", "Pixel Quest Banner", "admob", "banner", "android", "quest.pixel-forge.example"},
    {"unit_6", "ent_pixel", "Pixel Quest Splash", "pangle", "splash", "android", "quest.pixel-forge.example"},
    {"unit_7", "ent_bluewave", "Bluewave Article Inline", "adsense", "native", "web",
     "news.bluewave.example"},
    {"unit_8", "ent_bluewave", "Bluewave Home Leaderboard", "admob", "banner", "web",
     "news.bluewave.example"},
    {"unit_9", "ent_ssoonly", "SSO Only Feed", "mintegral", "native", "android", "app.sso-only.example"},
};
// The second and third report sources are picked by index modulo 6, so that arithmetic depends on
// this array having six entries.
const char* NETWORKS[] = {"admob", "adsense", "applovin", "unity", "pangle", "mintegral"};
const char* COUNTRIES[] = {"US", "CN", "JP", "DE", "BR"};

}  // namespace

ReportFigures report_figures(std::string_view date, std::string_view ad_unit, std::string_view network,
                             std::string_view country, bool under_agent) {
    std::string key = std::string(date) + "|" + std::string(ad_unit) + "|" + std::string(network) + "|" +
                      std::string(country);
    uint64_t h = fnv1a(key);
    ReportFigures f{};
    // The base volume (1500 to 10500) hashes only unit and country, so a unit's traffic in one
    // country stays at a similar level across days and sources, while the per-row key adds ±20 %
    // below.
    double base = 1500.0 + 9000.0 * unit(fnv1a(std::string(ad_unit) + std::string(country)), 1);
    f.requests = to_i(base * (0.8 + 0.4 * unit(h, 2)));
    const FillBand band = fill_band(ad_unit);
    f.fills = to_i(static_cast<double>(f.requests) * (band.low + band.spread * unit(h, 3)));
    f.impressions = to_i(static_cast<double>(f.fills) * (0.88 + 0.11 * unit(h, 4)));
    f.clicks = to_i(static_cast<double>(f.impressions) * (0.004 + 0.025 * unit(h, 5)));
    double ecpm = network_ecpm(network) * country_factor(country) * (0.75 + 0.5 * unit(h, 6));
    f.gross_micros = to_i(static_cast<double>(f.impressions) / 1000.0 * ecpm * 1e6);
    // Margin and agent shares floor by integer division, and the fee takes the rest, so the three
    // always sum exactly to gross. Example: gross 1,000,001 gives margin 150,000, agent 50,000 and
    // fee 800,001.
    f.margin_micros = f.gross_micros * 15 / 100;
    f.agent_micros = under_agent ? f.gross_micros * 5 / 100 : 0;
    f.fee_micros = f.gross_micros - f.margin_micros - f.agent_micros;
    // The real fee is 94–100 % of the booked fee.
    f.fee_real_micros = to_i(static_cast<double>(f.fee_micros) * (0.94 + 0.06 * unit(h, 7)));
    return f;
}

// Campaign delivery for one day and country: base 700–1300 impressions per campaign, scaled by
// country_factor and ±20 %, clicks 0.8–2 % of impressions, and spend charged per click at
// bid_micros. The key has no network, unlike report_figures.
DeliveryFigures delivery_figures(std::string_view date, std::string_view campaign, std::string_view country,
                                 int64_t bid_micros) {
    uint64_t h = fnv1a(std::string(date) + "|" + std::string(campaign) + "|" + std::string(country));
    DeliveryFigures f{};
    double base = 700.0 + 600.0 * unit(fnv1a(std::string(campaign)), 1);
    f.impressions = to_i(base * country_factor(country) * (0.8 + 0.4 * unit(h, 2)));
    f.clicks = to_i(static_cast<double>(f.impressions) * (0.008 + 0.012 * unit(h, 3)));
    // Integer product; spend is zero whenever clicks round to zero.
    f.spend_micros = f.clicks * bid_micros;
    return f;
}

// Inserts the fixed demo data table by table, then REPORT_DAYS days of report rows, then the
// aggregates. Every timestamp is a fixed number of days before `today`, so reseeding on the same
// day gives the same dates.
void seed_database(Db& db, const std::string& demo_password, int64_t today) {
    // Epoch seconds of `back` days before today at `hour` o'clock UTC, 10:00 by default.
    auto day_iso = [&](int64_t back, int hour = 10) { return iso_at((today - back) * 86400 + hour * 3600); };

    insert_row(db, "meta", {"key", "value"}, {"seeded_day", civil_from_days(today)});

    // Enterprises: platform -> agents -> merchants; the advertiser buys from the platform directly.
    struct Ent {
        const char *id, *slug, *name, *kind, *parent, *sso;
        int enforced, disabled;
    };
    const Ent ents[] = {
        {"ent_orvane", "orvane", "Orvane Platform", "platform", nullptr, nullptr, 0, 0},
        {"ent_northstar", "northstar-agency", "Northstar Agency", "agent", "ent_orvane", nullptr, 0, 0},
        {"ent_harbor", "harbor-media", "Harbor Media", "agent", "ent_orvane", nullptr, 0, 0},
        {"ent_lumen", "lumen-games", "Lumen Games", "merchant", "ent_northstar", "feishu", 0, 0},
        {"ent_pixel", "pixel-forge", "Pixel Forge", "merchant", "ent_northstar", nullptr, 0, 0},
        {"ent_bluewave", "bluewave-news", "Bluewave News", "merchant", "ent_harbor", "dingtalk", 0, 0},
        {"ent_ssoonly", "sso-only", "SSO Only Ltd", "merchant", "ent_harbor", "feishu", 1, 0},
        {"ent_dormant", "dormant-studio", "Dormant Studio", "merchant", "ent_harbor", "wecom", 0, 1},
        {"ent_brightcart", "brightcart", "BrightCart", "advertiser", "ent_orvane", nullptr, 0, 0},
        {"ent_sunpeak", "sunpeak-outdoors", "Sunpeak Outdoors", "advertiser", "ent_orvane", nullptr, 0, 0},
    };
    // Null parent and SSO fields are bound as SQL NULL instead of a null char pointer.
    for (const auto& e : ents)
        insert_row(db, "enterprises",
                   {"id", "slug", "name", "kind", "parent_id", "sso_provider", "sso_enforced", "disabled"},
                   {e.id, e.slug, e.name, e.kind, e.parent ? Arg(e.parent) : Arg(nullptr),
                    e.sso ? Arg(e.sso) : Arg(nullptr), e.enforced, e.disabled});

    struct User {
        const char *id, *ent, *username, *email, *display, *scopes, *roles;
        int denied;
        bool sso_only;
    };
    const User users[] = {
        {"usr_ops_admin", "ent_orvane", "ops-admin", "ops-admin@orvane.example", "Ops Admin", PLATFORM_SCOPES,
         R"(["platform_admin"])", 0, false},
        {"usr_agent_lead", "ent_northstar", "agent-lead", "agent-lead@northstar.example", "Agent Lead",
         AGENT_SCOPES, R"(["agent_admin"])", 0, false},
        {"usr_publisher", "ent_lumen", "publisher", "publisher@lumen-games.example", "Lumen Publisher",
         MERCHANT_SCOPES, R"(["merchant_admin"])", 0, false},
        {"usr_buyer", "ent_brightcart", "buyer", "buyer@brightcart.example", "BrightCart Buyer",
         ADVERTISER_SCOPES, R"(["advertiser_admin"])", 0, false},
        {"usr_no_access", "ent_lumen", "no-access", "no-access@lumen-games.example", "No Access",
         R"(["monetization:revenue:read"])", "[]", 0, false},
        {"usr_access_denied", "ent_lumen", "access-denied", "access-denied@lumen-games.example",
         "Access Denied", MERCHANT_SCOPES, "[]", 1, false},
        {"usr_mei_lin", "ent_ssoonly", "mei.lin", "mei.lin@sso-only.example", "Mei Lin", MERCHANT_SCOPES,
         R"(["merchant_admin"])", 0, true},
        {"usr_pixel_owner", "ent_pixel", "owner", "owner@pixel-forge.example", "Pixel Owner", MERCHANT_SCOPES,
         R"(["merchant_admin"])", 0, false},
    };
    // Hashed once and shared by every user with a password, so all demo accounts log in with the
    // same demo_password.
    const std::string demo_hash = hash_password(demo_password);
    for (const auto& u : users)
        insert_row(db, "users",
                   {"id", "enterprise_id", "username", "email", "display_name", "password_hash", "scopes",
                    "roles", "product_access_denied"},
                   {u.id, u.ent, u.username, u.email, u.display,
                    // SSO-only members have no usable password.
                    u.sso_only ? hash_password(random_hex(24)) : demo_hash, u.scopes, u.roles, u.denied});

    // Employees the sandbox SSO provider page offers, each ending in one outcome.
    struct Emp {
        const char *id, *ent, *name, *email, *outcome, *user;
    };
    // Each employee's outcome string sets what the sandbox SSO page yields for them; user_id is
    // filled only where a users row is linked. emp_linked shares Mei Lin's e-mail address but has
    // no user.
    const Emp emps[] = {
        {"emp_mei", "ent_ssoonly", "Mei Lin", "mei.lin@sso-only.example", "ok", "usr_mei_lin"},
        {"emp_left", "ent_ssoonly", "Former Employee", "former@sso-only.example", "left", nullptr},
        {"emp_notfound", "ent_ssoonly", "Not On Roster", "stranger@sso-only.example", "not_found", nullptr},
        {"emp_notprov", "ent_ssoonly", "Not Provisioned", "newcomer@sso-only.example", "not_provisioned",
         nullptr},
        {"emp_noemail", "ent_ssoonly", "No E-mail", "", "no_email", nullptr},
        {"emp_nobinding", "ent_ssoonly", "Unbound Account", "unbound@sso-only.example", "no_binding",
         nullptr},
        {"emp_provider", "ent_ssoonly", "Provider Outage", "outage@sso-only.example", "provider_error",
         nullptr},
        {"emp_linked", "ent_ssoonly", "Link Account", "mei.lin@sso-only.example", "linked", nullptr},
        {"emp_linkfail", "ent_ssoonly", "Link Conflict", "conflict@sso-only.example", "link_failed", nullptr},
        {"emp_publisher", "ent_lumen", "Lumen Publisher", "publisher@lumen-games.example", "ok",
         "usr_publisher"},
        {"emp_blue", "ent_bluewave", "Bluewave Editor", "editor@bluewave.example", "not_provisioned",
         nullptr},
        {"emp_dormant", "ent_dormant", "Dormant Owner", "owner@dormant.example", "ok", nullptr},
    };
    for (const auto& e : emps)
        insert_row(db, "sso_employees", {"id", "enterprise_id", "name", "email", "outcome", "user_id"},
                   {e.id, e.ent, e.name, e.email, e.outcome, e.user ? Arg(e.user) : Arg(nullptr)});

    // Ad sources.
    const char* oauth_schema =
        R"([{"fieldCode":"oauth","label":"Google account","type":"oauth","required":true,"helpText":"Sign in with the publisher account","customComponent":"oauth-button"},{"fieldCode":"publisherId","label":"Publisher ID","type":"text","required":true}])";
    const char* key_schema =
        R"([{"fieldCode":"apiKey","label":"API key","type":"password","required":true},{"fieldCode":"reportEndpoint","label":"Report endpoint","type":"url","required":false,"helpText":"Leave empty for the default endpoint"}])";
    struct Net {
        const char *id, *auth, *placements, *currencies, *gran;
    };
    const Net nets[] = {
        {"admob", "oauth", R"(["banner","interstitial","rewarded","native","splash"])",
         R"(["USD","EUR","CNY"])", "app-daily"},
        {"adsense", "oauth", R"(["banner","native"])", R"(["USD","EUR"])", "site-daily"},
        {"applovin", "api_key", R"(["banner","interstitial","rewarded"])", R"(["USD"])", nullptr},
        {"unity", "api_key", R"(["interstitial","rewarded"])", R"(["USD"])", "placement-hourly"},
        {"pangle", "api_key", R"(["splash","interstitial","native"])", R"(["USD","CNY"])", nullptr},
        {"mintegral", "api_key", R"(["native","rewarded"])", R"(["USD","CNY"])", nullptr},
    };
    // Pre-increment gives the networks sort values 1 to 6 in array order.
    int sort = 0;
    for (const auto& n : nets)
        insert_row(db, "networks",
                   {"network", "auth_type", "placements", "currencies", "credential_schema",
                    "revenue_granularity", "sort"},
                   {n.id, n.auth, n.placements, n.currencies,
                    std::string(n.auth) == "oauth" ? oauth_schema : key_schema,
                    n.gran ? Arg(n.gran) : Arg(nullptr), ++sort});

    // Stored credentials (fingerprints only; secrets never come back out) and the accounts linked with them.
    struct Acc {
        const char *id, *ent, *net, *ext, *vault, *status;
    };
    const Acc accs[] = {
        {"acct_lumen_admob", "ent_lumen", "admob", "pub-1201-lumen", "vault_lumen_admob", "active"},
        {"acct_lumen_applovin", "ent_lumen", "applovin", "al-88-lumen", "vault_lumen_applovin", "active"},
        {"acct_lumen_unity", "ent_lumen", "unity", nullptr, "vault_lumen_unity", "pending_verification"},
        {"acct_lumen_adsense", "ent_lumen", "adsense", "ca-pub-lumen", "vault_lumen_adsense", "active"},
        {"acct_pixel_admob", "ent_pixel", "admob", "pub-3301-pixel", "vault_pixel_admob", "active"},
        {"acct_pixel_pangle", "ent_pixel", "pangle", "pg-pixel", "vault_pixel_pangle", "error"},
        {"acct_blue_adsense", "ent_bluewave", "adsense", "ca-pub-bluewave", "vault_blue_adsense", "active"},
        {"acct_blue_admob", "ent_bluewave", "admob", "pub-4401-blue", "vault_blue_admob", "disabled"},
        {"acct_sso_mintegral", "ent_ssoonly", "mintegral", "mt-sso", "vault_sso_mintegral", "active"},
    };
    // Each credential row is written before the account row that refers to it; the credential is
    // dated one day earlier. The fingerprint is the first 16 hex characters of SHA-256 over a seed
    // string, so it stays the same across reseeds.
    for (const auto& a : accs) {
        insert_row(
            db, "vault_credentials", {"id", "enterprise_id", "network", "kind", "fingerprint", "created_at"},
            {a.vault, a.ent, a.net, "api_key",
             sha256_hex(std::string("seed-secret-") + a.vault).substr(0, 16), day_iso(REPORT_DAYS + 8)});
        insert_row(db, "network_accounts",
                   {"id", "enterprise_id", "network", "external_account_id", "vault_credential_id", "status",
                    "created_at"},
                   {a.id, a.ent, a.net, a.ext ? Arg(a.ext) : Arg(nullptr), a.vault, a.status,
                    day_iso(REPORT_DAYS + 7)});
    }
    // Platform-owned OAuth credentials have no network_accounts row; only the integration_settings
    // below refer to them.
    insert_row(db, "vault_credentials",
               {"id", "enterprise_id", "network", "kind", "fingerprint", "created_at"},
               {"vault_platform_admob", "ent_orvane", "admob", "oauth",
                sha256_hex("seed-platform-admob").substr(0, 16), day_iso(REPORT_DAYS + 9)});
    insert_row(db, "vault_credentials",
               {"id", "enterprise_id", "network", "kind", "fingerprint", "created_at"},
               {"vault_platform_adsense", "ent_orvane", "adsense", "oauth",
                sha256_hex("seed-platform-adsense").substr(0, 16), day_iso(REPORT_DAYS + 9)});

    struct Setting {
        const char *id, *ent, *owner, *net, *ref, *provider, *mode, *cred;
        int enabled;
    };
    const Setting settings[] = {
        {"ints_platform_admob", "ent_orvane", "platform", "admob", "vault://vault_platform_admob", "google",
         "oauth", "oauth_refresh_token", 1},
        {"ints_platform_adsense", "ent_orvane", "platform", "adsense", "vault://vault_platform_adsense",
         "google", "oauth", "oauth_refresh_token", 1},
        {"ints_lumen_applovin", "ent_lumen", "enterprise", "applovin", "vault://vault_lumen_applovin",
         "applovin", "api", "api_key", 1},
        {"ints_pixel_pangle", "ent_pixel", "enterprise", "pangle", "vault://vault_pixel_pangle", "pangle",
         "api", "api_key", 0},
    };
    for (const auto& s : settings)
        insert_row(db, "integration_settings",
                   {"id", "enterprise_id", "owner_type", "network", "credential_ref", "provider", "mode",
                    "cred_type", "enabled", "updated_at"},
                   {s.id, s.ent, s.owner, s.net, s.ref, s.provider, s.mode, s.cred, s.enabled, day_iso(20)});

    // Media apps and ad spaces.
    struct App {
        const char *id, *ent, *name, *platform, *pkg, *status, *origins;
    };
    const App apps[] = {
        {"app_lumen_puzzle", "ent_lumen", "Lumen Puzzle", "android", "com.lumengames.puzzle", "approved",
         "[]"},
        {"app_lumen_runner", "ent_lumen", "Lumen Runner", "ios", "com.lumengames.runner", "pending", "[]"},
        {"app_lumen_arcade", "ent_lumen", "Lumen Web Arcade", "web", nullptr, "enabled",
         R"(["https://arcade.lumen-games.example"])"},
        {"app_lumen_mini", "ent_lumen", "Lumen Mini Game", "h5", nullptr, "rejected", "[]"},
        {"app_pixel_quest", "ent_pixel", "Pixel Quest", "android", "com.pixelforge.quest", "approved", "[]"},
        {"app_pixel_legacy", "ent_pixel", "Pixel Legacy", "android", "com.pixelforge.legacy", "disabled",
         "[]"},
        {"app_blue_news", "ent_bluewave", "Bluewave News", "web", nullptr, "enabled",
         R"(["https://news.bluewave.example"])"},
    };
    for (const auto& a : apps) {
        std::string status = a.status;
        // Apps still pending or rejected get a NULL app_key; others get "ak_" plus 28 hex
        // characters of SHA-256 of the app id, stable across reseeds.
        bool keyless = status == "pending" || status == "rejected";
        insert_row(db, "media_apps",
                   {"id", "enterprise_id", "name", "platform", "package_name", "app_key", "status",
                    "allowed_origins", "created_at"},
                   {a.id, a.ent, a.name, a.platform, a.pkg ? Arg(a.pkg) : Arg(nullptr),
                    keyless ? Arg(nullptr) : Arg("ak_" + sha256_hex(a.id).substr(0, 28)), a.status, a.origins,
                    day_iso(REPORT_DAYS + 10)});
    }
    struct Space {
        const char *id, *ent, *app, *name, *format, *area;
        int enabled;
        const char* status;
    };
    const Space spaces[] = {
        {"space_1", "ent_lumen", "app_lumen_puzzle", "Puzzle feed", "feed", "overseas", 1, "approved"},
        {"space_2", "ent_lumen", "app_lumen_puzzle", "Puzzle launch splash", "splash", "global", 1,
         "approved"},
        {"space_3", "ent_lumen", "app_lumen_runner", "Runner level end", "interstitial", "domestic", 0,
         "pending"},
        {"space_4", "ent_lumen", "app_lumen_arcade", "Arcade footer", "banner", "overseas", 1, "approved"},
        {"space_5", "ent_pixel", "app_pixel_quest", "Quest shop banner", "banner", "global", 1, "approved"},
        {"space_6", "ent_bluewave", "app_blue_news", "Article inline", "feed", "overseas", 1, "approved"},
    };
    // Every space is seeded with countries ["ALL"] and a daily frequency of 20.
    for (const auto& s : spaces)
        insert_row(db, "ad_spaces",
                   {"id", "enterprise_id", "app_id", "name", "ad_format", "area", "countries",
                    "frequency_daily", "enabled", "status", "created_at"},
                   {s.id, s.ent, s.app, s.name, s.format, s.area, R"(["ALL"])", 20, s.enabled, s.status,
                    day_iso(REPORT_DAYS + 5)});

    // Ad units, and REPORT_DAYS days of report rows for each unit x three ad sources x five countries.
    int idx = 0;
    for (const auto& u : UNITS) {
        std::string os = u.os;
        bool rewarded = std::string(u.format) == "rewarded";
        // Every fourth unit, idx 3 and 7 (unit_4 and unit_8), is seeded as pending audit and
        // disabled; the rest are approved and enabled.
        bool pending = idx % 4 == 3;
        insert_row(
            db, "ad_units",
            {"id", "enterprise_id", "account_id", "network", "name", "ad_format", "type_os", "app_bundle",
             "site_domain", "server_verify", "reward_count", "audit_status", "enabled", "created_at"},
            {u.id, u.merchant, nullptr, u.network, u.name, u.format, u.os,
             os == "web" ? Arg(nullptr) : Arg(u.site), os == "web" ? Arg(u.site) : Arg(nullptr),
             rewarded ? Arg(1) : Arg(nullptr), rewarded ? Arg(1) : Arg(nullptr),
             pending ? "pending" : "approved", pending ? 0 : 1, day_iso(REPORT_DAYS + 9)});
        ++idx;
    }
    // One prepared statement is reused for every row: bind, step, then reset so it can be bound
    // again.
    Stmt row(db.handle(),
             "INSERT INTO report_rows (date, merchant_id, network, ad_unit_id, country, site, requests, "
             "fills, impressions,"
             " clicks, gross_micros, fee_micros, fee_real_micros, margin_micros, agent_micros)"
             " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // Oldest day first, ending with back 0, which is today.
    for (int64_t back = REPORT_DAYS - 1; back >= 0; --back) {
        std::string date = civil_from_days(today - back);
        int u_index = 0;
        // Each day writes 9 units × 3 sources × 5 countries = 135 rows.
        for (const auto& u : UNITS) {
            for (int k = 0; k < 3; ++k) {
                // The unit's own ad source first, then two others that bid on it.
                const char* net = k == 0 ? u.network : NETWORKS[(u_index + k * 2) % 6];
                // If the rotated pick repeats the unit's own network, the next network is used.
                // Example: unit_5 (index 4, admob) has k = 1 giving index 6 % 6 = 0, admob again,
                // so adsense is used; k = 2 gives index 2, applovin.
                if (k > 0 && std::string(net) == u.network) net = NETWORKS[(u_index + k * 2 + 1) % 6];
                for (const char* country : COUNTRIES) {
                    // Every seeded merchant sits under an agent.
                    ReportFigures f = report_figures(date, u.id, net, country, true);
                    row.bind({date, u.merchant, net, u.id, country, u.site, f.requests, f.fills,
                              f.impressions, f.clicks, f.gross_micros, f.fee_micros, f.fee_real_micros,
                              f.margin_micros, f.agent_micros});
                    row.step();
                    row.reset();
                }
            }
            ++u_index;
        }
    }
    // The aggregates are rebuilt only after all report rows exist, so they include every seeded
    // day.
    rebuild_report_aggregates(db);
    seed_operations(db, today);
}

// Appends merchants under agent_id, numbered after the count of existing "bulk-merchant-"
// enterprises up to `merchants`. Example: with 3 present and merchants 5, it adds 004 and 005;
// with merchants at most the count, it adds nothing. Returns the number of report rows added, 6
// networks × REPORT_DAYS × 5 countries per merchant.
int64_t add_bulk_merchants(Db& db, const std::string& agent_id, int merchants, int64_t today) {
    const int64_t present =
        db.scalar_int("SELECT COUNT(*) FROM enterprises WHERE slug LIKE 'bulk-merchant-%'").value_or(0);
    Stmt row(db.handle(),
             "INSERT INTO report_rows (date, merchant_id, network, ad_unit_id, country, site, requests, "
             "fills, impressions, clicks, gross_micros, fee_micros, fee_real_micros, margin_micros, "
             "agent_micros) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    int64_t added = 0;
    for (int64_t m = present + 1; m <= merchants; ++m) {
        char number[24];
        // Three-digit zero padding keeps ids and slugs aligned up to 999; larger numbers simply
        // get more digits.
        std::snprintf(number, sizeof number, "%03lld", static_cast<long long>(m));
        const std::string id = std::string("ent_bulk_") + number;
        const std::string site = std::string("bulk-") + number + ".example";
        insert_row(db, "enterprises", {"id", "slug", "name", "kind", "parent_id"},
                   {id, std::string("bulk-merchant-") + number, std::string("Bulk Merchant ") + number,
                    "merchant", agent_id});
        for (const char* net : NETWORKS) {
            // id.substr(4) drops "ent_", so ent_bulk_004 on admob gets unit_bulk_004_admob.
            const std::string unit_id = "unit_" + id.substr(4) + "_" + net;
            insert_row(db, "ad_units",
                       {"id", "enterprise_id", "network", "name", "ad_format", "type_os", "app_bundle",
                        "audit_status", "enabled", "created_at"},
                       {unit_id, id, net, std::string("Bulk ") + number + " " + net, "banner", "android",
                        site, "approved", 1, iso_at((today - REPORT_DAYS) * 86400)});
            for (int64_t back = REPORT_DAYS - 1; back >= 0; --back) {
                const std::string date = civil_from_days(today - back);
                for (const char* country : COUNTRIES) {
                    ReportFigures f = report_figures(date, unit_id, net, country, true);
                    row.bind({date, id, net, unit_id, country, site, f.requests, f.fills, f.impressions,
                              f.clicks, f.gross_micros, f.fee_micros, f.fee_real_micros, f.margin_micros,
                              f.agent_micros});
                    row.step();
                    row.reset();
                    ++added;
                }
            }
        }
    }
    // Skips the full rebuild when nothing was added.
    if (added > 0) rebuild_report_aggregates(db);
    return added;
}

// Rebuilds both aggregate tables from scratch: both are emptied, report_daily is summed from
// report_rows by date, network and merchant, then report_daily_network is summed from
// report_daily. The two inserts must run in this order.
void rebuild_report_aggregates(Db& db) {
    const char* sums =
        "SUM(requests), SUM(fills), SUM(impressions), SUM(clicks), SUM(gross_micros), SUM(fee_micros),"
        " SUM(fee_real_micros), SUM(margin_micros), SUM(agent_micros)";
    db.exec("DELETE FROM report_daily; DELETE FROM report_daily_network;");
    // INSERT without a column list relies on report_daily's columns being date, network,
    // merchant_id and then the nine sums, in this exact order.
    db.exec(std::string("INSERT INTO report_daily SELECT date, network, merchant_id, ") + sums +
            " FROM report_rows GROUP BY date, network, merchant_id");
    db.exec(std::string("INSERT INTO report_daily_network SELECT date, network, ") + sums +
            " FROM report_daily GROUP BY date, network");
}

}  // namespace sandbox

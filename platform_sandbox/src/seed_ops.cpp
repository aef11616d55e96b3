/*
 * Writes the operational demo records (mediation rules, payee balances, withdrawals, the
 * advertisers' campaigns and wallets, alerts, API keys, webhooks, proposals, audit log,
 * notifications, release train and saved templates) through insert_row. Every timestamp comes from
 * the `today` argument through the local `at` helper, so each record sits a fixed number of days
 * before that day, or after it for a negative offset. Most groups are local arrays of C-string
 * fields walked by a loop, where a nullptr field is passed on as Arg(nullptr). Delivery rows come
 * from delivery_figures, and their sums become the campaign spend columns and the advertiser's USD
 * spent amount, so those totals agree with the rows. Every id is a literal or a counter-built
 * string (aud_, ntf_), so a given `today` always yields the same records.
 */
#include <string>
#include <vector>

#include "money.h"
#include "seed.h"
#include "tokens.h"

namespace sandbox {
namespace {

// Converts one decimal literal of this file into the integer parse_money yields, as stored in the
// *_micros columns. The result is dereferenced as returned, so only strings that parse_money
// accepts belong here.
int64_t m(const char* decimal) {
    return *parse_money(decimal);
}

}  // namespace

// Uses `today` as days since the Unix epoch, the same scale as today_days and civil_from_days.
void seed_operations(Db& db, int64_t today) {
    // Builds an ISO UTC timestamp `days_back` days before `today` at the given hour and minute.
    // For example, at(12, 9) is twelve days before today at 09:00:00Z. A negative `days_back`
    // lands in the future: at(-300) is 300 days after today at 10:00.
    auto at = [&](int64_t days_back, int hour = 10, int minute = 0) {
        return iso_at((today - days_back) * 86400 + hour * 3600 + minute * 60);
    };

    insert_row(db, "mediation_rules",
               {"ad_unit_id", "enterprise_id", "enabled_networks", "floor_ecpm", "updated_at"},
               {"unit_1", "ent_lumen", R"(["admob","applovin","unity"])", "0.800000", at(6)});
    // The second rule has no floor eCPM, so that column is given as nullptr rather than a value.
    insert_row(db, "mediation_rules",
               {"ad_unit_id", "enterprise_id", "enabled_networks", "floor_ecpm", "updated_at"},
               {"unit_5", "ent_pixel", R"(["admob","pangle"])", nullptr, at(12)});

    // Balances of the payees (merchants and agents).
    struct Bal {
        // Amounts are decimal strings so they read like the console; they are converted with m()
        // only when the row is written.
        const char *id, *ent, *role, *cur, *avail, *pending, *withdrawn;
    };
    // Each pending amount here equals an open withdrawal below: 1500 for wd_1001, 800 for wd_1002
    // and 320 for wd_1003. The SSO-only merchant starts with all three amounts at zero.
    const Bal bals[] = {
        {"bal_lumen_usd", "ent_lumen", "merchant", "USD", "12840.550000", "1500.000000", "38200.000000"},
        {"bal_pixel_usd", "ent_pixel", "merchant", "USD", "4210.125000", "0.000000", "9100.000000"},
        {"bal_blue_usd", "ent_bluewave", "merchant", "USD", "2750.000000", "320.000000", "5400.000000"},
        {"bal_sso_usd", "ent_ssoonly", "merchant", "USD", "0.000000", "0.000000", "0.000000"},
        {"bal_northstar_usd", "ent_northstar", "agent", "USD", "3315.400000", "800.000000", "12000.000000"},
        {"bal_harbor_usd", "ent_harbor", "agent", "USD", "1180.000000", "0.000000", "4300.000000"},
    };
    for (const auto& b : bals)
        insert_row(db, "payee_balances",
                   {"id", "enterprise_id", "payee_role", "currency", "available_micros", "pending_micros",
                    "withdrawn_micros"},
                   {b.id, b.ent, b.role, b.cur, m(b.avail), m(b.pending), m(b.withdrawn)});

    // Withdrawals in every status.
    struct Wd {
        const char *id, *ent, *role, *amount, *status;
        // Days before today on which the withdrawal was requested. The approval and payment times
        // are derived from it.
        int back;
        const char *channel, *ref;
    };
    // One row per status. Only the paid and failed ones carry a pay channel and reference; the
    // rest leave both nullptr.
    const Wd wds[] = {
        {"wd_1001", "ent_lumen", "merchant", "1500.000000", "requested", 1, nullptr, nullptr},
        {"wd_1002", "ent_northstar", "agent", "800.000000", "requested", 2, nullptr, nullptr},
        {"wd_1003", "ent_bluewave", "merchant", "320.000000", "approved", 4, nullptr, nullptr},
        {"wd_1004", "ent_lumen", "merchant", "5000.000000", "paid", 12, "bank_transfer", "TRX-20931"},
        {"wd_1005", "ent_pixel", "merchant", "9999.000000", "rejected", 15, nullptr, nullptr},
        {"wd_1006", "ent_lumen", "merchant", "250.000000", "cancelled", 20, nullptr, nullptr},
        {"wd_1007", "ent_harbor", "agent", "1200.000000", "failed", 25, "bank_transfer", "TRX-19877"},
        {"wd_1008", "ent_northstar", "agent", "3000.000000", "paid", 32, "paypal", "PP-55120"},
    };
    for (const auto& w : wds) {
        std::string st = w.status;
        // Failed counts as approved because a payout can only fail after approval. Requested,
        // rejected and cancelled rows keep approved_at empty.
        bool approved = st == "approved" || st == "paid" || st == "failed";
        // The timestamps step forward one day at a time. For wd_1004 (back 12) it is requested 12
        // days back at 09:00, approved 11 days back at 11:00 and paid 10 days back at 15:00.
        // paid_at is set only for status "paid".
        insert_row(db, "withdrawals",
                   {"id", "enterprise_id", "payee_role", "amount_micros", "currency", "status",
                    "requested_at", "approved_at", "paid_at", "pay_channel", "pay_ref"},
                   {w.id, w.ent, w.role, m(w.amount), "USD", w.status, at(w.back, 9),
                    approved ? Arg(at(w.back - 1, 11)) : Arg(nullptr),
                    st == "paid" ? Arg(at(w.back - 2, 15)) : Arg(nullptr),
                    w.channel ? Arg(w.channel) : Arg(nullptr), w.ref ? Arg(w.ref) : Arg(nullptr)});
    }

    // Direct demand of the advertiser: campaigns, ad groups, creatives in every review state, ads, wallets.
    // Each campaign delivered over its days (first..last days back); its spend is the sum of that delivery.
    struct Camp {
        const char *id, *name, *status, *bid, *daily, *total;
        // first and last are days back, with first being the older one. A first of -1 means the
        // campaign never delivered.
        int first, last;
    };
    // cmp_spring delivers from 38 days back through today, cmp_loyalty from 29 to 8 days back, and
    // the draft cmp_launch not at all. Only the draft has neither budget, and only cmp_spring has
    // a total budget.
    const Camp camps[] = {
        {"cmp_spring", "Spring Sale Push", "active", "1.200000", "500.000000", "12000.000000", 38, 0},
        {"cmp_loyalty", "Loyalty Retargeting", "paused", "0.850000", "200.000000", nullptr, 29, 8},
        {"cmp_launch", "New Store Launch", "draft", "1.000000", nullptr, nullptr, -1, 0},
    };
    const char* delivery_countries[] = {"US", "CN", "JP", "DE", "BR"};
    // Running sum of all of ent_brightcart's delivery spend. It becomes the spent amount of the
    // advertiser's USD wallet below.
    int64_t wallet_spent = 0;
    for (const auto& c : camps) {
        int64_t total = 0, today_spend = 0;
        // The loop counts down from first to last and never goes past today (back >= 0). With
        // first = -1 it does not run, so the draft campaign gets no rows and zero spend.
        // cmp_spring writes 39 days × 5 countries = 195 rows, and cmp_loyalty writes 22 × 5 = 110.
        for (int back = c.first; back >= c.last && back >= 0; --back) {
            std::string date = civil_from_days(today - back);
            for (const char* country : delivery_countries) {
                // delivery_figures is a pure function of date, campaign, country and bid, so
                // reseeding with the same `today` reproduces the same numbers.
                DeliveryFigures f = delivery_figures(date, c.id, country, m(c.bid));
                insert_row(db, "delivery_rows",
                           {"date", "advertiser_id", "campaign_id", "country", "impressions", "clicks",
                            "spend_micros"},
                           {date, "ent_brightcart", c.id, country, f.impressions, f.clicks, f.spend_micros});
                total += f.spend_micros;
                // Only rows dated today (back 0) count toward today_spend. cmp_loyalty stops 8
                // days back, so its today_spend stays 0 even though it has a total.
                if (back == 0) today_spend += f.spend_micros;
            }
        }
        wallet_spent += total;
        // The campaign row is written after its delivery so that total_spend_micros and
        // today_spend_micros are exactly the sums of the rows just inserted.
        insert_row(
            db, "campaigns",
            {"id", "enterprise_id", "name", "status", "bid_micros", "daily_budget_micros",
             "total_budget_micros", "total_spend_micros", "today_spend_micros", "created_at"},
            {c.id, "ent_brightcart", c.name, c.status, m(c.bid), c.daily ? Arg(m(c.daily)) : Arg(nullptr),
             c.total ? Arg(m(c.total)) : Arg(nullptr), total, today_spend, at(40)});
    }
    // Only the US ad group has a bid of its own. The other two leave bid_micros as nullptr.
    insert_row(
        db, "ad_groups", {"id", "enterprise_id", "campaign_id", "name", "bid_micros", "status", "created_at"},
        {"adg_spring_us", "ent_brightcart", "cmp_spring", "US shoppers", m("1.400000"), "active", at(39)});
    insert_row(db, "ad_groups",
               {"id", "enterprise_id", "campaign_id", "name", "bid_micros", "status", "created_at"},
               {"adg_spring_jp", "ent_brightcart", "cmp_spring", "JP shoppers", nullptr, "paused", at(39)});
    insert_row(
        db, "ad_groups", {"id", "enterprise_id", "campaign_id", "name", "bid_micros", "status", "created_at"},
        {"adg_loyalty_all", "ent_brightcart", "cmp_loyalty", "Returning buyers", nullptr, "active", at(30)});
    struct Cre {
        const char *id, *type, *ref, *status;
    };
    // One creative per review state (approved, pending, rejected, changes_requested, draft). All
    // were created 35 days back and updated 3 days back.
    const Cre cres[] = {
        {"crv_banner_spring", "image", "cdn://brightcart/spring-728x90.png", "approved"},
        {"crv_video_spring", "video", "cdn://brightcart/spring-15s.mp4", "pending"},
        {"crv_native_loyal", "native", "cdn://brightcart/loyalty-card.json", "rejected"},
        {"crv_banner_launch", "image", "cdn://brightcart/launch-300x250.png", "changes_requested"},
        {"crv_draft_teaser", "image", "cdn://brightcart/teaser.png", "draft"},
    };
    for (const auto& c : cres)
        insert_row(
            db, "creatives",
            {"id", "enterprise_id", "type", "material_ref", "audit_status", "created_at", "updated_at"},
            {c.id, "ent_brightcart", c.type, c.ref, c.status, at(35), at(3)});
    // The active spring ad pairs the US group with the approved banner, and the paused loyalty ad
    // uses the rejected native creative.
    insert_row(db, "direct_ads",
               {"id", "enterprise_id", "ad_group_id", "creative_id", "landing_url", "status", "created_at"},
               {"ad_spring_banner", "ent_brightcart", "adg_spring_us", "crv_banner_spring",
                "https://brightcart.example/spring", "active", at(38)});
    insert_row(db, "direct_ads",
               {"id", "enterprise_id", "ad_group_id", "creative_id", "landing_url", "status", "created_at"},
               {"ad_loyalty_card", "ent_brightcart", "adg_loyalty_all", "crv_native_loyal",
                "https://brightcart.example/club", "paused", at(29)});
    // The USD wallet's spent amount is wallet_spent, so it matches the delivery rows summed above.
    // It was updated today at 08:00.
    insert_row(db, "advertiser_balances",
               {"enterprise_id", "currency", "available_micros", "spent_micros", "updated_at"},
               {"ent_brightcart", "USD", m("8620.000000"), wallet_spent, at(0, 8)});
    // A second wallet in CNY with nothing spent, so the advertiser holds two currencies.
    insert_row(db, "advertiser_balances",
               {"enterprise_id", "currency", "available_micros", "spent_micros", "updated_at"},
               {"ent_brightcart", "CNY", m("15000.000000"), m("0.000000"), at(9)});
    // A single succeeded USD recharge, dated 41 days back, before the oldest delivery at 38 days
    // back.
    insert_row(db, "recharges", {"id", "enterprise_id", "amount_micros", "currency", "status", "created_at"},
               {"rch_seed_1", "ent_brightcart", m("10000.000000"), "USD", "succeeded", at(41)});
    // A second advertiser, with no users of its own: the platform chooses between the two, and neither
    // advertiser may reach the other's records.
    insert_row(db, "campaigns",
               {"id", "enterprise_id", "name", "status", "bid_micros", "total_spend_micros",
                "today_spend_micros", "created_at"},
               {"cmp_sunpeak_trail", "ent_sunpeak", "Trail Season", "paused", m("0.900000"), 0, 0, at(20)});
    // The second advertiser's only creative, already approved, next to its paused campaign. That
    // campaign's row omits the budget columns altogether.
    insert_row(db, "creatives",
               {"id", "enterprise_id", "type", "material_ref", "audit_status", "created_at", "updated_at"},
               {"crv_sunpeak_banner", "ent_sunpeak", "image", "cdn://sunpeak/trail-728x90.png", "approved",
                at(20), at(19)});

    // Alert rules and where they are sent.
    struct Rule {
        const char *id, *ent, *metric, *op, *threshold, *window, *channels;
        // Written as 1 or 0 into the enabled column.
        int enabled;
    };
    // Thresholds are stored as the given strings and are not converted with m(): money metrics use
    // six decimals, while rate_fill uses a bare percentage such as "90". Only alr_lumen_cpm is
    // disabled.
    const Rule rules[] = {
        {"alr_platform_gross", "ent_orvane", "gross_revenue", "lt", "1000.000000", "1d",
         R"(["inapp","email"])", 1},
        {"alr_platform_fill", "ent_orvane", "rate_fill", "lt", "90", "7d", R"(["inapp"])", 1},
        {"alr_pixel_fill", "ent_pixel", "rate_fill", "lt", "90", "7d", R"(["inapp","email"])", 1},
        {"alr_lumen_fee", "ent_lumen", "fee_received", "lt", "50.000000", "1d", R"(["inapp","email"])", 1},
        {"alr_lumen_cpm", "ent_lumen", "cpm", "gt", "25.000000", "1d", R"(["webhook"])", 0},
        {"alr_northstar_fee", "ent_northstar", "fee_received", "gt", "100.000000", "7d", R"(["inapp"])", 1},
    };
    for (const auto& r : rules)
        insert_row(db, "alert_rules",
                   {"id", "enterprise_id", "metric", "op", "threshold", "window_spec", "channels", "enabled",
                    "updated_at"},
                   {r.id, r.ent, r.metric, r.op, r.threshold, r.window, r.channels, r.enabled, at(5)});
    // Routes exist only for ent_orvane (email and in-app) and for ent_lumen (email).
    insert_row(db, "alert_routes", {"id", "enterprise_id", "channel", "target", "enabled", "updated_at"},
               {"route_platform_email", "ent_orvane", "email", "finance-alerts@orvane.example", 1, at(7)});
    insert_row(db, "alert_routes", {"id", "enterprise_id", "channel", "target", "enabled", "updated_at"},
               {"route_platform_inapp", "ent_orvane", "inapp", "ops-admin", 1, at(7)});
    insert_row(db, "alert_routes", {"id", "enterprise_id", "channel", "target", "enabled", "updated_at"},
               {"route_lumen_email", "ent_lumen", "email", "finance@lumen-games.example", 1, at(8)});

    // Open API keys (active, expired, revoked) and webhooks with deliveries.
    struct Key {
        const char *id, *name, *scopes;
        // Days back of expiry. Zero means the key never expires (NULL), a negative value puts
        // expiry in the future (-300 is 300 days ahead), and a positive value means it has already
        // expired (key_legacy_bi, 10 days ago).
        int expires_back;
        // Days back of revocation, where zero means not revoked. Because of this, neither offset
        // can express exactly today.
        int revoked_back;
    };
    // The set covers an active key, an expired key, a revoked key that has not expired, and a key
    // with no scopes and no expiry.
    const Key keys[] = {
        {"key_reporting", "Reporting export", R"(["reports:read"])", -300, 0},
        {"key_legacy_bi", "Legacy BI sync", R"(["reports:read","accounts:read"])", 10, 0},
        {"key_partner", "Partner integration", R"(["webhooks:manage"])", -200, 4},
        {"key_ci", "CI smoke checks", "[]", 0, 0},
    };
    for (const auto& k : keys) {
        // The secret is derived from the id alone. Only its SHA-256 hex is stored, plus a visible
        // prefix of "ovk_" followed by the first 8 hex characters of that hash.
        std::string secret = std::string("seeded-key-") + k.id;
        // All keys belong to the platform enterprise and were created 90 days back.
        insert_row(db, "api_keys",
                   {"id", "enterprise_id", "name", "key_prefix", "key_hash", "scopes", "expires_at",
                    "revoked_at", "created_at"},
                   {k.id, "ent_orvane", k.name, "ovk_" + sha256_hex(secret).substr(0, 8), sha256_hex(secret),
                    k.scopes, k.expires_back ? Arg(at(k.expires_back)) : Arg(nullptr),
                    k.revoked_back ? Arg(at(k.revoked_back)) : Arg(nullptr), at(90)});
    }
    // The finance webhook is active and stores only the hash of its secret.
    insert_row(
        db, "webhooks",
        {"id", "enterprise_id", "url", "events", "is_active", "secret_hash", "created_at", "updated_at"},
        {"whk_finance", "ent_orvane", "https://hooks.orvane.example/finance",
         R"(["withdrawal.paid","withdrawal.approved"])", 1, sha256_hex("seed-webhook-secret"), at(60),
         at(3)});
    // The alerts webhook is inactive and has no secret hash (nullptr).
    insert_row(
        db, "webhooks",
        {"id", "enterprise_id", "url", "events", "is_active", "secret_hash", "created_at", "updated_at"},
        {"whk_alerts", "ent_orvane", "https://ops.orvane.example/alerts", R"(["alert.fired"])", 0, nullptr,
         at(45), at(10)});
    struct Del {
        const char *id, *hook, *event, *status;
        int attempts;
        // HTTP status of the last attempt. Zero means no attempt was made and is written as NULL.
        int code;
        int back;
    };
    // One delivery per status. The pending one (dlv_5) has no attempts, no status code, and is
    // dated today at 14:00.
    const Del dels[] = {
        {"dlv_1", "whk_finance", "withdrawal.paid", "success", 1, 200, 12},
        {"dlv_2", "whk_finance", "withdrawal.approved", "failed", 5, 500, 4},
        {"dlv_3", "whk_finance", "withdrawal.approved", "retrying", 2, 502, 1},
        {"dlv_4", "whk_alerts", "alert.fired", "success", 1, 204, 11},
        {"dlv_5", "whk_finance", "withdrawal.paid", "pending", 0, 0, 0},
    };
    // Every delivery is stamped at 14:00 on its day.
    for (const auto& d : dels)
        insert_row(db, "webhook_deliveries",
                   {"id", "webhook_id", "event", "status", "attempts", "status_code", "created_at"},
                   {d.id, d.hook, d.event, d.status, d.attempts, d.code ? Arg(d.code) : Arg(nullptr),
                    at(d.back, 14)});

    // Placement proposals of the yield skill.
    insert_row(db, "placement_proposals",
               {"id", "enterprise_id", "title", "status", "ad_unit_id", "from_network", "to_network",
                "expected_lift_pct", "comment", "created_at", "decided_at", "updated_at"},
               {"prop_1", "ent_orvane", "Move unit_1 US traffic to applovin", "pending_approval", "unit_1",
                "admob", "applovin", 7.35, "Higher US eCPM over the last 30 days", at(2), nullptr, at(2)});
    // The approved and rejected proposals carry decided_at a day after created_at. The pending
    // prop_1 leaves decided_at as nullptr.
    insert_row(db, "placement_proposals",
               {"id", "enterprise_id", "title", "status", "ad_unit_id", "from_network", "to_network",
                "expected_lift_pct", "comment", "created_at", "decided_at", "updated_at"},
               {"prop_2", "ent_orvane", "Prefer admob on unit_7", "approved", "unit_7", "adsense", "admob",
                3.456, "Approved by finance", at(9), at(8), at(8)});
    insert_row(db, "placement_proposals",
               {"id", "enterprise_id", "title", "status", "ad_unit_id", "from_network", "to_network",
                "expected_lift_pct", "comment", "created_at", "decided_at", "updated_at"},
               {"prop_3", "ent_orvane", "Drop pangle from unit_6", "rejected", "unit_6", "pangle", "admob",
                1.2, "Contract keeps pangle until next quarter", at(15), at(14), at(14)});

    // The unified audit log, fed by four systems.
    struct Audit {
        const char *source, *action, *type, *res, *email, *user;
    };
    // Fourteen entries from four sources. A nullptr resource or email, as for the runtime service
    // or the SSO connector change, is written as NULL.
    const Audit audits[] = {
        {"enterprise", "withdrawal.request", "mon_withdrawals", "wd_1001", "publisher@lumen-games.example",
         "usr_publisher"},
        {"enterprise", "withdrawal.approve", "mon_withdrawals", "wd_1003", "ops-admin@orvane.example",
         "usr_ops_admin"},
        {"enterprise", "withdrawal.pay", "mon_withdrawals", "wd_1004", "ops-admin@orvane.example",
         "usr_ops_admin"},
        {"enterprise", "ad_unit.create", "mon_ad_units", "unit_4", "publisher@lumen-games.example",
         "usr_publisher"},
        {"enterprise", "open_api_key.revoke", "mon_open_api_keys", "key_partner", "ops-admin@orvane.example",
         "usr_ops_admin"},
        {"enterprise", "webhook.update", "mon_webhook_subscriptions", "whk_finance",
         "ops-admin@orvane.example", "usr_ops_admin"},
        {"openclaw-runtime", "mon.placement.optimize", "mon_ad_units", "unit_1", nullptr, "svc_openclaw"},
        {"openclaw-runtime", "mon.placement.optimize", "mon_ad_units", "unit_7", nullptr, "svc_openclaw"},
        {"openclaw-runtime", "skill.run", "openclaw_runs", "run_118", nullptr, "svc_openclaw"},
        {"chatwoot", "conversation.assign", "conversations", "conv_5521", "support@orvane.example",
         "usr_support"},
        {"chatwoot", "conversation.resolve", "conversations", "conv_5519", "support@orvane.example",
         "usr_support"},
        {"logto", "user.sign_in", "users", "usr_ops_admin", "ops-admin@orvane.example", "usr_ops_admin"},
        {"logto", "user.password-reset", "users", "usr_publisher", "publisher@lumen-games.example",
         "usr_publisher"},
        {"logto", "sso.connector_update", nullptr, nullptr, "ops-admin@orvane.example", "usr_ops_admin"},
    };
    // n counts every audit row across the rounds, so it drives both the ids and the time spread.
    int n = 0;
    // Three passes over the 14 entries give 42 rows, aud_1001 to aud_1042, so the log has enough
    // rows to page through.
    for (int round = 0; round < 3; ++round)
        for (const auto& a : audits) {
            ++n;
            // Days back is 50 - n, so the ids rise with time. n = 1 is 49 days back at 09:01, and
            // n = 42 is 8 days back at 10:42 (hour 8 + 42 % 10, minute 42 % 60).
            insert_row(db, "audit_logs",
                       {"id", "enterprise_id", "source", "action", "resource_type", "resource_id",
                        "actor_email", "actor_user_id", "occurred_at"},
                       {"aud_" + std::to_string(1000 + n), "ent_orvane", a.source, a.action,
                        a.type ? Arg(a.type) : Arg(nullptr), a.res ? Arg(a.res) : Arg(nullptr),
                        a.email ? Arg(a.email) : Arg(nullptr), a.user, at(50 - n, 8 + n % 10, n % 60)});
        }

    // Notifications: what every account hears about (maintenance, reviews, releases, weekly digests of every
    // category), and what concerns its own organisation only (its withdrawals, accounts, units, creatives).
    struct Note {
        const char *title, *body, *severity, *category, *type, *data;
        // Written as 1 or 0 into is_read.
        int read;
    };
    // Every account gets these three, after the notes of its own enterprise.
    const Note common[] = {
        {"Scheduled maintenance",
         "The platform API is read-only on Sunday 02:00-03:00 UTC.\nWrites are queued.", "info", "system",
         "system.maintenance", R"({"window":"Sun 02:00-03:00 UTC"})", 1},
        {"Weekly ops review", "Review the top 10 ad units by revenue change.", "info", "ops", "ops.review",
         R"({"link":"/report"})", 0},
        {"New platform release", "Monetization desktop 0.2.0 is available on the stable train.", "info",
         "platform", "platform.release", "{}", 0},
    };
    struct TenantNote {
        const char* enterprise;
        Note note;
    };
    // Keyed by enterprise id. An account receives only the entries whose enterprise equals its
    // own. The finance entries leave category as nullptr.
    const TenantNote own[] = {
        {"ent_orvane",
         {"Fill rate dropped", "Fill rate of unit_6 (Pixel Forge) fell below 60% in the last hour.",
          "critical", "health", "health.fill_rate", R"({"link":"/mediation","adUnit":"unit_6"})", 0}},
        {"ent_orvane",
         {"Withdrawal awaiting approval", "Withdrawal wd_1001 of Lumen Games (1500.00 USD) awaits approval.",
          "warning", nullptr, "finance.withdrawal_requested",
          R"({"link":"/withdrawal","withdrawalId":"wd_1001"})", 0}},
        {"ent_orvane",
         {"Creative waiting for review", "Creative crv_video_spring of BrightCart waits for review.", "info",
          "ads", "ads.creative_review", R"({"link":"/creatives","creativeId":"crv_video_spring"})", 0}},
        {"ent_orvane",
         {"AdMob token expires soon", "Re-authorise the platform AdMob account within 7 days.", "warning",
          "integrations", "integrations.token_expiry",
          R"({"url":"https://admob.example/reauth","network":"admob"})", 1}},
        {"ent_orvane",
         {"AI proposal ready", "A placement proposal for unit_1 needs review.", "info", "agent",
          "agent.proposal", R"({"link":"/yield-proposals","proposalId":"prop_1"})", 0}},
        {"ent_lumen",
         {"Fill rate dropped", "Fill rate of unit_3 fell below 60% in the last hour.", "critical", "health",
          "health.fill_rate", R"({"link":"/mediation","adUnit":"unit_3"})", 0}},
        {"ent_lumen",
         {"Withdrawal requested", "Your withdrawal wd_1001 of 1500.00 USD awaits approval.", "info", nullptr,
          "finance.withdrawal_requested", R"({"link":"/withdrawal","withdrawalId":"wd_1001"})", 0}},
        {"ent_lumen",
         {"Ad unit under review", "Lumen Arcade Feed (unit_4) is waiting for review.", "warning", "ads",
          "ads.ad_unit_review", R"({"link":"/ad-units","adUnit":"unit_4"})", 0}},
        {"ent_lumen",
         {"AdMob token expires soon", "Re-authorise the AdMob account within 7 days.", "warning",
          "integrations", "integrations.token_expiry",
          R"({"url":"https://admob.example/reauth","network":"admob"})", 1}},
        {"ent_lumen",
         {"Unity account not verified", "Account acct_lumen_unity still waits for verification.", "info",
          "integrations", "integrations.account_pending",
          R"({"link":"/accounts","accountId":"acct_lumen_unity"})", 0}},
        {"ent_pixel",
         {"Fill rate low", "Fill rate of Pixel Quest Banner (unit_5) stayed below 70% this week.", "critical",
          "health", "health.fill_rate", R"({"link":"/mediation","adUnit":"unit_5"})", 0}},
        {"ent_pixel",
         {"Withdrawal rejected", "Your withdrawal wd_1005 of 9999.00 USD was rejected.", "warning", nullptr,
          "finance.withdrawal_rejected", R"({"link":"/withdrawal","withdrawalId":"wd_1005"})", 0}},
        {"ent_pixel",
         {"Pangle account error", "Reports of acct_pixel_pangle failed to sync.", "warning", "integrations",
          "integrations.account_error", R"({"link":"/accounts","accountId":"acct_pixel_pangle"})", 0}},
        {"ent_northstar",
         {"Withdrawal requested", "Your withdrawal wd_1002 of 800.00 USD awaits approval.", "info", nullptr,
          "finance.withdrawal_requested", R"({"link":"/withdrawal","withdrawalId":"wd_1002"})", 0}},
        {"ent_northstar",
         {"Downline fill below 90%", "Pixel Forge fills less than 90% of its requests.", "warning", "health",
          "health.downline_fill", R"({"link":"/report"})", 0}},
        {"ent_northstar",
         {"Withdrawal paid", "Withdrawal wd_1008 of 3000.00 USD was paid by PayPal.", "info", nullptr,
          "finance.withdrawal_paid", R"({"link":"/withdrawal","withdrawalId":"wd_1008"})", 1}},
        {"ent_brightcart",
         {"Creative rejected", "Creative crv_native_loyal was rejected: landing page unreachable.", "warning",
          "ads", "ads.creative_rejected", R"({"link":"/creatives","creativeId":"crv_native_loyal"})", 0}},
        {"ent_brightcart",
         {"Creative needs changes", "Creative crv_banner_launch needs changes before review.", "warning",
          "ads", "ads.creative_changes", R"({"link":"/creatives","creativeId":"crv_banner_launch"})", 0}},
        {"ent_brightcart",
         {"Campaign paused", "Loyalty Retargeting is paused; its ads no longer deliver.", "info", "ads",
          "ads.campaign_paused", R"({"link":"/campaigns","campaignId":"cmp_loyalty"})", 1}},
        {"ent_ssoonly",
         {"Mintegral account linked", "Account acct_sso_mintegral is linked and active.", "info",
          "integrations", "integrations.account_linked", R"({"link":"/accounts"})", 1}},
    };
    // Seeded notifications are at least a day old, so anything that arrives later is newer.
    // One older, already read digest for each remaining category, so every category chip has an example.
    const char* more_categories[] = {"buyer",   "seller", "cloud",  "openclaw", "intel", "supply",
                                     "sharing", "hris",   "shield", "products", "order"};
    // Several accounts share an enterprise, as the three ent_lumen users do, and each gets its own
    // copy of that enterprise's notes.
    struct Account {
        const char *user, *enterprise;
    };
    const Account accounts[] = {{"usr_ops_admin", "ent_orvane"}, {"usr_agent_lead", "ent_northstar"},
                                {"usr_publisher", "ent_lumen"},  {"usr_buyer", "ent_brightcart"},
                                {"usr_no_access", "ent_lumen"},  {"usr_access_denied", "ent_lumen"},
                                {"usr_mei_lin", "ent_ssoonly"},  {"usr_pixel_owner", "ent_pixel"}};
    // seq runs across all accounts, so every ntf_ id is unique and the seq column rises in
    // insertion order.
    int seq = 0;
    for (const auto& account : accounts) {
        // Pointers into the const arrays above, which outlive the loop. Own notes come first, then
        // the common ones.
        std::vector<const Note*> notes;
        for (const auto& t : own)
            if (std::string(t.enterprise) == account.enterprise) notes.push_back(&t.note);
        for (const auto& c : common) notes.push_back(&c);
        // k restarts for each account and sets its created_at spread. For ent_orvane, the 5 own
        // and 3 common notes get k = 1 to 8, so they fall 1, 1, 2, 2, 2, 3, 3, 3 days back at
        // hours 8 through 15.
        int k = 0;
        for (const Note* note : notes) {
            ++seq;
            ++k;
            insert_row(db, "notifications",
                       {"id", "user_id", "enterprise_id", "title", "body", "created_at", "is_read",
                        "severity", "category", "type", "data", "seq"},
                       {"ntf_" + std::to_string(seq), account.user, account.enterprise, note->title,
                        note->body, at(1 + k / 3, 7 + k), note->read, note->severity,
                        note->category ? Arg(note->category) : Arg(nullptr), note->type, note->data, seq});
        }
        // k keeps counting past the regular notes, so the 11 digests fall 4 + k / 4 days back at
        // 06:00. For an ent_orvane account, k = 9 gives 6 days back and k = 19 gives 8, which is
        // older than every regular note.
        for (const char* category : more_categories) {
            ++seq;
            ++k;
            // Digests are always read and always of severity "info". Their type is the category
            // followed by ".digest", and their data is an empty JSON object.
            insert_row(db, "notifications",
                       {"id", "user_id", "enterprise_id", "title", "body", "created_at", "is_read",
                        "severity", "category", "type", "data", "seq"},
                       {"ntf_" + std::to_string(seq), account.user, account.enterprise,
                        std::string("Weekly ") + category + " digest",
                        std::string("Nothing needs your attention in ") + category + " this week.",
                        at(4 + k / 4, 6), 1, "info", category, std::string(category) + ".digest", "{}", seq});
        }
    }

    // Release train of the stable channel.
    insert_row(db, "release_components",
               {"channel", "train", "component", "component_type", "version", "min_version", "enforcement"},
               {"stable", "2026.12-stable", "monetization", "desktop", "0.2.0", "0.1.0", "recommended"});
    // The API service pins no minimum version and no enforcement level. Both are nullptr, unlike
    // the desktop components.
    insert_row(db, "release_components",
               {"channel", "train", "component", "component_type", "version", "min_version", "enforcement"},
               {"stable", "2026.12-stable", "monetization-api", "service", "3.4.1", nullptr, nullptr});
    // The launcher has no minimum version but is marked optional.
    insert_row(db, "release_components",
               {"channel", "train", "component", "component_type", "version", "min_version", "enforcement"},
               {"stable", "2026.12-stable", "launcher", "desktop", "1.8.0", nullptr, "optional"});

    // A saved view and a saved field set of the platform operator.
    insert_row(
        db, "report_templates", {"id", "user_id", "name", "page_code", "filters", "updated_at"},
        {"rpt_daily_network", "usr_ops_admin", "Daily revenue by network", "revenue_detail",
         R"({"groupByList":["date","network"],"metrics":["gross_revenue","fee_received","cpm"],"revenueBasis":"estimated"})",
         at(3)});
    // The column set is for the same page code as the saved view above, and is stored as a JSON
    // array of keys and their display order.
    insert_row(
        db, "column_templates", {"id", "user_id", "page_code", "columns", "updated_at"},
        {"col_finance_export", "usr_ops_admin", "revenue_detail",
         R"([{"key":"date","order":1},{"key":"network","order":2},{"key":"gross_revenue","order":3},{"key":"fee_received","order":4}])",
         at(3)});
}

}  // namespace sandbox

// Direct demand of advertisers: campaigns, ad groups, ads, creatives with review, prepaid wallets,
// spend and the direct-fill decision.
#include <algorithm>

#include "http.h"
#include "money.h"
#include "seed.h"
#include "visibility.h"

namespace sandbox {
namespace {

// Each write scope below also appears in this read list.
const std::vector<std::string_view> CAMPAIGN_READ = {
    "monetization:campaign:read",   "monetization:campaign:create", "monetization:creative:create",
    "monetization:recharge:create", "platform:monetization:read",   "platform:monetization:manage"};
const std::vector<std::string_view> CAMPAIGN_WRITE = {"monetization:campaign:create",
                                                      "platform:monetization:manage"};
const std::vector<std::string_view> CREATIVE_WRITE = {"monetization:creative:create",
                                                      "platform:monetization:manage"};
const std::vector<std::string_view> RECHARGE = {"monetization:recharge:create",
                                                "platform:monetization:manage"};

// Money columns are stored as integer micro-units and aliased to the names the API shows. The
// third list of each shape names those money fields.
const Shape CAMPAIGN_SHAPE{{}, {}, {"bid", "daily_budget", "total_budget", "total_spend", "today_spend"}};
const char* CAMPAIGN_COLUMNS =
    "id, name, status, bid_micros AS bid, daily_budget_micros AS daily_budget, total_budget_micros AS "
    "total_budget,"
    " total_spend_micros AS total_spend, today_spend_micros AS today_spend, enterprise_id, created_at";
const Resource CAMPAIGNS{"campaigns", CAMPAIGN_COLUMNS, CAMPAIGN_SHAPE};
const Shape GROUP_SHAPE{{}, {}, {"bid"}};
const char* GROUP_COLUMNS = "id, name, campaign_id, bid_micros AS bid, status, created_at";
const Resource GROUPS{"ad_groups", GROUP_COLUMNS, GROUP_SHAPE};
const char* AD_COLUMNS = "id, ad_group_id, creative_id, landing_url, status, created_at";
const Resource ADS{"direct_ads", AD_COLUMNS};
const char* CREATIVE_COLUMNS = "id, type, material_ref, audit_status, created_at, updated_at";
const Resource CREATIVES{"creatives", CREATIVE_COLUMNS};
const Shape WALLET_SHAPE{{}, {}, {"available_amount", "spent_total"}};
const char* WALLET_COLUMNS =
    "enterprise_id, currency, available_micros AS available_amount, spent_micros AS spent_total, updated_at";
const Resource WALLETS{"advertiser_balances", WALLET_COLUMNS, WALLET_SHAPE};

// The delivery status a write asks for, active or paused; without a `fallback` the body must name one.
std::string delivery_status(const BodyReader& b, const char* fallback) {
    // With no fallback the status is required. With one, an absent status gives the fallback, e.g.
    // "active" for new ad groups and ads. Only active and paused are accepted.
    auto named = b.word("status", fallback == nullptr, 16, {"active", "paused"});
    return named ? *named : fallback;
}

void check_currency(const std::string& c) {
    // Requires exactly three capital letters: "USD" passes, while "usd" and "US" do not.
    if (c.size() != 3 || !std::all_of(c.begin(), c.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; }))
        throw bad_request("currency must be a three-letter code such as USD");
}

// "2026-12-12T10:00:00Z" and the like: a date, "T", a time.
bool looks_like_timestamp(const std::string& ts) {
    int64_t d = 0;
    // Checks only the shape of the start: length 16 to 40, a valid date in the first ten
    // characters, 'T' at index 10, a digit at 11 and ':' at 13. The minimum length keeps indexes
    // 10 to 13 in range.
    return ts.size() >= 16 && ts.size() <= 40 && parse_iso_date(ts.substr(0, 10), d) && ts[10] == 'T' &&
           std::isdigit(static_cast<unsigned char>(ts[11])) && ts[13] == ':';
}

// Whose campaign, creative or wallet a write is for. An advertiser writes for itself (naming another
// advertiser finds nothing); the platform has no wallet or campaigns of its own, so it must name the
// advertiser, which must be an advertiser it can see.
std::string target_advertiser(Db& db, const AuthContext& ctx, const BodyReader& b) {
    // For the platform, ctx.enterprise_id binds as ?1 for visible_where's clause, and the named
    // advertiser binds as ?2.
    auto named = b.text("advertiserId", false, 64);
    if (ctx.view != RoleView::Platform) {
        if (named && *named != ctx.enterprise_id) throw not_found("no such advertiser");
        return ctx.enterprise_id;
    }
    if (!named) throw bad_request("advertiserId is required: choose the advertiser this is for");
    auto ent = db.scalar_text(
        "SELECT id FROM enterprises WHERE id = ?2 AND kind = 'advertiser' AND " + visible_where(ctx, "id"),
        {ctx.enterprise_id, *named});
    if (!ent) throw not_found("no such advertiser");
    return *ent;
}

}  // namespace

void register_dsp_routes(Router& r) {
    App& app = r.app();
    const std::string D = "/monetization/dsp";

    // These list routes need no custom handler; each gets a read scope list, a resource and an
    // ordering, newest first.
    r.list(D + "/campaigns", CAMPAIGN_READ, CAMPAIGNS, "created_at DESC, id");

    // The advertisers a write can be for: every advertiser for the platform, oneself for an advertiser.
    r.authed("GET", D + "/advertisers", [&app](const Req&, Res& res, const AuthContext& ctx) {
        require_scope(ctx, CAMPAIGN_READ);
        // The platform's branch is an always-true test that still uses ?1, so both branches bind
        // the same one-argument list.
        std::string mine = ctx.view == RoleView::Platform ? "?1 = ?1" : "id = ?1";
        send_json(res, app.db().rows("SELECT id, slug, name FROM enterprises WHERE kind = 'advertiser' AND " +
                                         mine + " ORDER BY name, id",
                                     {ctx.enterprise_id}));
    });

    r.write(
        "POST", D + "/campaigns", CAMPAIGN_WRITE,
        {"name", "bid", "status", "dailyBudget", "totalBudget", "advertiserId"},
        [&app](const Req&, Res& res, const AuthContext& ctx, const BodyReader& b) {
            std::string name = *b.text("name", true, 128);
            // bid is required, while dailyBudget and totalBudget are optional.
            int64_t bid = *b.money("bid", true, false);
            // A new campaign defaults to draft, and direct-fill only serves active campaigns, so a
            // draft one is never picked.
            std::string status = b.word("status", false, 16, {"draft", "active", "paused"}).value_or("draft");
            auto daily = b.money("dailyBudget");
            auto total = b.money("totalBudget");
            Db& db = app.db();
            std::string owner = target_advertiser(db, ctx, b);
            std::string id = new_id("cmp");
            insert_row(db, "campaigns",
                       {"id", "enterprise_id", "name", "status", "bid_micros", "daily_budget_micros",
                        "total_budget_micros", "created_at"},
                       {id, owner, name, status, bid, daily, total, now_iso()});
            // The creation is recorded in the unified audit log.
            audit(db, ctx, "campaign.create", "mon_dsp_campaigns", id);
            send_json(res, row_by_id(db, CAMPAIGNS, id), 201);
        });

    // Delivery on and off: a draft or paused campaign is activated, an active one paused. Asking for the
    // status it already has changes nothing (a repeated click, an answer that came twice).
    r.write("PATCH", D + "/campaigns/" + ID, CAMPAIGN_WRITE, {"status"},
            [&app](const Req& req, Res& res, const AuthContext& ctx, const BodyReader& b) {
                // The allowed transitions are draft to active, active to paused, and paused to
                // active. Draft to paused is refused with 409. Going back to draft cannot be asked
                // for, since only active and paused are accepted.
                std::string status = delivery_status(b, nullptr);
                std::string id = req.matches[1];
                Db& db = app.db();
                Tx tx(db);
                // The visibility check comes first, so an invisible campaign is a 404 and the
                // status lookup below always finds its row.
                require_visible(db, "campaigns", id, ctx, "campaign");
                std::string was = *db.scalar_text("SELECT status FROM campaigns WHERE id = ?", {id});
                if (was == "draft" && status == "paused")
                    throw conflict("a draft campaign cannot be paused; activate it first");
                // Only a real change writes and is audited. Asking for the current status returns
                // the row unchanged.
                if (was != status) {
                    db.run("UPDATE campaigns SET status = ? WHERE id = ?", {status, id});
                    audit(db, ctx, status == "active" ? "campaign.activate" : "campaign.pause",
                          "mon_dsp_campaigns", id);
                }
                // The row is read before commit, so the answer is what this transaction wrote.
                json out = row_by_id(db, CAMPAIGNS, id);
                tx.commit();
                send_json(res, out);
            });

    r.list(D + "/ad-groups", CAMPAIGN_READ, GROUPS, "created_at DESC, id", "campaign_id");

    r.write("POST", D + "/ad-groups", CAMPAIGN_WRITE, {"campaignId", "name", "bid", "status"},
            [&app](const Req&, Res& res, const AuthContext& ctx, const BodyReader& b) {
                std::string campaign = *b.text("campaignId", true, 64);
                std::string name = *b.text("name", true, 128);
                // An ad group without a bid is served at its campaign's bid, through the COALESCE
                // in direct-fill.
                auto bid = b.money("bid", false, false);
                std::string status = delivery_status(b, "active");
                Db& db = app.db();
                // The ad group takes the enterprise that owns the campaign, not the caller's, so a
                // platform write lands with that advertiser.
                std::string ent = require_visible(db, "campaigns", campaign, ctx, "campaign");
                std::string id = new_id("adg");
                insert_row(
                    db, "ad_groups",
                    {"id", "enterprise_id", "campaign_id", "name", "bid_micros", "status", "created_at"},
                    {id, ent, campaign, name, bid, status, now_iso()});
                send_json(res, row_by_id(db, GROUPS, id), 201);
            });

    r.list(D + "/ads", CAMPAIGN_READ, ADS, "created_at DESC, id", "ad_group_id");

    r.write("POST", D + "/ads", CAMPAIGN_WRITE, {"adGroupId", "creativeId", "landingUrl", "status"},
            [&app](const Req&, Res& res, const AuthContext& ctx, const BodyReader& b) {
                std::string group = *b.text("adGroupId", true, 64);
                std::string creative = *b.text("creativeId", true, 64);
                std::string url = *b.text("landingUrl", true, 2048);
                if (!is_http_url(url)) throw bad_request("Landing URL must start with http:// or https://");
                std::string status = delivery_status(b, "active");
                Db& db = app.db();
                // The ad's owner is taken from its ad group, and the creative must have that same
                // owner.
                std::string ent = require_visible(db, "ad_groups", group, ctx, "ad group");
                // The platform sees every advertiser's creatives; an ad may only show its own advertiser's.
                if (require_visible(db, "creatives", creative, ctx, "creative") != ent)
                    throw not_found("no such creative");
                std::string id = new_id("ad");
                insert_row(db, "direct_ads",
                           {"id", "enterprise_id", "ad_group_id", "creative_id", "landing_url", "status",
                            "created_at"},
                           {id, ent, group, creative, url, status, now_iso()});
                send_json(res, row_by_id(db, ADS, id), 201);
            });

    r.list(D + "/creatives", CAMPAIGN_READ, CREATIVES, "created_at DESC, id");

    r.write("POST", D + "/creatives", CREATIVE_WRITE, {"type", "materialRef", "auditStatus", "advertiserId"},
            [&app](const Req&, Res& res, const AuthContext& ctx, const BodyReader& b) {
                std::string type = *b.text("type", true, 32);
                std::string ref = *b.text("materialRef", true, 2048);
                // Review outcomes are the reviewers' to set, never the creator's.
                std::string status = b.text("auditStatus", false, 32).value_or("draft");
                // Approved, rejected and any other status are refused here, and auditStatus
                // defaults to draft.
                if (status != "draft" && status != "pending")
                    throw bad_request("auditStatus of a new creative must be draft or pending");
                Db& db = app.db();
                // The creative belongs to the resolved advertiser, which for the platform is the
                // advertiserId it names.
                std::string owner = target_advertiser(db, ctx, b);
                std::string id = new_id("crv");
                insert_row(db, "creatives",
                           {"id", "enterprise_id", "type", "material_ref", "audit_status", "created_at",
                            "updated_at"},
                           {id, owner, type, ref, status, now_iso(), now_iso()});
                send_json(res, row_by_id(db, CREATIVES, id), 201);
            });

    r.authed(
        "POST", D + "/creatives/" + ID + "/review", [&app](const Req& req, Res& res, const AuthContext& ctx) {
            require_scope(ctx, CREATIVE_WRITE);
            // An empty or whitespace-only body is skipped. Any other body must parse as JSON, but
            // its content is ignored.
            if (!trim(req.body).empty())
                body_json(req, true);  // no body expected; a malformed one is still refused
            std::string id = req.matches[1];
            Db& db = app.db();
            Tx tx(db);
            require_visible(db, "creatives", id, ctx, "creative");
            std::string status = *db.scalar_text("SELECT audit_status FROM creatives WHERE id = ?", {id});
            // Submission is allowed from draft, rejected or changes_requested. A pending or
            // approved creative, or one with any other status, gets a 409.
            if (status != "draft" && status != "rejected" && status != "changes_requested")
                throw conflict("a creative that is " + status + " cannot be submitted for review");
            // The creative moves to pending. Direct-fill serves only approved creatives, so it is
            // not delivered while it waits.
            db.run("UPDATE creatives SET audit_status = 'pending', updated_at = ? WHERE id = ?",
                   {now_iso(), id});
            json out = row_by_id(db, CREATIVES, id);
            tx.commit();
            send_json(res, out);
        });

    // USD wallets come first, then the other currencies in code order.
    r.list(D + "/balances", CAMPAIGN_READ, WALLETS, "currency = 'USD' DESC, currency");

    r.write(
        "POST", D + "/recharges", RECHARGE, {"amount", "currency", "advertiserId"},
        [&app](const Req&, Res& res, const AuthContext& ctx, const BodyReader& b) {
            // The amount is required, and the currency must be three capital letters before
            // anything is written.
            int64_t amount = *b.money("amount", true, false);
            std::string currency = *b.text("currency", true, 3);
            check_currency(currency);
            Db& db = app.db();
            // One transaction covers the balance, the recharge record and the audit entry.
            Tx tx(db);
            std::string owner = target_advertiser(db, ctx, b);
            // A wallet holds at most the largest amount we accept; past it the sum would leave int64
            // micro-units (SQLite would quietly turn it into an inexact real).
            int64_t held = db.scalar_int(
                                 "SELECT available_micros FROM advertiser_balances WHERE enterprise_id = ? "
                                 "AND currency = ?",
                                 {owner, currency})
                               .value_or(0);
            // Written as held > MAX - amount so the sum itself is never computed. For example,
            // with held at MAX minus 5 micro-units, a recharge of 10 is refused.
            if (held > MAX_MONEY_MICROS - amount)
                throw ApiError(422, "the recharge would take the " + currency + " wallet above " +
                                        format_money(MAX_MONEY_MICROS));
            // The first recharge in a currency creates the wallet; later ones add to it.
            // spent_micros starts at 0 and top-ups leave it alone.
            db.run(
                "INSERT INTO advertiser_balances (enterprise_id, currency, available_micros, spent_micros, "
                "updated_at)"
                " VALUES (?1, ?2, ?3, 0, ?4) ON CONFLICT(enterprise_id, currency) DO UPDATE SET"
                " available_micros = available_micros + ?3, updated_at = ?4",
                {owner, currency, amount, now_iso()});
            std::string id = new_id("rch");
            // The recharge is recorded as succeeded straight away.
            insert_row(db, "recharges",
                       {"id", "enterprise_id", "amount_micros", "currency", "status", "created_at"},
                       {id, owner, amount, currency, "succeeded", now_iso()});
            // The wallet row exists after the upsert, so the dereference holds, and the balance is
            // returned as read back.
            auto wallet = *db.row(std::string("SELECT ") + WALLET_COLUMNS +
                                      " FROM advertiser_balances WHERE enterprise_id = ? AND currency = ?",
                                  {owner, currency}, WALLET_SHAPE);
            audit(db, ctx, "advertiser.recharge", "mon_dsp_recharges", id);
            tx.commit();
            send_json(res,
                      {{"id", id},
                       {"status", "succeeded"},
                       {"currency", currency},
                       {"amount", format_money(amount)},
                       {"advertiserId", owner},
                       {"available_amount", wallet["available_amount"]}},
                      201);
        });

    r.write(
        "POST", D + "/spend/deduct", CAMPAIGN_WRITE, {"campaignId", "adGroupId", "adId", "spend", "date"},
        [&app](const Req&, Res& res, const AuthContext& ctx, const BodyReader& b) {
            std::string campaign = *b.text("campaignId", true, 64);
            std::string group = *b.text("adGroupId", true, 64);
            std::string ad = *b.text("adId", true, 64);
            int64_t spend = *b.money("spend", true, false);
            // date must be a YYYY-MM-DD day, and it decides whether today_spend grows.
            std::string date = *b.text("date", true, 10);
            int64_t day = 0;
            if (!parse_iso_date(date, day)) throw bad_request("date must be a date YYYY-MM-DD");
            Db& db = app.db();
            Tx tx(db);
            std::string ent = require_visible(db, "campaigns", campaign, ctx, "campaign");
            // The ad must sit in that ad group and the group in that campaign. The campaign itself
            // must be visible to the caller.
            if (!db.scalar_int("SELECT 1 FROM ad_groups g JOIN direct_ads a ON a.ad_group_id = g.id"
                               " WHERE g.id = ? AND g.campaign_id = ? AND a.id = ?",
                               {group, campaign, ad}))
                throw bad_request("the ad does not belong to that ad group and campaign");
            // Lifetime spend stays within int64 micro-units like every other amount.
            auto spent = db.row(
                "SELECT w.spent_micros AS w, c.total_spend_micros AS c FROM advertiser_balances w, campaigns "
                "c"
                " WHERE w.enterprise_id = ? AND w.currency = 'USD' AND c.id = ?",
                {ent, campaign});
            // Lifetime totals are capped at eight times the largest single amount, checked as
            // value > cap - spend so nothing overflows. Without a USD wallet the row is absent and
            // this check is skipped; the wallet update below then matches no row and answers 409.
            if (spent && ((*spent)["w"].get<int64_t>() > MAX_MONEY_MICROS * 8 - spend ||
                          (*spent)["c"].get<int64_t>() > MAX_MONEY_MICROS * 8 - spend))
                throw ApiError(422, "the spend would take the lifetime spend above the largest total kept");
            // Spend is charged to the prepaid USD wallet and may not overdraw it.
            if (db.run(
                    "UPDATE advertiser_balances SET available_micros = available_micros - ?1, spent_micros = "
                    "spent_micros + ?1,"
                    " updated_at = ?2 WHERE enterprise_id = ?3 AND currency = 'USD' AND available_micros >= "
                    "?1",
                    {spend, now_iso(), ent}) != 1)
                throw conflict("insufficient prepaid balance");
            // This is only reached once the wallet has been charged. today_spend grows only when
            // date is today by today_days, so back-dated spend adds to the lifetime total alone.
            db.run(
                "UPDATE campaigns SET total_spend_micros = total_spend_micros + ?1,"
                " today_spend_micros = today_spend_micros + CASE WHEN ?2 THEN ?1 ELSE 0 END WHERE id = ?3",
                {spend, day == today_days(), campaign});
            // Each deduction gets one spend record, keeping the date as given.
            std::string id = new_id("spd");
            insert_row(db, "spend_records",
                       {"id", "enterprise_id", "campaign_id", "ad_group_id", "ad_id", "spend_micros", "date",
                        "created_at"},
                       {id, ent, campaign, group, ad, spend, date, now_iso()});
            // Read inside the transaction, so it is the balance after this deduction.
            auto remaining = db.scalar_int(
                "SELECT available_micros FROM advertiser_balances WHERE enterprise_id = ? AND currency = "
                "'USD'",
                {ent});
            tx.commit();
            send_json(res, {{"id", id},
                            {"status", "recorded"},
                            {"spend", format_money(spend)},
                            {"remainingBalance", format_money(remaining.value_or(0))}});
        });

    r.write(
        "POST", D + "/direct-fill", CAMPAIGN_READ, {"adUnitId", "country", "ts", "placementType"},
        [&app](const Req&, Res& res, const AuthContext& ctx, const BodyReader& b) {
            // country and placementType are only length-checked. country is echoed back, empty
            // when absent.
            std::string unit = *b.text("adUnitId", true, 64);
            auto country = b.text("country", false, 2);
            std::string ts = *b.text("ts", true, 40);
            if (!looks_like_timestamp(ts)) throw bad_request("ts must be an ISO 8601 timestamp");
            b.text("placementType", false, 32);
            Db& db = app.db();
            // The ad unit must exist, but the pick below does not depend on which unit it is.
            if (!db.scalar_int("SELECT 1 FROM ad_units WHERE id = ?", {unit}))
                throw not_found("no such ad unit");
            // The highest bid among the caller's live ads with an approved creative and money left.
            auto pick = db.row(
                "SELECT a.id, a.ad_group_id AS adGroupId, g.campaign_id AS campaignId, a.creative_id AS "
                "creativeId,"
                " a.landing_url AS landingUrl, COALESCE(g.bid_micros, c.bid_micros) AS bid FROM direct_ads a"
                " JOIN ad_groups g ON g.id = a.ad_group_id JOIN campaigns c ON c.id = g.campaign_id"
                " JOIN creatives k ON k.id = a.creative_id"
                " JOIN advertiser_balances w ON w.enterprise_id = c.enterprise_id AND w.currency = 'USD'"
                " WHERE a.status = 'active' AND g.status = 'active' AND c.status = 'active'"
                " AND k.audit_status = 'approved' AND w.available_micros > 0 AND " +
                    visible_where(ctx, "c.enterprise_id") + " ORDER BY bid DESC, a.id LIMIT 1",
                {ctx.enterprise_id}, Shape{{}, {}, {"bid"}});
            // A pick needs the ad, group and campaign all active, an approved creative and a USD
            // wallet above zero. Its bid is the group's bid or else the campaign's; the highest
            // wins and ties go to the smallest ad id.
            json out = {{"adUnitId", unit}, {"country", country.value_or("")}, {"ts", ts}};
            // On a fill, the picked id, adGroupId, campaignId, creativeId, landingUrl and bid are
            // merged into the answer. Otherwise only the status no_fill is added.
            if (pick) {
                out.update(*pick);
                out["status"] = "filled";
            } else {
                out["status"] = "no_fill";
            }
            send_json(res, out);
        });
}

}  // namespace sandbox

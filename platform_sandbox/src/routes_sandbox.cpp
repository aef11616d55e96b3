// Test hooks under /sandbox/ (loopback callers only): reset to the seed, faults per route,
// notifications on demand, launcher tickets, the release train and many merchants for long lists.
#include <iostream>

#include "http.h"
#include "seed.h"
#include "server.h"
#include "session_tokens.h"
#include "webhooks.h"

namespace sandbox {
namespace {

// Each adds REPORT_DAYS x 6 ad sources x 5 countries report rows: 200 is some 720,000.
constexpr int64_t MAX_BULK_MERCHANTS = 200;

// Exact text matches for the IPv4, IPv6 and IPv4-mapped loopback forms; other 127.x addresses are
// refused.
bool loopback(const std::string& addr) {
    return addr == "127.0.0.1" || addr == "::1" || addr == "::ffff:127.0.0.1";
}

using Hook = std::function<void(const Req&, Res&)>;

// Registers straight on the server, bypassing the router's authentication, so the loopback check
// is the only gate. It runs inside guarded, so a refusal takes the same path as errors the hook
// throws.
void hook(Router& r, const char* method, const std::string& path, Hook fn) {
    auto wrapped = [fn](const Req& req, Res& res) {
        guarded(res, [&] {
            if (!loopback(req.remote_addr)) throw ApiError(403, "test hooks answer loopback callers only");
            fn(req, res);
        });
    };
    add_route(r.server(), method, path, wrapped);
}

std::string user_of(Db& db, const BodyReader& b) {
    std::string company = *b.text("company", true, 128);
    std::string username = *b.text("username", true, 128);
    auto ent = find_enterprise(db, company);
    // An unknown company and an unknown username in it both end in the same 404.
    auto user = ent ? db.scalar_text("SELECT id FROM users WHERE enterprise_id = ? AND username = ?",
                                     {(*ent)["id"].get<std::string>(), username})
                    : std::nullopt;
    if (!user) throw not_found("no such demo account");
    return *user;
}

}  // namespace

void register_sandbox_routes(Router& r) {
    App& app = r.app();

    hook(r, "POST", "/sandbox/reset", [&app](const Req&, Res& res) {
        reset_database(app);
        // seededDay reports the day the fresh data was seeded for.
        send_json(res, {{"reset", true}, {"seededDay", civil_from_days(today_days())}});
    });

    hook(r, "GET", "/sandbox/faults", [&app](const Req&, Res& res) { send_json(res, app.faults.list()); });
    hook(r, "POST", "/sandbox/faults", [&app](const Req& req, Res& res) {
        Fault f = parse_fault(body_json(req));
        // The registry assigns the fault's id, which is stored on f before it is echoed back.
        f.id = app.faults.add(f);
        send_json(res, fault_json(f), 201);
    });
    hook(r, "DELETE", "/sandbox/faults", [&app](const Req&, Res& res) {
        // Removes every fault at once; there is no per-fault removal here.
        app.faults.clear();
        no_content(res);
    });

    hook(r, "GET", "/sandbox/auth-stats", [&app](const Req&, Res& res) {
        // Both counters are atomics read with load(), so they can be read while requests update
        // them.
        send_json(res, {{"renewals", app.renewals.load()},
                        {"refreshReuseRefusals", app.refresh_reuse_refusals.load()}});
    });

    hook(r, "POST", "/sandbox/notifications", [&app](const Req& req, Res& res) {
        json body = body_json(req);
        BodyReader b(body, {"company", "username", "title", "body", "severity", "category", "type", "data"});
        Db& db = app.db();
        std::string user = user_of(db, b);
        // Defaults: an empty body, severity info and type system.message. A category is added only
        // when given.
        json fields = {{"title", *b.text("title", true, 200)},
                       {"body", b.str("body", false, 4000).value_or("")},
                       {"severity", b.text("severity", false, 16).value_or("info")},
                       {"type", b.text("type", false, 64).value_or("system.message")}};
        if (auto c = b.text("category", false, 32)) fields["category"] = *c;
        // data is optional, but when present it must be a JSON object.
        if (b.has("data")) {
            if (!b.raw("data").is_object()) throw bad_request("data must be an object");
            fields["data"] = b.raw("data");
        }
        send_json(res, push_notification(app, db, user, fields), 201);
    });

    // Sends an event to the company's subscribed webhooks, as the platform would when it happens.
    hook(r, "POST", "/sandbox/webhook-events", [&app](const Req& req, Res& res) {
        json body = body_json(req);
        BodyReader b(body, {"company", "event", "data"});
        std::string company = *b.text("company", true, 128);
        std::string event = *b.text("event", true, 64);
        // data defaults to an empty object, and anything other than an object is refused.
        json data = b.has("data") ? b.raw("data") : json::object();
        if (!data.is_object()) throw bad_request("data must be an object");
        auto ent = find_enterprise(app.db(), company);
        if (!ent) throw not_found("no such company");
        // 202, with whatever emit_webhook_event reports about the deliveries it started.
        send_json(res,
                  {{"deliveries", emit_webhook_event(app, (*ent)["id"].get<std::string>(), event, data)}},
                  202);
    });

    hook(r, "POST", "/sandbox/handoff-tickets", [&app](const Req& req, Res& res) {
        json body = body_json(req);
        BodyReader b(body, {"company", "username", "ttlSeconds"});
        std::string company = *b.text("company", true, 128);
        std::string username = *b.text("username", true, 128);
        // ttlSeconds must lie between 1 and 86400 and defaults to HANDOFF_TICKET_TTL.
        int64_t ttl = b.integer("ttlSeconds", 1, 86400).value_or(HANDOFF_TICKET_TTL);
        auto ticket = mint_handoff_ticket(app.db(), company, username, ttl);
        // mint_handoff_ticket yields no ticket for an unknown company or user, and that becomes
        // 404.
        if (!ticket) throw not_found("no such demo account");
        send_json(res, {{"ticket", *ticket}, {"expiresIn", ttl}}, 201);
    });

    // Merchants under an agent until there are `merchants` of them, each with report rows on every ad
    // source: the report and the downline then run to thousands of rows (for the long-list benchmark).
    hook(r, "POST", "/sandbox/bulk-merchants", [&app](const Req& req, Res& res) {
        json body = body_json(req);
        BodyReader b(body, {"agent", "merchants"});
        std::string agent = *b.text("agent", true, 128);
        // The count is required and bounded by MAX_BULK_MERCHANTS.
        int64_t merchants = *b.integer("merchants", 1, MAX_BULK_MERCHANTS, true);
        Db& db = app.db();
        auto ent = find_enterprise(db, agent);
        // The company must exist and be of kind agent; a merchant or an unknown name is a 404.
        if (!ent || (*ent)["kind"] != "agent") throw not_found("no such agent");
        // commit is reached only if add_bulk_merchants returns, so the insertions are committed
        // together in one transaction.
        Tx tx(db);
        int64_t rows = add_bulk_merchants(db, (*ent)["id"].get<std::string>(), static_cast<int>(merchants),
                                          today_days());
        tx.commit();
        send_json(res, {{"merchants", merchants}, {"reportRowsAdded", rows}}, 201);
    });

    hook(r, "PUT", "/sandbox/release-train", [&app](const Req& req, Res& res) {
        json body = body_json(req);
        BodyReader b(
            body, {"channel", "train", "component", "componentType", "version", "minVersion", "enforcement"});
        std::string channel = b.text("channel", false, 32).value_or("stable");
        std::string component = *b.text("component", true, 64);
        Db& db = app.db();
        // Upserts on (channel, component). A repeated PUT replaces train, type and version, and an
        // absent minVersion or enforcement is written as null over the earlier value.
        db.run(
            "INSERT INTO release_components (channel, train, component, component_type, version, "
            "min_version, enforcement)"
            " VALUES (?,?,?,?,?,?,?) ON CONFLICT(channel, component) DO UPDATE SET train = excluded.train,"
            " component_type = excluded.component_type, version = excluded.version, min_version = "
            "excluded.min_version,"
            " enforcement = excluded.enforcement",
            {channel, b.text("train", false, 64).value_or(channel + "-train"), component,
             b.text("componentType", false, 32).value_or("desktop"), *b.text("version", true, 32),
             b.text("minVersion", false, 32), b.text("enforcement", false, 32)});
        no_content(res);
    });
}

}  // namespace sandbox

// Webhook targets and deliveries.
#include "webhooks.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netdb.h>
#include <netinet/in.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "body.h"
#include "db.h"
#include "http.h"
#include "net_address.h"
#include "seed.h"
#include "tokens.h"

namespace sandbox {
namespace {

using nlohmann::json;

// A URL split into the parts needed both to connect (host, port, scheme) and to form the request
// line (path).
struct Target {
    bool https = false;
    std::string host;  // without brackets
    int port = 0;
    std::string path;  // path and query, at least "/"
};

// Lowercases byte by byte in the C locale's sense, so only ASCII letters change.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::optional<Target> parse_target(const std::string& url) {
    if (!is_http_url(url)) return std::nullopt;
    Target t;
    t.https = url.rfind("https://", 0) == 0;
    std::string rest = url.substr(t.https ? 8 : 7);
    size_t end = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, end);
    t.path = end == std::string::npos ? "/" : rest.substr(end);
    if (t.path[0] != '/') t.path = "/" + t.path;
    if (size_t hash = t.path.find('#'); hash != std::string::npos) t.path.resize(hash);
    // User information ('@') is refused outright, not stripped.
    if (authority.empty() || authority.find('@') != std::string::npos) return std::nullopt;
    std::string port_text;
    if (authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        t.host = authority.substr(1, close - 1);
        std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return std::nullopt;
            port_text = after.substr(1);
        }
    } else {
        // rfind, so an unbracketed "a:b:c" splits into host "a:b" and port text "c", which the
        // digit check below then refuses.
        size_t colon = authority.rfind(':');
        t.host = authority.substr(0, colon);
        if (colon != std::string::npos) port_text = authority.substr(colon + 1);
    }
    t.host = lower(t.host);
    if (t.host.empty()) return std::nullopt;
    t.port = t.https ? 443 : 80;
    if (!port_text.empty()) {
        // At most five digits are allowed, so stoi cannot overflow and cannot throw for
        // non-digits.
        if (port_text.size() > 5 || port_text.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        t.port = std::stoi(port_text);
        if (t.port < 1 || t.port > 65535) return std::nullopt;
    }
    return t;
}

// Names that always mean this machine (localhost and its subdomains, with or without the root dot).
bool local_name(std::string host) {
    // "localhost." and "localhost" are treated alike.
    if (!host.empty() && host.back() == '.') host.pop_back();
    // The length test requires at least one character before ".localhost", so only true subdomains
    // match the suffix branch.
    return host == "localhost" || (host.size() > 10 && host.compare(host.size() - 10, 10, ".localhost") == 0);
}

// Hosts that name a metadata service without being an address.
bool metadata_name(const std::string& host) {
    return host == "metadata" || host == "metadata.google.internal" || host == "instance-data" ||
           host == "instance-data.ec2.internal";
}

// In test mode a loopback address is allowed over either scheme; otherwise the address must be
// public and the URL must be https.
bool resolved_allowed(const IpAddress& a, bool https, bool test_mode) {
    if (test_mode && is_loopback_address(a)) return true;  // local receivers, http or https
    return https && is_public_address(a);
}

}  // namespace

// Returns the text of the first resolved address, or nullopt when the URL does not parse, the
// lookup fails, or any answer is refused.
std::optional<std::string> resolve_delivery_address(const std::string& url, bool test_mode) {
    auto t = parse_target(url);
    if (!t) return std::nullopt;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(t->host.c_str(), std::to_string(t->port).c_str(), &hints, &found) != 0 || !found)
        return std::nullopt;
    std::optional<std::string> chosen;
    bool refused = false;
    // Every answer is checked, not only the first: the connection goes to the one chosen here (pinned,
    // so a second lookup cannot turn it into another address), but a name with any private answer is
    // someone pointing us inward.
    for (addrinfo* a = found; a; a = a->ai_next) {
        // An address family from_sockaddr does not handle yields nullopt and counts as a refusal.
        auto address = from_sockaddr(a->ai_addr);
        if (!address || !resolved_allowed(*address, t->https, test_mode)) {
            refused = true;
            break;
        }
        if (!chosen) chosen = to_string(*address);
    }
    freeaddrinfo(found);
    return refused ? std::nullopt : chosen;
}

namespace {

// One attempt: the HTTP status, or 0 when no answer came.
int attempt(const Target& t, const std::string& address, const std::string& body,
            const httplib::Headers& headers) {
    // IPv6 hosts are put back in brackets so the port suffix is not read as part of the address.
    std::string origin = std::string(t.https ? "https://" : "http://") +
                         (t.host.find(':') != std::string::npos ? "[" + t.host + "]" : t.host) + ":" +
                         std::to_string(t.port);
    httplib::Client cli(origin);
    // The client connects to the pinned address instead of resolving the name again, while the
    // URL's own host stays in the origin.
    cli.set_hostname_addr_map({{t.host, address}});
    cli.set_connection_timeout(3);
    cli.set_read_timeout(5);
    cli.set_write_timeout(5);
    cli.set_follow_location(false);  // a redirect could lead anywhere
    auto res = cli.Post(t.path, headers, body, "application/json");
    // 0 stands for a failed connection or a timeout; every real status is nonzero.
    return res ? res->status : 0;
}

// The company's integrators hear of an event that will not be delivered any more. The body leaves the
// address out: it may carry a receiver's token.
void notify_dead_letter(App& app, Db& db, const std::string& delivery_id) {
    // Nothing is sent if the delivery or its webhook row is gone.
    auto hook = db.row(
        "SELECT w.enterprise_id AS enterprise, d.event AS event FROM webhook_deliveries d"
        " JOIN webhooks w ON w.id = d.webhook_id WHERE d.id = ?",
        {delivery_id});
    if (!hook) return;
    std::string event = (*hook)["event"].is_string() ? (*hook)["event"].get<std::string>() : "";
    // Matches users whose scopes text contains either scope name anywhere in it.
    for (auto& u :
         db.rows("SELECT id FROM users WHERE enterprise_id = ? AND (instr(scopes, "
                 "'monetization:webhook:manage') > 0 OR instr(scopes, 'platform:monetization:manage') > 0)",
                 {(*hook)["enterprise"].get<std::string>()}))
        push_notification(app, db, u["id"].get<std::string>(),
                          {{"title", "Webhook delivery dead-lettered"},
                           {"body", "The " + event + " event could not be delivered and was dead-lettered."},
                           {"severity", "critical"},
                           {"category", "integrations"},
                           {"type", "integrations.webhook_dead_lettered"},
                           {"data", {{"link", "/open-api"}, {"deliveryId", delivery_id}}}});
}

// Runs on a detached thread, so every argument is taken by value and outlives the request that
// started it.
void deliver(App& app, std::string delivery_id, std::string url, std::optional<std::string> secret_hash,
             std::string event, std::string body) {
    Db& db = app.db();
    // Used only when no address is allowed: the row is marked failed with 0 attempts and no status
    // code, and the integrators are told.
    auto fail = [&](int attempts, const Arg& code) {
        db.run("UPDATE webhook_deliveries SET status = 'failed', attempts = ?, status_code = ? WHERE id = ?",
               {attempts, code, delivery_id});
        notify_dead_letter(app, db, delivery_id);
    };
    auto target = parse_target(url);
    // Checked again after resolving: the name may point somewhere else than when it was saved.
    auto address = target ? resolve_delivery_address(url, app.settings.webhook_test_mode) : std::nullopt;
    if (!address) {
        fail(0, nullptr);
        return;
    }
    httplib::Headers headers = {{"X-Orvane-Event", event}, {"X-Orvane-Delivery", delivery_id}};
    // Signed with the stored hash of the secret; a receiver holding the secret derives the same key.
    if (secret_hash) {
        std::string mac = hmac_sha256(*secret_hash, body);
        static const char* hex = "0123456789abcdef";
        std::string text;
        for (unsigned char c : mac) {
            text += hex[c >> 4];
            text += hex[c & 15];
        }
        headers.emplace("X-Orvane-Signature", "sha256=" + text);
    }
    // The wait after attempt n is 250·n ms (250 ms after the first, 500 ms after the second), with
    // no wait after the last one.
    for (int n = 1; n <= WEBHOOK_ATTEMPTS; ++n) {
        int code = attempt(*target, *address, body, headers);
        bool ok = code >= 200 && code < 300;
        // Rewritten after every attempt, so the row always shows the latest count and code; a
        // missing answer is stored as NULL, not as 0.
        db.run("UPDATE webhook_deliveries SET attempts = ?, status_code = ?, status = ? WHERE id = ?",
               {n, code ? Arg(code) : Arg(nullptr),
                ok                      ? "success"
                : n == WEBHOOK_ATTEMPTS ? "failed"
                                        : "retrying",
                delivery_id});
        if (ok) return;
        if (n < WEBHOOK_ATTEMPTS) std::this_thread::sleep_for(std::chrono::milliseconds(250 * n));
    }
    // Reached only after the last attempt failed, and that attempt has already set the row to
    // failed.
    notify_dead_letter(app, db, delivery_id);
}

}  // namespace

// Checks a URL before it is saved, with no lookup: the syntax first, then the host's form, then
// whether it is local, its scheme, and whether it names a public target. nullopt means it is
// accepted.
std::optional<std::string> webhook_url_refusal(const std::string& url, bool test_mode) {
    if (!is_http_url(url)) return "url must be an http(s) URL";
    auto t = parse_target(url);
    if (!t) return "url must name a host (and port) without user information";
    bool invalid = false;
    // A numeric host is judged by its address; `invalid` marks a host that looks numeric but does
    // not parse.
    auto literal = parse_numeric_host(t->host, &invalid);
    // Names are limited to lowercase letters, digits, '-', '.' and '_', and may neither start with
    // a dot nor contain an empty label.
    if (invalid || (!literal && (t->host.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-._") !=
                                     std::string::npos ||
                                 t->host.find("..") != std::string::npos || t->host[0] == '.')))
        return "url must name a valid host";
    const bool local = literal ? is_loopback_address(*literal) : local_name(t->host);
    // Local receivers are accepted in test mode over http as well.
    if (test_mode && local) return std::nullopt;  // a local receiver
    if (!t->https)
        return test_mode ? "url must use https (http only for local receivers)" : "url must use https";
    // Metadata names are caught here by name, because they are not addresses that the
    // public-address test could judge.
    if (local || metadata_name(t->host) || (literal && !is_public_address(*literal)))
        return "url must point at a public address";
    return std::nullopt;
}

// For each active webhook of the enterprise subscribed to the event or to "*", records a pending
// delivery and starts its attempts. Returns the new delivery ids in the webhooks' creation order.
std::vector<std::string> emit_webhook_event(App& app, const std::string& enterprise_id,
                                            const std::string& event, const json& data) {
    Db& db = app.db();
    std::vector<std::string> ids;
    for (const auto& hook :
         db.rows("SELECT id, url, events, secret_hash FROM webhooks WHERE enterprise_id = ? AND is_active = 1"
                 " ORDER BY created_at, id",
                 {enterprise_id}, Shape{{}, {"events"}, {}})) {
        bool subscribed = false;
        for (const auto& e : hook["events"])
            if (e == event || e == "*") subscribed = true;
        if (!subscribed) continue;
        std::string id = new_id("dlv");
        std::string now = now_iso();
        insert_row(db, "webhook_deliveries",
                   {"id", "webhook_id", "event", "status", "attempts", "status_code", "created_at"},
                   {id, hook["id"].get<std::string>(), event, "pending", 0, nullptr, now});
        // The payload is serialized once here, so the signature and every retry use the same
        // bytes.
        json body = {{"id", id}, {"event", event}, {"createdAt", now}, {"data", data}};
        std::optional<std::string> secret;
        // A webhook without a stored secret hash gets unsigned deliveries.
        if (hook["secret_hash"].is_string()) secret = hook["secret_hash"].get<std::string>();
        // Attempts run beside the request; each one's outcome is written to the delivery row.
        std::thread(deliver, std::ref(app), id, hook["url"].get<std::string>(), secret, event, body.dump())
            .detach();
        ids.push_back(id);
    }
    return ids;
}

}  // namespace sandbox

// Enterprise SSO: enforcement status, the sandbox's own provider page, and the one-time ticket that
// the result page exchanges for tokens.
#include <cctype>
#include <map>

#include "http.h"
#include "seed.h"
#include "session_tokens.h"
#include "tokens.h"

namespace sandbox {
namespace {

// Lifetime in seconds of an sso_states row. Authorize stores now + 600, and the callback query
// requires expires_at > now, so the employee links on a page stop working ten minutes after it was
// served.
constexpr int64_t STATE_TTL = 600;
// Lifetime in seconds written into each sso_tickets row the callback issues. A ticket made at time
// t carries expires_at t + 300.
constexpr int64_t TICKET_TTL = 300;

// Maps the provider ids accepted in the route path to the name shown in the sign-in page's title
// and heading. Authorize rejects any id that is not a key here. The function-local static is built
// on the first call and shared by later requests.
const std::map<std::string, std::string>& providers() {
    static const std::map<std::string, std::string> p = {
        {"feishu", "Feishu / Lark"}, {"dingtalk", "DingTalk"}, {"wecom", "WeCom"}};
    return p;
}

// Percent-encodes each byte except ASCII letters, digits and - _ . ~, using uppercase hex. For
// example, "a b/c" becomes "a%20b%2Fc". A multi-byte UTF-8 character comes out as one %XX per
// byte.
std::string url_encode(const std::string& s) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Reading each byte as unsigned char keeps values of 0x80 and above positive, so the shift and
    // mask index hex within 0..15. For example, byte 0xC3 gives hex[12] and hex[3], which is
    // "%C3".
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The origin part (scheme://host[:port]) of a URL, or "" when it has none.
std::string origin_of(const std::string& url) {
    auto scheme_end = url.find("://");
    if (scheme_end == std::string::npos || scheme_end == 0) return "";
    // When nothing follows the host, find returns npos and substr keeps the whole string.
    // Authorize relies on this by requiring origin_of(return_to) to equal return_to.
    auto path = url.find_first_of("/?#", scheme_end + 3);
    return url.substr(0, path);
}

struct ResultParams {
    bool ok = false;
    std::string reason, ticket, email;
    std::string state;  // the client's own state of the attempt, handed back unchanged
};

// The client's random state of an attempt: it comes back in the result so that the window that started
// the sign-in can tell its own result from one someone else sent it.
std::string client_state(const Req& req) {
    // A missing state parameter becomes empty, which the character loop accepts. Any other
    // character, such as '.', '+' or a space, throws bad_request before the caller stores
    // anything.
    std::string state = query_str(req, "state", 128).value_or("");
    for (char c : state)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            throw bad_request("state must be letters, digits, '-' or '_'");
    return state;
}

// The base depends on settings: a fixed app deep link when sso_deep_link is on, otherwise
// return_to + "/sso/result". Every parameter is appended even when empty, with each text value
// percent-encoded. For example: "...?ok=1&reason=linked&ticket=&email=a%40b&state=s1".
std::string result_location(const App& app, const std::string& return_to, const ResultParams& p) {
    std::string base =
        app.settings.sso_deep_link ? "orvane-monetization://sso/result" : return_to + "/sso/result";
    return base + "?ok=" + (p.ok ? "1" : "0") + "&reason=" + url_encode(p.reason) +
           "&ticket=" + url_encode(p.ticket) + "&email=" + url_encode(p.email) +
           "&state=" + url_encode(p.state);
}

void redirect(Res& res, const std::string& location) {
    res.status = 302;
    res.set_header("Location", location);
    res.set_content("", "text/plain");
}

}  // namespace

void register_sso_routes(Router& r) {
    App& app = r.app();

    r.pub("GET", "/auth/sso/enforce-status", [&app](const Req& req, Res& res) {
        auto company = query_str(req, "company", 128);
        if (!company || trim(*company).empty()) throw bad_request("company is required");
        auto ent = find_enterprise(app.db(), trim(*company));
        bool enforced = ent && (*ent)["sso_enforced"].get<bool>();
        send_json(res, {{"company", trim(*company)},
                        {"enforced", enforced},
                        {"provider",
                         ent && !(*ent)["sso_provider"].is_null() ? (*ent)["sso_provider"] : json(nullptr)}});
    });

    r.pub("GET", "/auth/sso/" + ID + "/authorize", [&app](const Req& req, Res& res) {
        std::string provider = req.matches[1];
        if (!providers().count(provider)) throw bad_request("unknown SSO provider");
        auto return_to = query_str(req, "returnTo", 512).value_or("");
        while (!return_to.empty() && return_to.back() == '/') return_to.pop_back();
        // Only the console's own origins may receive results: anything else would hand tickets to a stranger.
        const auto& allowed = app.settings.allowed_origins;
        if (std::find(allowed.begin(), allowed.end(), origin_of(return_to)) == allowed.end() ||
            origin_of(return_to) != return_to)
            throw bad_request("returnTo must be one of the console's origins");
        std::string state_of_client = client_state(req);
        std::string slug = trim(query_str(req, "slug", 128).value_or(""));
        std::string product = query_str(req, "app", 64).value_or("");
        Db& db = app.db();
        auto ent = slug.empty() ? std::nullopt : find_enterprise(db, slug);
        // A missing enterprise, one without a provider, or one set to a different provider all
        // give the same no_company redirect. The redirect carries the client's state so the opener
        // can match the result to its attempt.
        if (!ent || (*ent)["sso_provider"].is_null() ||
            (*ent)["sso_provider"].get<std::string>() != provider) {
            redirect(res, result_location(app, return_to, {false, "no_company", "", "", state_of_client}));
            return;
        }
        // This server-side state is the key of the sso_states row and is embedded in every
        // employee link. The client's own state is stored beside it and only handed back in the
        // result.
        std::string state = random_hex(16);
        insert_row(db, "sso_states",
                   {"id", "provider", "enterprise_id", "return_to", "app", "expires_at", "client_state"},
                   {state, provider, (*ent)["id"].get<std::string>(), return_to, product,
                    now_seconds() + STATE_TTL, state_of_client});
        auto employees =
            db.rows("SELECT id, name, email FROM sso_employees WHERE enterprise_id = ? ORDER BY id",
                    {(*ent)["id"].get<std::string>()});
        std::string html =
            "<!doctype html><html><head><meta charset=\"utf-8\"><title>" +
            html_escape(providers().at(provider)) +
            " sign-in (sandbox)</title><style>body{font-family:sans-serif;max-width:32rem;margin:3rem auto}"
            "a{display:block;padding:.6rem 1rem;margin:.4rem 0;border:1px solid #ccc;border-radius:8px;"
            "text-decoration:none;color:#222}</style></head><body><h1>" +
            html_escape(providers().at(provider)) + "</h1><p>Sign in to <strong>" +
            html_escape((*ent)["name"].get<std::string>()) + "</strong> as:</p>";
        for (const auto& e : employees) {
            // Inside the href, "&amp;" is the HTML form of '&', so the browser requests
            // "...?state=..&employee=..". The employee id is percent-encoded, and the shown name
            // and email are HTML-escaped.
            html += "<a class=\"employee\" href=\"" + API + "/auth/sso/" + provider +
                    "/callback?state=" + state + "&amp;employee=" + url_encode(e["id"].get<std::string>()) +
                    "\">" + html_escape(e["name"].get<std::string>()) + " <small>" +
                    html_escape(e["email"].get<std::string>()) + "</small></a>";
        }
        html += "</body></html>";
        res.set_content(html, "text/html; charset=utf-8");
    });

    r.pub("GET", "/auth/sso/" + ID + "/callback", [&app](const Req& req, Res& res) {
        std::string provider = req.matches[1];
        std::string state = query_str(req, "state", 64).value_or("");
        std::string employee = query_str(req, "employee", 64).value_or("");
        Db& db = app.db();
        Tx tx(db);
        auto st = db.row(
            "SELECT enterprise_id, return_to, client_state FROM sso_states WHERE id = ? AND provider = ?"
            " AND used_at IS NULL AND expires_at > ?",
            {state, provider, now_seconds()});
        if (!st) throw bad_request("the sign-in attempt is unknown, used or expired; start again");
        // The state is spent before the employee is checked. A second visit to any link of the
        // same page therefore fails the query above, even when the first visit found no employee.
        db.run("UPDATE sso_states SET used_at = ? WHERE id = ?", {now_seconds(), state});
        std::string return_to = (*st)["return_to"].get<std::string>();
        // The employee must belong to the state's enterprise, so an id from another enterprise
        // gives not_found. The join fetches that enterprise's disabled flag, which is named in the
        // Shape that the get<bool> below reads through.
        auto emp = db.row(
            "SELECT s.email, s.outcome, s.user_id, e.disabled FROM sso_employees s"
            " JOIN enterprises e ON e.id = s.enterprise_id WHERE s.id = ? AND s.enterprise_id = ?",
            {employee, (*st)["enterprise_id"].get<std::string>()}, Shape{{"disabled"}, {}, {}});
        ResultParams p;
        p.state = (*st)["client_state"].get<std::string>();
        // The branches decide the result in this order. No employee gives not_found. A disabled
        // enterprise gives enterprise_disabled, whatever the outcome. Outcome "ok" with a user_id
        // gives a ticket. "linked" gives ok without a ticket. "ok" without a user gives
        // not_provisioned. Any other outcome becomes the reason unchanged.
        if (!emp) {
            p.reason = "not_found";
        } else {
            p.email = (*emp)["email"].get<std::string>();
            std::string outcome = (*emp)["outcome"].get<std::string>();
            if ((*emp)["disabled"].get<bool>()) {
                p.reason = "enterprise_disabled";
            } else if (outcome == "ok" && (*emp)["user_id"].is_string()) {
                // Only the SHA-256 hex of the ticket is stored. The plain ticket appears once, in
                // the redirect's query string, for the result page to exchange.
                std::string ticket = random_hex(16);
                insert_row(db, "sso_tickets", {"ticket_hash", "user_id", "email", "expires_at"},
                           {sha256_hex(ticket), (*emp)["user_id"].get<std::string>(), p.email,
                            now_seconds() + TICKET_TTL});
                p.ok = true;
                p.ticket = ticket;
            } else if (outcome == "linked") {
                p.ok = true;
                p.reason = "linked";
            } else {
                p.reason = outcome == "ok" ? "not_provisioned" : outcome;
            }
        }
        // The used_at mark and any ticket row are committed together here, before the redirect is
        // sent, so the ticket exists when the result page posts it.
        tx.commit();
        redirect(res, result_location(app, return_to, p));
    });

    r.pub("POST", "/auth/sso/exchange", [&app](const Req& req, Res& res) {
        sign_in_with_ticket(app, body_json(req), res, "sso_tickets", "SSO ticket is unknown, used or expired",
                            "email");
    });
}

}  // namespace sandbox

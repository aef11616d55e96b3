// Sign-in sessions: issuing access, refresh and identity tokens, and one-time tickets.
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app.h"

namespace sandbox {

// A new session: the token set for the answer (access_token, refresh_token, id_token, expires_in,
// expires_at, org_id, scopes, enterprise_id) and the value of its sign-out cookie.
struct StartedSession {
    nlohmann::json tokens;
    std::string cookie;
};
StartedSession start_session(App& app, Db& db, const std::string& user_id);

// The HttpOnly cookie that lets a body-less sign-out find its session.
inline constexpr const char* SESSION_COOKIE = "orvane_session";
std::string session_cookie_header(const std::string& value, int64_t max_age_s);

// A one-time launcher ticket for company/user, valid for `ttl_s`; nullopt when there is no such user.
inline constexpr int64_t HANDOFF_TICKET_TTL = 300;
std::optional<std::string> mint_handoff_ticket(Db& db, const std::string& company,
                                               const std::string& username,
                                               int64_t ttl_s = HANDOFF_TICKET_TTL);

// Answers a sign-in by one-time ticket (a body of {"ticket", "productId"}; `table` is sso_tickets or
// handoff_tickets): while the ticket is unused and unexpired it is spent and a session started for its
// user in one transaction, so that a ticket is never spent without one, and the answer carries the
// session cookie and the token set, plus the ticket's `carried` column when one is named. 401 with
// `refusal` otherwise. `table` and `carried` are this program's own texts.
void sign_in_with_ticket(App& app, const nlohmann::json& body, httplib::Response& res, const char* table,
                         const char* refusal, const char* carried = nullptr);

// The enterprise of a company name as users type it (its slug, or its name in any letter case).
std::optional<nlohmann::json> find_enterprise(Db& db, const std::string& company);

}  // namespace sandbox

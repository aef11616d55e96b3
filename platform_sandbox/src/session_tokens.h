// Sign-in sessions: issuing access, refresh and identity tokens, and one-time tickets.
#pragma once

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

// Redeems a one-time ticket a sign-in route was sent ({"ticket", "productId"}): the row of `table`
// (sso_tickets or handoff_tickets) with the `columns` asked for, marked used, while it is unused and
// unexpired; none otherwise. `table` and `columns` are this program's own texts. Run it in the
// transaction that starts the session, so that a ticket is never spent without one.
std::optional<nlohmann::json> redeem_ticket(Db& db, const char* table, const char* columns,
                                            const nlohmann::json& body);

// The enterprise of a company name as users type it (its slug, or its name in any letter case).
std::optional<nlohmann::json> find_enterprise(Db& db, const std::string& company);

}  // namespace sandbox

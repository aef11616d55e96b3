#pragma once
// The three session commands. Each takes the command's decoded JSON arguments and answers a JSON value,
// or an error text that the UI shows or matches by substring. No GUI dependency: the desktop host and
// the orvane-session tool call the same functions.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "orvane/session/expected.hpp"
#include "orvane/session/session.hpp"

namespace orvane::session::ipc {

inline constexpr std::string_view kLockBusy = "session lock busy";
inline constexpr std::string_view kSessionChanged = "session changed";
inline constexpr std::string_view kIoPrefix = "session io: ";

// ordered_json: the read view's keys reach the UI in their documented order.
using CommandResult = Expected<nlohmann::ordered_json, std::string>;

// Answers the read view of the shared session, the signed-out view, or null. Takes no lock.
CommandResult read_session_credential(const nlohmann::json& args = nlohmann::json::object());

// Writes the session under the lock, checking `expectedSession` when given. Answers null.
// Arguments of the wrong shape are refused with an error text before anything is touched.
CommandResult write_session_credential(const nlohmann::json& args);

// Signs out: logout marker, removal of the session file, one audit line. Answers null.
CommandResult clear_session_credential(const nlohmann::json& args = nlohmann::json::object());

}  // namespace orvane::session::ipc

namespace orvane::session::ipc {

// The expectation a writer passes as `expectedSession`: what it last read. Each member may be none.
struct SessionWriteGuard {
    std::optional<std::string> accessToken;
    std::optional<std::string> refreshToken;
    std::optional<std::string> userKey;
    std::optional<std::int64_t> updatedAt;
};

// Decodes a guard object; absent and null members are none. Errors name the offending member.
Expected<SessionWriteGuard, std::string> parse_guard(const nlohmann::json& value);

// Whether the guard matches the shared session as read now (`current`, and whether the logout marker exists).
bool guard_matches(const SessionWriteGuard& guard, const std::optional<Session>& current,
                   bool logout_marker_exists);

// The read view of a session as the UI receives it, and the signed-out view.
nlohmann::ordered_json read_view(const Session& session);
nlohmann::ordered_json signed_out_view();

}  // namespace orvane::session::ipc

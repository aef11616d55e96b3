#pragma once
// The three session commands. Each takes the command's decoded JSON arguments and answers a JSON value,
// or an error text that the UI shows or matches by substring. No GUI dependency: the desktop host and
// the orvane-session tool call the same functions.
#include <string>

#include <nlohmann/json.hpp>

#include "orvane/session/expected.hpp"
#include "orvane/session/session.hpp"

namespace orvane::session::ipc {

inline constexpr std::string_view kLockBusy = "session lock busy";
inline constexpr std::string_view kSessionChanged = "session changed";
inline constexpr std::string_view kIoPrefix = "session io: ";

using CommandResult = Expected<nlohmann::json, std::string>;

// Answers the read view of the shared session, the signed-out view, or null. Takes no lock.
CommandResult read_session_credential(const nlohmann::json& args = nlohmann::json::object());

// Writes the session under the lock, checking `expectedSession` when given. Answers null.
// Arguments of the wrong shape are refused with an error text before anything is touched.
CommandResult write_session_credential(const nlohmann::json& args);

// Signs out: logout marker, removal of the session file, one audit line. Answers null.
CommandResult clear_session_credential(const nlohmann::json& args = nlohmann::json::object());

}  // namespace orvane::session::ipc

#pragma once
// The shared session credential record, its file format and the per-user runtime directory.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "orvane/session/expected.hpp"

namespace orvane::session {

struct Session {
    std::uint32_t version = 1;
    std::string accessToken;
    std::string refreshToken;
    std::optional<std::string> idToken;
    std::int64_t expiresAt = 0;
    std::optional<std::string> orgId;
    std::optional<std::string> userKey;
    std::vector<std::string> scopes;
    std::int64_t updatedAt = 0;
    std::string updatedBy;

    bool operator==(const Session&) const = default;
};

// File names inside the runtime directory; every derived name is the session file's with "json" replaced.
inline constexpr std::string_view kSessionFileName = "orvane-session.json";
inline constexpr std::string_view kLockFileName = "orvane-session.lock";
inline constexpr std::string_view kLogoutMarkerName = "orvane-session.logout";
inline constexpr std::string_view kAuditLogName = "orvane-session.audit.jsonl";
inline constexpr std::string_view kRuntimeDirEnv = "ORVANE_SESSION_RUNTIME_DIR";
inline constexpr std::string_view kLegacyUserKey = "__legacy__";

// The runtime directory, computed afresh on each call from the environment; none when the variable is
// unset and no absolute home directory is known (never a directory relative to the working directory).
std::optional<std::filesystem::path> runtime_dir();

// The identity used by every comparison on the host side; never empty.
std::string user_key_of(const Session& session);

// Parses a session from JSON text. The error carries the parser's message.
Expected<Session, std::string> parse_session(std::string_view text);

// Serialises in the file's pretty-printed layout (no trailing newline).
std::string serialize_session(const Session& session);

// Current system time in milliseconds since the epoch; 0 for a clock set before it.
std::int64_t now_millis();

}  // namespace orvane::session

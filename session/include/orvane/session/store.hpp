#pragma once
// Reading, writing and removing the session file. The store takes no lock: writes and removals are
// made by the session commands while they hold the session lock; readers rely on the atomic rename.
#include <filesystem>
#include <optional>
#include <string>

#include "orvane/session/expected.hpp"
#include "orvane/session/session.hpp"

namespace orvane::session::store {

// An I/O failure carrying the operating system's or the JSON writer's message.
struct IoError {
    std::string message;
};

std::filesystem::path session_path();

// Creates `dir` (and its missing ancestors) with the directory itself private (0700) from the start,
// and makes an existing one private where we may. An empty path (the working directory) is left alone.
Expected<Ok, IoError> prepare_private_dir(const std::filesystem::path& dir);

// The parsed session file, or none when it is missing, unreadable or does not parse.
std::optional<Session> read();
Expected<Session, IoError> read_from(const std::filesystem::path& path);

// Writes through a temporary file and a rename, subject to the stale-write rule.
Expected<Ok, IoError> write_unlocked(const Session& session);
Expected<Ok, IoError> write_to(const std::filesystem::path& path, const Session& session);

// Removes the file; a missing file is success.
Expected<Ok, IoError> clear();
Expected<Ok, IoError> clear_at(const std::filesystem::path& path);

// Whether the stale-write rule keeps `stored` in place of `incoming`.
bool is_stale_write(const Session& stored, const Session& incoming);

}  // namespace orvane::session::store

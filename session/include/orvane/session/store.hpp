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
// `refused` marks a runtime directory or file found in a state nobody should be waiting out (another
// user's directory, a link, a FIFO or a directory where a file belongs): it ends a wait for the lock.
struct IoError {
    std::string message;
    bool refused = false;
};

// None when there is no runtime directory (see runtime_dir).
std::optional<std::filesystem::path> session_path();

// Creates `dir` (and its missing ancestors) with the directory itself private (0700) from the start.
// The directory itself is checked without following a link: it must be ours and writable by nobody else,
// or it is refused; an existing one that others can read is made private. An empty path (the working
// directory) is checked but left as it is.
Expected<Ok, IoError> prepare_private_dir(const std::filesystem::path& dir);

// The runtime directory for reading (refused as above; a missing one is fine) and for writing (made
// private when missing, then refused as above).
Expected<std::filesystem::path, IoError> checked_runtime_dir();
Expected<std::filesystem::path, IoError> prepared_runtime_dir();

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

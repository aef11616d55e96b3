/*
 * Carries out the three session commands the host receives with JSON arguments (reading, writing
 * and clearing the shared credential), each answered with a JSON value or an error text. Reading
 * takes no lock and reports the session file, a signed-out record when only the logout marker
 * exists, or null. Writing decodes every argument and the optional expectedSession guard first. It
 * then takes the session lock, compares the guard with the file and marker, writes through the
 * store and removes the marker. Clearing takes the same lock, writes the marker, removes the
 * session file and appends an audit line.
 */
#include "orvane/session/ipc.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <limits>
#include <system_error>

#include "orvane/session/lock.hpp"
#include "orvane/session/store.hpp"

namespace orvane::session::ipc {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Uses lstat, so anything at the marker's name counts, including a dangling link, a FIFO or a
// directory; the marker's contents are never read.
bool logout_marker_exists(const std::filesystem::path& dir) {
    struct stat st {};
    return ::lstat((dir / kLogoutMarkerName).c_str(), &st) == 0;
}

std::string io_error(const store::IoError& err) {
    return std::string(kIoPrefix) + err.message;
}

std::string invalid(std::string_view key, std::string_view expected) {
    return "invalid argument `" + std::string(key) + "`: expected " + std::string(expected);
}

// A missing key and a non-string value get the same error; an empty string is accepted.
Expected<std::string, std::string> arg_text(const json& args, const char* key) {
    auto it = args.find(key);
    if (it == args.end() || !it->is_string()) return unexpected(invalid(key, "text"));
    return it->get<std::string>();
}

// A missing key and an explicit null both give none; any other non-string, such as 0 or false, is
// an error.
Expected<std::optional<std::string>, std::string> arg_optional_text(const json& args, const char* key) {
    auto it = args.find(key);
    if (it == args.end() || it->is_null()) return std::optional<std::string>{};
    if (!it->is_string()) return unexpected(invalid(key, "text or null"));
    return std::optional<std::string>{it->get<std::string>()};
}

// The JSON library keeps a non-negative integer as unsigned, so that case is range-checked first:
// 9223372036854775807 passes, 9223372036854775808 gives none. A floating-point number such as 1.0,
// or any non-number, also gives none.
std::optional<std::int64_t> as_i64(const json& v) {
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    return std::nullopt;
}

// Decodes the write command's arguments into a record; nothing is touched before this succeeds.
Expected<Session, std::string> session_from_args(const json& args) {
    // version is fixed at 1 and updatedAt is left 0 for the caller to stamp; fields are checked in
    // this order, so only the first bad one is reported.
    if (!args.is_object()) return unexpected(std::string("invalid arguments: expected an object"));
    Session s;
    s.version = 1;
    s.accessToken = TRY(arg_text(args, "accessToken"));
    s.refreshToken = TRY(arg_text(args, "refreshToken"));
    s.idToken = TRY(arg_optional_text(args, "idToken"));
    auto expires = args.find("expiresAt");
    // A missing expiresAt falls into the same error as an out-of-range or non-integer one.
    std::optional<std::int64_t> expires_at = expires == args.end() ? std::nullopt : as_i64(*expires);
    if (!expires_at) return unexpected(invalid("expiresAt", "a signed 64-bit integer"));
    s.expiresAt = *expires_at;
    s.orgId = TRY(arg_optional_text(args, "orgId"));
    s.userKey = TRY(arg_optional_text(args, "userKey"));
    auto scopes = args.find("scopes");
    // Unlike in the session file, scopes is required here; an empty list is accepted.
    if (scopes == args.end() || !scopes->is_array()) return unexpected(invalid("scopes", "a list of text"));
    for (const auto& scope : *scopes) {
        if (!scope.is_string()) return unexpected(invalid("scopes", "a list of text"));
        s.scopes.push_back(scope.get<std::string>());
    }
    s.updatedBy = TRY(arg_text(args, "updatedBy"));
    return s;
}

// Records a logout by replacing the marker's contents with the decimal time, e.g. at = 42 leaves
// the two-byte text "42".
Expected<Ok, std::string> write_marker(const std::filesystem::path& dir, std::int64_t at) {
    const std::string text = std::to_string(at);
    const auto path = dir / kLogoutMarkerName;
    const std::string planted =
        std::string(kIoPrefix) + std::string(kLogoutMarkerName) + " is not a regular file";
    // Never through a link planted at the marker's name, and never waiting on a FIFO put there; a FIFO or
    // directory there is refused before anything is truncated.
    struct stat st {};
    // The lstat check refuses an existing link, FIFO or directory without opening it; a missing
    // file passes and is created below.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return unexpected(planted);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) {
        const int err = errno;
        // ELOOP comes from O_NOFOLLOW meeting a link, EISDIR from a directory, and ENXIO from a
        // FIFO with no reader opened write-only without blocking; all three are the planted case,
        // anything else is reported as the system message.
        if (err == ELOOP || err == EISDIR || err == ENXIO) return unexpected(planted);
        return unexpected(std::system_category().message(err));
    }
    // Checked again on the descriptor, since the name can change between the lstat and the open.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return unexpected(planted);
    }
    ssize_t n = 0;
    // Truncation comes only after the file is known to be regular; a failed truncate skips the
    // write and is reported with its errno through n = -1.
    if (::ftruncate(fd, 0) != 0) {
        n = -1;
    } else {
        do {
            n = ::write(fd, text.data(), text.size());
        } while (n < 0 && errno == EINTR);
    }
    // errno is saved before close can overwrite it; errors are reported in order: truncate or
    // write, short write, then close.
    int err = errno;
    int close_rc = ::close(fd);
    if (n < 0) return unexpected(std::system_category().message(err));
    if (static_cast<std::size_t>(n) != text.size()) return unexpected(std::string("short write"));
    if (close_rc != 0) return unexpected(std::system_category().message(errno));
    return Ok{};
}

// Takes the file name of the /proc/self/exe link; "unknown" when the link cannot be read or has no
// file name.
std::string executable_name() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.filename().empty()) return "unknown";
    return exe.filename().string();
}

// Best effort: one write(2) of the whole line on an O_APPEND descriptor, so lines of concurrent
// writers never interleave.
void append_audit_line(const std::filesystem::path& dir, std::int64_t at) {
    json line = {
        {"at", at}, {"event", "explicit_logout"}, {"pid", ::getpid()}, {"process", executable_name()}};
    // nlohmann::json keeps keys sorted, which is the line's required order; bad UTF-8 is replaced.
    std::string text = line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    // A link planted at the log's name is not followed (it would append to any file it points at).
    int fd = ::open((dir / kAuditLogName).c_str(),
                    O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY, 0600);
    // Every failure here, including a non-regular file at the log's name, returns silently, and
    // the write's result is not checked.
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    ssize_t n;
    do {
        n = ::write(fd, text.data(), text.size());
    } while (n < 0 && errno == EINTR);
    ::close(fd);
}

}  // namespace

// Each text field may be missing, null or text; updatedAt may be missing, null or an integer in
// signed 64-bit range. Any other type is an error naming the nested key.
Expected<SessionWriteGuard, std::string> parse_guard(const json& value) {
    if (!value.is_object()) return unexpected(invalid("expectedSession", "an object or null"));
    SessionWriteGuard guard;
    for (auto [key, member] :
         {std::pair{"accessToken", &guard.accessToken}, std::pair{"refreshToken", &guard.refreshToken},
          std::pair{"userKey", &guard.userKey}}) {
        // The helper's own message is replaced, so a bad userKey reports
        // `expectedSession.userKey`.
        auto text = arg_optional_text(value, key);
        if (!text) return unexpected(invalid(std::string("expectedSession.") + key, "text or null"));
        *member = std::move(*text);
    }
    if (auto it = value.find("updatedAt"); it != value.end() && !it->is_null()) {
        guard.updatedAt = as_i64(*it);
        if (!guard.updatedAt) return unexpected(invalid("expectedSession.updatedAt", "an integer or null"));
    }
    return guard;
}

bool guard_matches(const SessionWriteGuard& guard, const std::optional<Session>& current,
                   bool logout_marker_exists_now) {
    // No session file: only a guard with all four fields none matches, and only while no marker
    // exists, so after an explicit logout only a write without expectedSession goes through.
    if (!current) {
        return !guard.accessToken && !guard.refreshToken && !guard.userKey && !guard.updatedAt &&
               !logout_marker_exists_now;
    }
    // All four fields must be equal. A none field never equals a present value, and userKey is
    // compared with the derived key, which is never empty. A guard must therefore carry the key as
    // read_view reports it, e.g. "__legacy__" for a record with neither userKey nor orgId.
    return guard.accessToken == current->accessToken && guard.refreshToken == current->refreshToken &&
           guard.userKey == user_key_of(*current) && guard.updatedAt == current->updatedAt;
}

// Keys appear in this order; userKey is the derived key that guard_matches compares, and the
// file's version is not part of the view.
ordered_json read_view(const Session& s) {
    ordered_json view;
    view["loggedOut"] = false;
    view["accessToken"] = s.accessToken;
    view["refreshToken"] = s.refreshToken;
    view["idToken"] = s.idToken ? ordered_json(*s.idToken) : ordered_json(nullptr);
    view["expiresAt"] = s.expiresAt;
    view["orgId"] = s.orgId ? ordered_json(*s.orgId) : ordered_json(nullptr);
    view["userKey"] = user_key_of(s);
    view["scopes"] = s.scopes;
    view["updatedBy"] = s.updatedBy;
    view["updatedAt"] = s.updatedAt;
    return view;
}

// Same shape as a session view: empty tokens, expiresAt and updatedAt 0, null idToken and orgId,
// no scopes, updatedBy "logout"; userKey is "" instead of the legacy key read_view would derive.
ordered_json signed_out_view() {
    Session empty;
    empty.updatedBy = "logout";
    ordered_json view = read_view(empty);
    view["loggedOut"] = true;
    view["userKey"] = "";
    return view;
}

CommandResult read_session_credential(const json& /*args*/) {
    // A runtime directory that is not safely ours is an error, not a signed-out user.
    auto dir = store::checked_runtime_dir();
    if (!dir) return unexpected(io_error(dir.error()));
    // A file that is missing, unreadable or unparsable falls through to the marker; the file wins,
    // so a marker left by a clear that failed after marking does not hide a session still on disk.
    if (auto session = store::read()) return read_view(*session);
    if (logout_marker_exists(*dir)) return signed_out_view();
    // Null means neither a session nor a logout is recorded.
    return ordered_json(nullptr);
}

namespace {

// The lock for a command: "session lock busy" after the timeout, or at once the refusal of an unsafe
// runtime directory or lock file.
Expected<SessionLock, std::string> lock_for_command() {
    // Polls every 50 ms for up to 5000 ms, roughly a hundred attempts, unless a refusal ends the
    // wait at once.
    auto held = lock::acquire_or_refuse(lock::kCommandTimeoutMs);
    if (!held) return unexpected(io_error(held.error()));
    // An empty optional means the lock was still held elsewhere when the deadline passed.
    if (!held->has_value()) return unexpected(std::string(kLockBusy));
    return std::move(**held);
}

}  // namespace

// Every argument, the guard included, is decoded before the lock is requested, so bad input
// neither waits nor touches the disk.
CommandResult write_session_credential(const json& args) {
    auto built = session_from_args(args);
    if (!built) return unexpected(built.error());
    std::optional<SessionWriteGuard> guard;
    if (auto it = args.find("expectedSession"); it != args.end() && !it->is_null()) {
        auto parsed = parse_guard(*it);
        if (!parsed) return unexpected(parsed.error());
        guard = std::move(*parsed);
    }
    Session next = std::move(*built);
    // updatedAt can therefore precede the actual write by up to the lock timeout.
    next.updatedAt = now_millis();  // taken before waiting for the lock

    auto held = lock_for_command();
    if (!held) return unexpected(held.error());
    // Taking the lock already prepared the directory; this yields its path and checks it again.
    auto dir = store::prepared_runtime_dir();
    if (!dir) return unexpected(io_error(dir.error()));

    // Checked while the lock is held, so no other command can write between this comparison and
    // the write.
    if (guard && !guard_matches(*guard, store::read(), logout_marker_exists(*dir))) {
        return unexpected(std::string(kSessionChanged));
    }
    // The store may keep the stored record under its stale-write rule and still report success;
    // the marker below is removed either way.
    if (auto written = store::write_unlocked(next); !written) return unexpected(io_error(written.error()));
    std::error_code ignored;
    // A written session ends the signed-out state; a failed removal is ignored, and reads still
    // show the session because the file is consulted first.
    std::filesystem::remove(*dir / kLogoutMarkerName, ignored);
    return ordered_json(nullptr);
}

// The marker goes down before the file is removed, so a reader never finds the file gone without
// the marker (which would read as null, not signed out); if marking fails, nothing is removed.
CommandResult clear_session_credential(const json& /*args*/) {
    auto held = lock_for_command();
    if (!held) return unexpected(held.error());
    auto dir = store::prepared_runtime_dir();
    if (!dir) return unexpected(io_error(dir.error()));

    // One timestamp serves both the marker and the audit line.
    const std::int64_t at = now_millis();
    if (auto marked = write_marker(*dir, at); !marked) return unexpected(marked.error());
    if (auto cleared = store::clear(); !cleared) return unexpected(io_error(cleared.error()));
    // Appended only after the file is gone; its failure is not reported.
    append_audit_line(*dir, at);
    return ordered_json(nullptr);
}

}  // namespace orvane::session::ipc

#include "orvane/session/store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace orvane::session::store {

namespace {

// A session is a few kilobytes; anything far larger is not one, and is not worth reading into memory.
constexpr std::size_t kMaxSessionFileBytes = 4 * 1024 * 1024;

IoError os_error(int err) {
    return IoError{std::system_category().message(err)};
}

Expected<std::string, IoError> read_whole_file(const std::filesystem::path& path) {
    // Non-blocking, so that a FIFO put where the session belongs cannot hang a reader; only a regular
    // file is ever read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return unexpected(os_error(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return unexpected(os_error(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return unexpected(IoError{S_ISDIR(st.st_mode) ? "Is a directory" : "not a regular file"});
    }
    std::string text;
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return unexpected(os_error(err));
        }
        if (n == 0) break;
        if (text.size() + static_cast<std::size_t>(n) > kMaxSessionFileBytes) {
            ::close(fd);
            return unexpected(IoError{"session file too large"});
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

Expected<Ok, IoError> write_all(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return unexpected(os_error(errno));
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return Ok{};
}

// "orvane-session.json" -> "orvane-session.tmp.<pid>"
std::filesystem::path temporary_path(const std::filesystem::path& path) {
    std::filesystem::path tmp = path;
    tmp.replace_extension("tmp." + std::to_string(::getpid()));
    return tmp;
}

}  // namespace

std::optional<std::filesystem::path> session_path() {
    auto dir = runtime_dir();
    if (!dir) return std::nullopt;
    return *dir / kSessionFileName;
}

namespace {

IoError refused(std::string message) {
    return IoError{std::move(message), /*refused=*/true};
}

// The directory as it is, without following a link: it must be a directory of ours that nobody else can
// write into, or another local user could have made it first (and receive the tokens) or plant a session.
Expected<Ok, IoError> check_dir(const std::filesystem::path& dir, bool make_private) {
    const std::filesystem::path shown = dir.empty() ? std::filesystem::path(".") : dir;
    struct stat st {};
    if (::lstat(shown.c_str(), &st) != 0) return unexpected(os_error(errno));
    const std::string name = "runtime directory " + shown.string();
    if (S_ISLNK(st.st_mode)) return unexpected(refused(name + " is a symbolic link"));
    if (!S_ISDIR(st.st_mode)) return unexpected(refused(name + " is not a directory"));
    if (st.st_uid != ::geteuid()) {
        return unexpected(refused(name + " belongs to another user (uid " + std::to_string(st.st_uid) + ")"));
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return unexpected(refused(name + " is writable by other users"));
    }
    // Ours and closed to writers: readable by others is merely too open, so it is made private. The
    // working directory (the variable set to the empty text) is the user's choice and left as it is.
    if (make_private && !dir.empty() && (st.st_mode & 077) != 0) ::chmod(dir.c_str(), 0700);
    return Ok{};
}

}  // namespace

Expected<std::filesystem::path, IoError> checked_runtime_dir() {
    auto dir = runtime_dir();
    if (!dir) {
        return unexpected(refused("no home directory for the runtime directory (set HOME or " +
                                  std::string(kRuntimeDirEnv) + ")"));
    }
    // A directory not made yet holds nothing to read; the first write makes it.
    struct stat st {};
    if (!dir->empty() && ::lstat(dir->c_str(), &st) != 0 && errno == ENOENT) return *dir;
    if (auto checked = check_dir(*dir, /*make_private=*/false); !checked) return unexpected(checked.error());
    return *dir;
}

Expected<std::filesystem::path, IoError> prepared_runtime_dir() {
    auto dir = runtime_dir();
    if (!dir) {
        return unexpected(refused("no home directory for the runtime directory (set HOME or " +
                                  std::string(kRuntimeDirEnv) + ")"));
    }
    if (auto prepared = prepare_private_dir(*dir); !prepared) return unexpected(prepared.error());
    return *dir;
}

Expected<Ok, IoError> prepare_private_dir(const std::filesystem::path& dir) {
    if (dir.empty()) return check_dir(dir, /*make_private=*/false);
    std::error_code ec;
    if (auto parent = dir.parent_path(); !parent.empty() && parent != dir) {
        std::filesystem::create_directories(parent, ec);
        if (ec) return unexpected(IoError{ec.message()});
    }
    // Made private at creation: no moment in which another user could look inside. An existing one is
    // checked as it is found, never through a link.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return unexpected(os_error(errno));
    return check_dir(dir, /*make_private=*/true);
}

std::optional<Session> read() {
    auto dir = checked_runtime_dir();
    if (!dir) return std::nullopt;
    auto s = read_from(*dir / kSessionFileName);
    if (!s) return std::nullopt;
    return std::move(s).value();
}

Expected<Session, IoError> read_from(const std::filesystem::path& path) {
    auto text = read_whole_file(path);
    if (!text) return unexpected(text.error());
    auto parsed = parse_session(*text);
    if (!parsed) return unexpected(IoError{parsed.error()});
    return std::move(parsed).value();
}

bool is_stale_write(const Session& stored, const Session& incoming) {
    if (user_key_of(stored) != user_key_of(incoming)) return false;
    const bool same_pair =
        stored.accessToken == incoming.accessToken && stored.refreshToken == incoming.refreshToken;
    // Rewriting the same pair is allowed (it refreshes updatedAt/updatedBy); a new pair must move forward.
    return same_pair ? stored.expiresAt > incoming.expiresAt : stored.expiresAt >= incoming.expiresAt;
}

Expected<Ok, IoError> write_unlocked(const Session& session) {
    auto dir = prepared_runtime_dir();
    if (!dir) return unexpected(dir.error());
    return write_to(*dir / kSessionFileName, session);
}

Expected<Ok, IoError> write_to(const std::filesystem::path& path, const Session& session) {
    if (auto prepared = prepare_private_dir(path.parent_path()); !prepared) return prepared;

    if (auto current = read_from(path); current && is_stale_write(*current, session)) {
        return Ok{};
    }

    std::string text;
    try {
        text = serialize_session(session);
    } catch (const std::exception& e) {
        return unexpected(IoError{e.what()});
    }

    const std::filesystem::path tmp = temporary_path(path);
    // A file left at the temporary name (a crashed writer with our pid, or a planted link) is removed, never
    // written through: the new file is created exclusively and links are not followed.
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return unexpected(os_error(errno));
    auto written = write_all(fd, text);
    int close_rc = ::close(fd);
    int close_err = errno;
    auto fail = [&](IoError err) -> Expected<Ok, IoError> {
        ::unlink(tmp.c_str());
        return unexpected(std::move(err));
    };
    if (!written) return fail(written.error());
    if (close_rc != 0) return fail(os_error(close_err));
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(os_error(errno));
    return Ok{};
}

Expected<Ok, IoError> clear() {
    auto dir = checked_runtime_dir();
    if (!dir) return unexpected(dir.error());
    return clear_at(*dir / kSessionFileName);
}

Expected<Ok, IoError> clear_at(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return unexpected(os_error(errno));
    return Ok{};
}

}  // namespace orvane::session::store

#include "orvane/session/lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

namespace orvane::session {

Expected<std::optional<SessionLock>, store::IoError> SessionLock::try_acquire() {
    auto dir = store::prepared_runtime_dir();
    if (!dir) return unexpected(dir.error());
    const std::filesystem::path path = *dir / kLockFileName;
    // flock locks belong to the open file description: a second open in this process conflicts too,
    // and the kernel drops the lock when the holder dies. The mode stays 0666 (less the mask) as every
    // product makes it; a link planted at the name is not followed and a FIFO does not block the open.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        const int err = errno;
        const bool planted = err == ELOOP || err == EISDIR || err == ENXIO;
        return unexpected(store::IoError{planted ? std::string(kLockFileName) + " is not a regular file"
                                                 : std::system_category().message(err),
                                         planted});
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return unexpected(store::IoError{std::string(kLockFileName) + " is not a regular file", true});
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::optional<SessionLock>{};
    }
    return std::optional<SessionLock>{SessionLock(fd)};
}

SessionLock::SessionLock(SessionLock&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

SessionLock& SessionLock::operator=(SessionLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

SessionLock::~SessionLock() {
    release();
}

void SessionLock::release() noexcept {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);  // closing releases it anyway
    ::close(fd_);
    fd_ = -1;
}

namespace lock {

std::optional<SessionLock> acquire_with_timeout(std::uint64_t timeout_ms) {
    auto held = acquire_or_refuse(timeout_ms);
    if (!held) return std::nullopt;
    return std::move(*held);
}

Expected<std::optional<SessionLock>, store::IoError> acquire_or_refuse(std::uint64_t timeout_ms) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        auto attempt = SessionLock::try_acquire();
        if (attempt && attempt->has_value()) return std::move(*attempt);
        // A refused directory or lock file will not get better by waiting for it.
        if (!attempt && attempt.error().refused) return unexpected(attempt.error());
        if (clock::now() >= deadline) return std::optional<SessionLock>{};
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollIntervalMs));
    }
}

}  // namespace lock
}  // namespace orvane::session

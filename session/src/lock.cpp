#include "orvane/session/lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

namespace orvane::session {

Expected<std::optional<SessionLock>, store::IoError> SessionLock::try_acquire() {
    const std::filesystem::path dir = runtime_dir();
    const std::filesystem::path path = dir / kLockFileName;
    if (auto prepared = store::prepare_private_dir(dir); !prepared) return unexpected(prepared.error());
    // flock locks belong to the open file description: a second open in this process conflicts too,
    // and the kernel drops the lock when the holder dies.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return unexpected(store::IoError{std::system_category().message(errno)});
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
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        auto attempt = SessionLock::try_acquire();
        if (attempt && attempt->has_value()) return std::move(*attempt);
        if (clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollIntervalMs));
    }
}

}  // namespace lock
}  // namespace orvane::session

#pragma once
// The cross-process advisory lock on orvane-session.lock that every writer of the session holds.
#include <cstdint>
#include <optional>

#include "orvane/session/expected.hpp"
#include "orvane/session/store.hpp"

namespace orvane::session {

class SessionLock {
  public:
    // A lock, none when it is held elsewhere (or the request failed), or an I/O error when the
    // runtime directory or the lock file cannot be made.
    static Expected<std::optional<SessionLock>, store::IoError> try_acquire();

    SessionLock(SessionLock&& other) noexcept;
    SessionLock& operator=(SessionLock&& other) noexcept;
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;
    ~SessionLock();

  private:
    explicit SessionLock(int fd) : fd_(fd) {}
    void release() noexcept;
    int fd_ = -1;
};

namespace lock {

inline constexpr std::uint64_t kCommandTimeoutMs = 5000;
inline constexpr std::uint64_t kPollIntervalMs = 50;

// Tries every 50 ms until the timeout passes; at least one attempt is made.
std::optional<SessionLock> acquire_with_timeout(std::uint64_t timeout_ms);

// The same, except that a runtime directory or lock file refused as unsafe (IoError::refused) ends the
// wait at once with that error instead of counting as busy until the timeout.
Expected<std::optional<SessionLock>, store::IoError> acquire_or_refuse(std::uint64_t timeout_ms);

}  // namespace lock
}  // namespace orvane::session

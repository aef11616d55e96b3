/*
 * publish bumps a version counter under the mutex, and waiters compare it against the version they
 * last saw, so a publish between two waits is not lost. stop sets a flag that ends every wait.
 */
#include "notify.h"

namespace sandbox {

void NotifyHub::publish() {
    {
        std::lock_guard lock(mutex_);
        ++version_;
    }
    cv_.notify_all();
}

uint64_t NotifyHub::wait(uint64_t seen, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, timeout, [&] { return version_ != seen || stopping_; });
    return version_;
}

uint64_t NotifyHub::version() {
    std::lock_guard lock(mutex_);
    return version_;
}

void NotifyHub::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
}

bool NotifyHub::stopping() {
    std::lock_guard lock(mutex_);
    return stopping_;
}

}  // namespace sandbox

// Wakes the notification streams when something may have changed for their user.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace sandbox {

class NotifyHub {
  public:
    void publish();
    // Waits until a publish after `seen`, the timeout, or stop. Returns the current version.
    uint64_t wait(uint64_t seen, std::chrono::milliseconds timeout);
    uint64_t version();
    void stop();
    bool stopping();

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    uint64_t version_ = 0;
    bool stopping_ = false;
};

}  // namespace sandbox

// The server's workers. The HTTP library runs each connection on one worker for as long as it is open,
// so with a fixed pool a few dozen idle keep-alive sockets or event streams would take every worker and
// leave new requests waiting. This queue keeps `base` workers warm and starts another thread for a
// connection that finds none idle, up to `limit`; threads beyond `base` end when they run out of work.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace sandbox {

class ConnectionQueue : public httplib::TaskQueue {
  public:
    ConnectionQueue(size_t base, size_t limit);
    ~ConnectionQueue() override;
    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

    size_t threads() const;

  private:
    void start_thread();  // with mu_ held
    void work(size_t id);

    const size_t base_;
    const size_t limit_;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    std::map<size_t, std::thread> threads_;
    std::vector<size_t> finished_;  // threads that ended and wait to be joined
    size_t next_id_ = 0;
    size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace sandbox
